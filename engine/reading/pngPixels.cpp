// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/pngPixels.hpp"

#include "pelmoraError.hpp"

#include <string>

namespace pelmora {

using vips::VImage;

namespace {

// Either sign is enough, the interpretation or the band format. The 32-bit integer formats count
// too, so toPngPixels brings them to 16 bits; float data counts only when its interpretation is a
// 16-bit one.
bool isSixteenBit(const VImage& image) {
    const VipsInterpretation kind = image.interpretation();
    return kind == VIPS_INTERPRETATION_RGB16 || kind == VIPS_INTERPRETATION_GREY16 ||
           image.format() == VIPS_FORMAT_USHORT || image.format() == VIPS_FORMAT_SHORT ||
           image.format() == VIPS_FORMAT_UINT || image.format() == VIPS_FORMAT_INT;
}

// Multiband counts as grey or RGB, so such bands are kept as they are and only toPngPixels's
// channel count can turn them away.
bool isGreyOrRgb(VipsInterpretation kind) {
    switch (kind) {
        case VIPS_INTERPRETATION_B_W:
        case VIPS_INTERPRETATION_GREY16:
        case VIPS_INTERPRETATION_sRGB:
        case VIPS_INTERPRETATION_RGB:
        case VIPS_INTERPRETATION_RGB16:
        case VIPS_INTERPRETATION_MULTIBAND:
            return true;
        default:
            return false;
    }
}

VImage cmykToSrgb(const VImage& image) {
    // The embedded profile when there is one, a generic press profile otherwise. 16-bit stays
    // 16-bit: at 8 bits libvips would also clip a 16-bit alpha instead of scaling it.
    return image.icc_transform("srgb", VImage::option()
                                           ->set("embedded", true)
                                           ->set("input_profile", "cmyk")
                                           ->set("intent", VIPS_INTENT_RELATIVE)
                                           ->set("depth", isSixteenBit(image) ? 16 : 8));
}

}  // namespace

VImage toPngPixels(const VImage& image) {
    VImage out = image;
    if (out.interpretation() == VIPS_INTERPRETATION_CMYK) out = cmykToSrgb(out);
    // A converted CMYK picture is RGB by now and passes by; Lab, for one, is converted here.
    if (!isGreyOrRgb(out.interpretation()))
        out = out.colourspace(isSixteenBit(out) ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
    // Alpha counts as a channel, so RGBA's 4 is the most that passes. The message leaves the file
    // out because pngReadyPicture adds it.
    if (out.bands() > 4) throw pelmoraError("its " + std::to_string(out.bands()) + " channels cannot be stored as PNG");
    // The cast clips and does not scale: a 32-bit value of 70000 becomes 65535, a negative one 0.
    if (out.format() != VIPS_FORMAT_UCHAR && out.format() != VIPS_FORMAT_USHORT)
        out = out.cast(isSixteenBit(out) ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
    return out;
}

// Meant for what toPngPixels returns, which is 8-bit or unsigned 16-bit; any other format would
// also get 255.
double channelMaximum(const VImage& image) { return image.format() == VIPS_FORMAT_USHORT ? 65535.0 : 255.0; }

}  // namespace pelmora
