// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "resultSize.hpp"

#include <vips/vips8>

namespace pelmora {

// In which values the shrink averages neighbouring pixels: the stored, gamma-encoded ones, or
// light itself (the sRGB curve undone first, done again after).
enum class shrinkLight { gamma, linear };

// How a result is shrunk before its watermark is placed.
struct shrinkChoice {
    sizeLimit limit;
    bool sharpen = false;  // a light unsharp mask after the shrink, to win back what it softened
    shrinkLight light = shrinkLight::gamma;
};

// `picture` (PNG-ready pixels) shrunk with the Lanczos-3 kernel the watermark is resampled with,
// to fittedInto's size; a picture that fits comes back as it is, sharpened or not. Alpha is
// premultiplied while it is resampled, so clear pixels lend no colour. The result keeps the
// picture's pixel format, interpretation and metadata. A picture to shrink is decoded whole
// first, the rest is a lazy pipeline. Throws vips::VError where the picture cannot be decoded.
vips::VImage shrunkToFit(const vips::VImage& picture, const shrinkChoice& choice);

}  // namespace pelmora
