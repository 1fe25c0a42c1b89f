// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/idatChunks.hpp"

#include "png/bigEndian.hpp"

#include <cstring>
#include <libdeflate.h>
#include <zlib.h>

namespace pelmora {

std::array<std::uint8_t, 2> zlibHeader(int level) {
    const unsigned levelHint = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const unsigned cmf = 0x78;
    unsigned flg = levelHint << 6;
    // Raises flg until cmf * 256 + flg divides by 31, as zlib readers check: level 6 starts at
    // 128, remainder 3, so adding 28 gives 156 (0x9C). At most 31 is added, which leaves the hint
    // bits alone.
    flg += 31 - (cmf * 256 + flg) % 31;
    return {static_cast<std::uint8_t>(cmf), static_cast<std::uint8_t>(flg)};
}

void idatChunks::write(std::span<const std::uint8_t> payload, std::uint32_t crc, std::uint32_t adler,
                       std::size_t filteredLength, bool last) {
    // Combining depends on order, so strips must come in stream order, each with its exact
    // filtered length.
    streamAdler = static_cast<std::uint32_t>(adler32_combine(streamAdler, adler, static_cast<z_off_t>(filteredLength)));
    std::array<std::uint8_t, 8> header{};
    std::array<std::uint8_t, 4> trailer{};
    std::size_t length = payload.size();
    if (last) {
        putBigEndian32(trailer.data(), streamAdler);
        // The trailer is chunk data too, so the CRC and the length both take it in: a last payload
        // of 10 bytes is declared as 14.
        crc = libdeflate_crc32(crc, trailer.data(), trailer.size());
        length += trailer.size();
    }
    putBigEndian32(header.data(), static_cast<std::uint32_t>(length));
    std::memcpy(header.data() + 4, "IDAT", 4);
    out.write(header);
    out.write(payload);
    if (last) out.write(trailer);
    std::array<std::uint8_t, 4> crcBytes{};
    putBigEndian32(crcBytes.data(), crc);
    out.write(crcBytes);
}

}  // namespace pelmora
