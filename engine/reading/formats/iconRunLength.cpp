// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/formats/iconRunLength.hpp"

#include "pelmoraError.hpp"

#include <algorithm>

namespace pelmora {

// Fills the channel run by run until it is exactly full, so the returned offset can serve as the
// start of the next channel in the same packed data.
std::size_t unpackIconChannel(std::span<const std::uint8_t> packed, std::size_t offset,
                              std::span<std::uint8_t> channel) {
    std::size_t written = 0;
    while (written < channel.size()) {
        if (offset >= packed.size()) throw pelmoraError("its run-length data ends early");
        const unsigned header = packed[offset++];
        const bool literal = header < 0x80;
        // 0x05 copies 6 bytes, 0x80 repeats the next byte 3 times and 0xFF repeats it 130 times.
        const std::size_t count = literal ? header + 1 : header - 125;
        if (count > channel.size() - written) throw pelmoraError("a run spills past the end of its colour channel");
        const std::size_t needed = literal ? count : 1;
        // The increment left `offset` at most packed.size(), so this subtraction cannot wrap.
        if (needed > packed.size() - offset) throw pelmoraError("its run-length data ends early");
        const auto target = channel.begin() + static_cast<std::ptrdiff_t>(written);
        if (literal)
            std::copy_n(packed.begin() + static_cast<std::ptrdiff_t>(offset), count, target);
        else
            std::fill_n(target, count, packed[offset]);
        offset += needed;
        written += count;
    }
    return offset;
}

}  // namespace pelmora
