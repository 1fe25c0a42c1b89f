// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "placementModes.hpp"

#include <cstdint>

namespace pelmora {

// The row layout and strength of a mix in one of the modes besides `normal`.
struct blendRow {
    blendMode mode;
    int colourBands;  // 1 (grey) or 3 (colour)
    bool hasAlpha;    // the picture's
    float maximum;    // 255 or 65535
    float opacity;    // multiplies the mask
};

// One row mixed in `row.mode` (placementModes.hpp has the formulas): `mark` holds the resampled mark,
// premultiplied, in [0, 1], its mask last. A picture with alpha gets the W3C compositing rule:
// the mark's colour is (1 - ab) Cs + ab B over the picture, ab the picture's alpha. The picture
// may be the output row itself.
void blendRowFor(const blendRow& row, const std::uint8_t* picture, const float* mark, std::uint8_t* out, int width);
void blendRowFor(const blendRow& row, const std::uint16_t* picture, const float* mark, std::uint16_t* out, int width);

}  // namespace pelmora
