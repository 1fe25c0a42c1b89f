// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pixels/watermarkImage.hpp"
#include "watermarkPlacement.hpp"

#include <array>
#include <cstdint>

#include <vips/vips8>

namespace pelmora {

// What lies beneath a mark so it reads on any picture: a soft drop shadow, a rounded plate, or
// both, in one shade (0 black, 1 white) that sets them off from the mark.
struct markDecoration {
    bool shadow = false;
    bool plate = false;
    float shade = 0;
    // The length the shadow's offset and blur and the plate's padding and corners follow, in the
    // mark's pixels: a line's height for text, the shorter side for a picture.
    double unit = 1;

    bool any() const { return shadow || plate; }
};

// The shade that sets off a mark of this colour: black under light colours, white under dark.
float contrastingShade(const std::array<std::uint8_t, 3>& colour);

// `colour` (3-band 8-bit sRGB, straight) and `mask` (1 float band in [0, 1]) with the shadow and
// the plate beneath them, on a canvas grown to hold them: the mark "over" them.
watermarkImage decoratedMark(const vips::VImage& colour, const vips::VImage& mask, const markDecoration& how);

// A picture watermark with the placement's shadow and plate beneath it, in the shade that sets
// off its average colour; itself when the placement asks for neither.
watermarkImage decoratedLogo(const watermarkImage& logo, const watermarkPlacement& placement);

}  // namespace pelmora
