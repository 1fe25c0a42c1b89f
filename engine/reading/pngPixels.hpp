// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <vips/vips8>

namespace pelmora {

// The picture in a pixel format PNG holds (grey, grey+alpha, RGB or RGBA at 8 or 16 bits),
// keeping its own format where it already is one. CMYK goes to sRGB through its colour profile.
// Throws pelmoraError (the cause only) when nothing sensible maps it, e.g. many-band data.
vips::VImage toPngPixels(const vips::VImage& image);

// The largest channel value of a PNG-ready picture: 255 or 65535.
double channelMaximum(const vips::VImage& image);

}  // namespace pelmora
