// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/contrastColour.hpp"

#include <algorithm>
#include <cmath>

namespace pelmora {

using vips::VImage;

namespace {

// Undoes the sRGB encoding of one channel. Dark values lie on a straight segment: 10 is 0.039,
// which gives 0.003. Others follow the power curve: 128 is 0.502 but only 0.216 in linear light.
double linear(std::uint8_t channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Judged by band count alone, which suits PNG-ready pixels: grey or RGB, with any alpha as the
// last band.
bool hasAlpha(const VImage& image) { return image.bands() == 2 || image.bands() == 4; }

// The luminance of every pixel of `area`, in linear light.
VImage linearLuminance(const VImage& area) {
    VImage colour = hasAlpha(area) ? area.extract_band(0, VImage::option()->set("n", area.bands() - 1)) : area;
    // scRGB is linear and has three bands even when the input is grey, so the weighted sum below
    // fits both.
    colour = colour.colourspace(VIPS_INTERPRETATION_scRGB);
    return colour[0] * 0.2126 + colour[1] * 0.7152 + colour[2] * 0.0722;
}

// A tie goes to `first`, so callers pass the colour they prefer first.
std::array<std::uint8_t, 3> bestOf(const std::array<std::uint8_t, 3>& first, const std::array<std::uint8_t, 3>& second,
                                   double background) {
    const double one = contrastRatio(relativeLuminance(first), background);
    const double other = contrastRatio(relativeLuminance(second), background);
    return one >= other ? first : second;
}

}  // namespace

double relativeLuminance(const std::array<std::uint8_t, 3>& colour) {
    return 0.2126 * linear(colour[0]) + 0.7152 * linear(colour[1]) + 0.0722 * linear(colour[2]);
}

double contrastRatio(double first, double second) {
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

double luminanceUnder(const VImage& picture, const std::vector<markRect>& rects) {
    const VipsRect whole{0, 0, picture.width(), picture.height()};
    double sum = 0;
    double pixels = 0;
    for (const markRect& rect : rects) {
        VipsRect area{rect.left, rect.top, rect.width, rect.height}, cut;
        vips_rect_intersectrect(&area, &whole, &cut);
        if (vips_rect_isempty(&cut)) continue;
        // Each part's average is weighted by its pixel count: 100 pixels at 0.2 and 300 at 0.6
        // give 0.5. Where rectangles overlap, shared pixels count once for each.
        const double count = double(cut.width) * cut.height;
        sum += linearLuminance(picture.extract_area(cut.left, cut.top, cut.width, cut.height)).avg() * count;
        pixels += count;
    }
    if (pixels == 0) return std::clamp(linearLuminance(picture).avg(), 0.0, 1.0);
    return std::clamp(sum / pixels, 0.0, 1.0);
}

std::array<std::uint8_t, 3> colourStandingOut(const watermarkPlacement& placement, double background) {
    constexpr std::array<std::uint8_t, 3> white{255, 255, 255};
    constexpr std::array<std::uint8_t, 3> black{0, 0, 0};
    switch (placement.colouring) {
        case colourChoice::fixed:
            return placement.colour;
        case colourChoice::blackOrWhite:
            return bestOf(white, black, background);
        case colourChoice::givenOrComplement: {
            const std::array<std::uint8_t, 3>& given = placement.colour;
            const std::array<std::uint8_t, 3> complement{std::uint8_t(255 - given[0]), std::uint8_t(255 - given[1]),
                                                         std::uint8_t(255 - given[2])};
            const std::array<std::uint8_t, 3> chosen = bestOf(given, complement, background);
            // A mid grey fails here: 128 and its complement 127 both come close to 1:1 on a
            // background of 0.216. Black then wins with 5.3:1 against white's 3.9:1. For any
            // background from 0 to 1, the better of the two exceeds 4.5:1, so this fallback
            // reaches leastContrast.
            if (contrastRatio(relativeLuminance(chosen), background) >= leastContrast) return chosen;
            return bestOf(white, black, background);
        }
    }
    return placement.colour;
}

}  // namespace pelmora
