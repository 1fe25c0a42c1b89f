// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pixels/markGeometry.hpp"

#include <vips/vips8>

namespace pelmora {

// `in` (premultiplied, its mask last) resampled in one pass to `size` and turned by `degrees`
// counter-clockwise about its centre, into an image of `box` pixels (turnedBox) with the turned
// mark at its centre. Each output pixel's centre is carried back into `in`, where a Lanczos-3
// kernel along the mark's own axes, widened by the shrink factor as resizeLanczos3's, weighs the
// source pixels; outside `in` is transparent, so the turned edges come out antialiased. Float,
// lazy, computed on demand like resizeLanczos3.
vips::VImage turnedLanczos3(const vips::VImage& in, markSize size, double degrees, markSize box);

}  // namespace pelmora
