// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/formats/tiffSamples.hpp"

#include <cstdint>
#include <optional>

namespace pelmora {

using vips::VImage;

namespace {

// What one sample step of the file's format is worth in 16-bit steps.
std::optional<double> scaleTo16Bits(VipsBandFormat format) {
    switch (format) {
        case VIPS_FORMAT_UINT:
            return 65535.0 / 4294967295.0;
        case VIPS_FORMAT_INT:
            return 65535.0 / 2147483647.0;
        case VIPS_FORMAT_FLOAT:
        case VIPS_FORMAT_DOUBLE:
            return 65535.0;
        default:
            return std::nullopt;
    }
}

// libvips calls float colour TIFF scRGB (linear light); its samples are encoded like any other
// TIFF's, so the scaled picture is plain 16-bit grey or RGB. CMYK stays CMYK.
VipsInterpretation sixteenBitKind(const VImage& image) {
    if (image.interpretation() == VIPS_INTERPRETATION_CMYK) return VIPS_INTERPRETATION_CMYK;
    return image.bands() < 3 ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16;
}

}  // namespace

VImage withSixteenBitSamples(const VImage& tiff) {
    const std::optional<double> scale = scaleTo16Bits(tiff.format());
    if (!scale) return tiff;
    // In double, so that no 32-bit value loses a step before it is rounded; the cast clips.
    return tiff.cast(VIPS_FORMAT_DOUBLE)
        .linear(*scale, 0.0)
        .rint()
        .cast(VIPS_FORMAT_USHORT)
        .copy(VImage::option()->set("interpretation", sixteenBitKind(tiff)));
}

}  // namespace pelmora
