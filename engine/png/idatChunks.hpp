// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "png/bufferedFdWriter.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pelmora {

// The two zlib header bytes for a 32 KiB window; the level hint is what zlib itself writes.
std::array<std::uint8_t, 2> zlibHeader(int level);

// Frames the deflated strips of one zlib stream as IDAT chunks, one per strip, in order, and ends
// the stream with the adler32 of all the filtered bytes, combined from the strips' own.
class idatChunks {
public:
    explicit idatChunks(bufferedFdWriter& out) : out(out) {}

    // `crc` is already over "IDAT" and `payload`; `adler` is over the strip's `filteredLength`
    // filtered bytes. The last strip also carries the stream's checksum.
    void write(std::span<const std::uint8_t> payload, std::uint32_t crc, std::uint32_t adler,
               std::size_t filteredLength, bool last);

private:
    bufferedFdWriter& out;
    std::uint32_t streamAdler = 1;
};

}  // namespace pelmora
