// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <vips/vips8>

namespace pelmora {

// Stretches `in` to exactly width x height (aspect not kept) with a separable Lanczos-3 kernel:
// the kernel support widens by the scale factor when shrinking (so shrinking averages, no
// aliasing), centre-aligned sampling (src = (dst + 0.5) * inSize / outSize - 0.5), weights
// normalised per output pixel, edge pixels clamped. Works on any band count; input any numeric
// format; output VIPS_FORMAT_FLOAT with the same bands and interpretation. The caller
// premultiplies alpha before and unpremultiplies after. Result is a lazy libvips image computed
// on demand by libvips's threadpool (tiles/strips requested by the downstream pipeline).
vips::VImage resizeLanczos3(const vips::VImage& in, int width, int height);

}  // namespace pelmora
