// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/pictureShrink.hpp"

#include "imageLibrary.hpp"
#include "pixels/lanczosResampler.hpp"
#include "reading/pngPixels.hpp"

namespace pelmora {

using vips::VImage;

namespace {

bool hasAlpha(const VImage& image) { return image.bands() == 2 || image.bands() == 4; }

// The sRGB curve as a table over every stored value, to [0, 1] light.
VImage linearTable(const VImage& picture) {
    const bool deep = picture.format() == VIPS_FORMAT_USHORT;
    const VImage stored = VImage::identity(VImage::option()->set("ushort", deep)) / channelMaximum(picture);
    return (stored <= 0.04045).ifthenelse(stored / 12.92, ((stored + 0.055) / 1.055).pow(2.4));
}

VImage gammaEncoded(const VImage& light) {
    const VImage positive = (light < 0.0).ifthenelse(0.0, light);
    return (positive <= 0.0031308).ifthenelse(positive * 12.92, positive.pow(1 / 2.4) * 1.055 - 0.055);
}

// A light unsharp mask: the centre against its eight neighbours, a third of a step.
VImage sharpened(const VImage& colour) {
    VImage mask = VImage::new_matrixv(3, 3, -1.0, -1.0, -1.0, -1.0, 32.0, -1.0, -1.0, -1.0, -1.0);
    mask.set("scale", 24.0);
    return colour.conv(mask, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
}

// The colour bands in [0, 1], as stored or as light.
VImage colourValues(const VImage& colour, shrinkLight light) {
    if (light == shrinkLight::linear) return colour.maplut(linearTable(colour));
    return colour.cast(VIPS_FORMAT_FLOAT) / channelMaximum(colour);
}

}  // namespace

VImage shrunkToFit(const VImage& given, const shrinkChoice& choice) {
    const pictureDimensions size = fittedInto({given.width(), given.height()}, choice.limit);
    if (size == pictureDimensions{given.width(), given.height()}) return given;
    // Tiles side by side read the same source rows again, which a picture read once from top to
    // bottom no longer has: shrinking takes it decoded whole (a few bytes a pixel, for one picture).
    const VImage picture = decodeNow(given);
    const double maximum = channelMaximum(picture);
    const int colourBands = hasAlpha(picture) ? picture.bands() - 1 : picture.bands();
    VImage values = colourValues(picture.extract_band(0, VImage::option()->set("n", colourBands)), choice.light);
    // An option list is freed by the operation it is given to, so it is made only where one takes it.
    if (hasAlpha(picture))
        values = values.bandjoin(picture[colourBands]).premultiply(VImage::option()->set("max_alpha", maximum));
    VImage resized = resizeLanczos3(values, size.width, size.height);
    if (hasAlpha(picture)) resized = resized.unpremultiply(VImage::option()->set("max_alpha", maximum));
    VImage colour = resized.extract_band(0, VImage::option()->set("n", colourBands));
    if (choice.light == shrinkLight::linear) colour = gammaEncoded(colour);
    if (choice.sharpen) colour = sharpened(colour);
    VImage out = colour * maximum;
    if (hasAlpha(picture)) out = out.bandjoin(resized[colourBands]);
    // Rounded to the nearest stored value; the cast clips Lanczos's ringing to the range.
    return (out + 0.5)
        .cast(picture.format())
        .copy(VImage::option()->set("interpretation", picture.interpretation()));
}

}  // namespace pelmora
