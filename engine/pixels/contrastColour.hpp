// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pixels/markGeometry.hpp"
#include "watermarkPlacement.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include <vips/vips8>

namespace pelmora {

// WCAG's relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(const std::array<std::uint8_t, 3>& colour);

// WCAG's contrast ratio of two relative luminances, 1 to 21.
double contrastRatio(double first, double second);

// The relative luminance of `picture` (PNG-ready pixels) averaged in linear light over the
// parts of `rects` inside it; the whole picture where they hold none of it.
double luminanceUnder(const vips::VImage& picture, const std::vector<markRect>& rects);

// The text colour that stands out most from a background of `background` luminance as
// `placement.colouring` chooses: white or black, or the given colour or its complement (white
// or black where neither reaches 3:1). `placement.colour` where the colour is fixed.
std::array<std::uint8_t, 3> colourStandingOut(const watermarkPlacement& placement, double background);

// The contrast every chosen colour reaches against the average beneath it.
inline constexpr double leastContrast = 3;

}  // namespace pelmora
