// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/markDecoration.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace pelmora {

using vips::VImage;

namespace {

// Proportions of the unit, chosen by eye on text of one and three lines.
constexpr double shadowOffset = 0.06;
constexpr double shadowBlur = 0.05;
// This and plateOpacity are opacities from 0 to 1, not lengths to be multiplied by the unit.
constexpr double shadowStrength = 0.7;
constexpr double platePadding = 0.3;
constexpr double plateCorner = 0.35;
constexpr double plateOpacity = 0.5;

// Runs the image's pipeline and returns its samples row by row, the bands of each pixel side by
// side.
std::vector<float> floatsOf(const VImage& band) {
    const VImage flat = band.cast(VIPS_FORMAT_FLOAT).copy_memory();
    std::size_t size = 0;
    void* data = flat.write_to_memory(&size);
    // libvips hands over a buffer the caller must release with g_free; the holder does so after
    // the vector has copied it, or if that copy throws.
    const std::unique_ptr<void, decltype(&g_free)> owned(data, &g_free);
    const auto* values = static_cast<const float*>(data);
    return {values, values + size / sizeof(float)};
}

VImage imageOf(const std::vector<float>& values, int width, int height, int bands) {
    // The pixels are copied, so the image may outlive `values`.
    VipsImage* image = vips_image_new_from_memory_copy(values.data(), values.size() * sizeof(float), width, height,
                                                       bands, VIPS_FORMAT_FLOAT);
    if (!image) throw vips::VError();
    return VImage(image);
}

// A rectangle with rounded corners, in a canvas's pixels.
struct roundedBox {
    double left, top, width, height, radius;
};

// The box's antialiased coverage on a canvas of `canvasWidth` x `canvasHeight`.
std::vector<float> roundedRect(int canvasWidth, int canvasHeight, const roundedBox& box) {
    std::vector<float> cover(static_cast<std::size_t>(canvasWidth) * canvasHeight);
    const double radius = box.radius;
    const double innerLeft = box.left + radius, innerRight = box.left + box.width - radius;
    const double innerTop = box.top + radius, innerBottom = box.top + box.height - radius;
    for (int y = 0; y < canvasHeight; ++y)
        for (int x = 0; x < canvasWidth; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // The distance is measured from the pixel's centre to the box shrunk by the radius on
            // each side, which rounds the corners. A centre 0.25 pixels outside a straight edge
            // gives a coverage of 0.25. The radius must not exceed half the box's shorter side, or
            // the inner box turns inside out.
            const double dx = std::max({innerLeft - px, 0.0, px - innerRight});
            const double dy = std::max({innerTop - py, 0.0, py - innerBottom});
            const double outside = std::hypot(dx, dy) - radius;
            cover[static_cast<std::size_t>(y) * canvasWidth + x] = float(std::clamp(0.5 - outside, 0.0, 1.0));
        }
    return cover;
}

}  // namespace

float contrastingShade(const std::array<std::uint8_t, 3>& colour) {
    // Weighs the encoded channels directly, without the linearising that relativeLuminance does:
    // grey 128 gives 0.502 and a black shade, grey 127 gives 0.498 and a white one.
    const double light = (0.2126 * colour[0] + 0.7152 * colour[1] + 0.0722 * colour[2]) / 255.0;
    return light >= 0.5 ? 0.0f : 1.0f;
}

// Expects `mask` as one band from 0 to 1 and `colour` as three bands from 0 to 255, both of the
// same size. The result is larger than the mask by the border on every side.
watermarkImage decoratedMark(const VImage& colour, const VImage& mask, const markDecoration& how) {
    const int pad = how.plate ? std::max(1, static_cast<int>(std::lround(how.unit * platePadding))) : 0;
    const int offset = std::max(1, static_cast<int>(std::lround(how.unit * shadowOffset)));
    const double sigma = std::max(0.5, how.unit * shadowBlur);
    // Three sigmas hold nearly all of the blur. With a unit of 100, pad is 30, offset 6, sigma 5
    // and reach 21, so the border is 51 and a 200 x 100 mask becomes 302 x 202.
    const int reach = how.shadow ? offset + static_cast<int>(std::ceil(3 * sigma)) : 0;
    const int border = pad + reach;
    const int width = mask.width() + 2 * border;
    const int height = mask.height() + 2 * border;
    const auto placed = [&](const VImage& image, int shift) {
        // The new margin is filled with zeros, which means transparent in the mask. Mask and
        // colour must share the same shift to stay aligned.
        return image.embed(border + shift, border + shift, width, height);
    };
    const std::vector<float> glyphs = floatsOf(placed(mask, 0));
    const std::vector<float> ink = floatsOf(placed(colour, 0));
    // Shadow and plate share one shade, so a single opacity per pixel describes both.
    std::vector<float> under(glyphs.size(), 0.0f);
    if (how.shadow) {
        const std::vector<float> shadow =
            floatsOf(placed(mask, offset).gaussblur(sigma, VImage::option()->set("precision", VIPS_PRECISION_FLOAT)));
        for (std::size_t i = 0; i < under.size(); ++i)
            under[i] = float(shadowStrength) * std::clamp(shadow[i], 0.f, 1.f);
    }
    if (how.plate) {
        const std::vector<float> plate = roundedRect(width, height,
                                                     {double(reach), double(reach), mask.width() + 2.0 * pad,
                                                      mask.height() + 2.0 * pad, how.unit * plateCorner});
        // Combines the opacities so that they never pass 1: a shadow of 0.7 under a plate of 0.5
        // gives 0.7 + 0.5 * 0.3 = 0.85.
        for (std::size_t i = 0; i < under.size(); ++i)
            under[i] = under[i] + float(plateOpacity) * plate[i] * (1.0f - under[i]);
    }
    // The mark "over" what lies beneath it, colour unpremultiplied.
    std::vector<float> outColour(ink.size());
    std::vector<float> outMask(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // Only what the glyph lets through counts. Glyph 0.5 over 0.5 leaves 0.25 beneath and a
        // mask of 0.75; ink 200 on a black shade then becomes 0.5 * 200 / 0.75 = 133. Where the
        // mask is zero, the colour is set to 0 instead of dividing by it.
        const float beneath = under[i] * (1.0f - glyphs[i]);
        outMask[i] = glyphs[i] + beneath;
        for (std::size_t b = 0; b < 3; ++b)
            outColour[i * 3 + b] =
                outMask[i] > 0.0f ? (glyphs[i] * ink[i * 3 + b] + beneath * how.shade * 255.0f) / outMask[i] : 0.0f;
    }
    // The cast to 8 bits drops the fraction, so adding 0.5 first rounds to the nearest value.
    const VImage rgb = (imageOf(outColour, width, height, 3) + 0.5)
                           .cast(VIPS_FORMAT_UCHAR)
                           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    return watermarkImage::fromColourAndMask(rgb, imageOf(outMask, width, height, 1));
}

watermarkImage decoratedLogo(const watermarkImage& logo, const watermarkPlacement& placement) {
    if (!placement.shadow && !placement.plate) return logo;
    // The colour form is premultiplied: straight colour is the colour over its alpha.
    const VImage& premultiplied = logo.colour();
    const VImage alpha = premultiplied[3];
    const VImage rgb = premultiplied.extract_band(0, VImage::option()->set("n", 3));
    // Transparent pixels divide by 1 instead of 0 and come out black. The factor 255 brings the
    // colour to the range decoratedMark expects.
    const VImage straight = (alpha > 0).ifthenelse(rgb / (alpha > 0).ifthenelse(alpha, 1.0), 0.0) * 255.0;
    // Dividing the mean premultiplied colour by the mean alpha weights each pixel by its opacity:
    // a logo half opaque red and half transparent still averages to red 255. A fully transparent
    // logo counts as white.
    const double coverage = alpha.avg();
    std::array<std::uint8_t, 3> average{};
    for (int b = 0; b < 3; ++b)
        average[static_cast<std::size_t>(b)] =
            static_cast<std::uint8_t>(std::clamp(coverage > 0 ? rgb[b].avg() / coverage * 255.0 : 255.0, 0.0, 255.0));
    // The unit is the logo's shorter side, so a 400 x 100 logo gets the padding and shadow of a
    // unit of 100.
    const markDecoration how{.shadow = placement.shadow,
                             .plate = placement.plate,
                             .shade = contrastingShade(average),
                             .unit = double(std::min(rgb.width(), rgb.height()))};
    return decoratedMark((straight + 0.5)
                             .cast(VIPS_FORMAT_UCHAR)
                             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)),
                         alpha.cast(VIPS_FORMAT_FLOAT), how);
}

}  // namespace pelmora
