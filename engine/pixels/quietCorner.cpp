// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/quietCorner.hpp"

#include "reading/pngPixels.hpp"

#include <algorithm>
#include <span>

namespace pelmora {

using vips::VImage;

namespace {

// Rec. 709 weights on the stored values: what the eye reads as light and dark.
VImage luminance(const VImage& picture) {
    // With one or two bands the first is the grey value; a second is left out of the measure.
    if (picture.bands() <= 2) return picture[0].cast(VIPS_FORMAT_FLOAT);
    // The 3 x 1 matrix needs exactly three bands, so a fourth is dropped first.
    return picture.extract_band(0, VImage::option()->set("n", 3))
        .recomb(VImage::new_matrixv(3, 1, 0.2126, 0.7152, 0.0722))
        .cast(VIPS_FORMAT_FLOAT);
}

}  // namespace

double luminanceVariance(const VImage& picture, const markRect& area) {
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    const int right = std::min(area.left + area.width, picture.width());
    const int bottom = std::min(area.top + area.height, picture.height());
    // One pixel has no spread (libvips's deviate divides by n - 1 and gives no answer).
    if (right <= left || bottom <= top || (right - left) * (bottom - top) < 2) return 0.0;
    const VImage part = luminance(picture.extract_area(left, top, right - left, bottom - top));
    // Dividing by the channel maximum makes bit depths comparable: a deviation of 51 with maximum
    // 255 gives 0.2, variance 0.04.
    const double deviation = part.deviate() / channelMaximum(picture);
    return deviation * deviation;
}

watermarkPosition quietestCorner(const VImage& picture, markSize mark, markMargins margin) {
    const markSize pictureSize{picture.width(), picture.height()};
    watermarkPosition best = cornerChoices.front();
    double lowest = luminanceVariance(picture, rectAt(best, pictureSize, mark, margin));
    for (const watermarkPosition corner : std::span(cornerChoices).subspan(1)) {
        const double variance = luminanceVariance(picture, rectAt(corner, pictureSize, mark, margin));
        if (variance < lowest) {
            lowest = variance;
            best = corner;
        }
    }
    return best;
}

}  // namespace pelmora
