// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelmora {

// Chooses and applies a PNG row filter: each of the five filters is tried and the one whose
// output has the smallest sum of absolute values (bytes read as signed) wins, as libpng does.
class pngRowFilter {
public:
    pngRowFilter(std::size_t rowBytes, std::size_t bytesPerPixel);

    // Writes the filter type byte and the filtered row, rowBytes + 1 bytes, to `out`. `prior` is
    // the unfiltered row above, or nullptr for the picture's first row.
    void filter(const std::uint8_t* row, const std::uint8_t* prior, std::uint8_t* out);

    std::size_t filteredRowBytes() const { return rowBytes + 1; }

private:
    std::size_t rowBytes;
    std::size_t bytesPerPixel;
    std::vector<std::uint8_t> zeros;
    // Sub, Up, Average and Paeth candidates; None is the row itself.
    std::array<std::vector<std::uint8_t>, 4> candidates;
};

}  // namespace pelmora
