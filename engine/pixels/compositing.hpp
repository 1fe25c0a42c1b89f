// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pixels/markGeometry.hpp"
#include "pixels/watermarkImage.hpp"
#include "watermarkPlacement.hpp"

#include <vector>

#include <vips/vips8>

namespace pelmora {

// The picture (PNG-ready pixels) with the watermark stretched over all of it and mixed through
// the watermark's mask: colour = m * watermark + (1 - m) * picture. A picture with alpha keeps its
// own opacity: alpha and colours are composited "over". The result has the picture's pixel
// format, interpretation and colour profile; it is a lazy pipeline.
vips::VImage applyWatermark(const vips::VImage& picture, const watermarkImage& watermark,
                            const watermarkPlacement& placement = {});

// Where applyWatermark puts the watermark on `picture`: one rectangle, or one per tile, uncut by
// the picture's edges; the whole picture when it is stretched.
std::vector<markRect> coveredRects(const vips::VImage& picture, const watermarkImage& watermark,
                                   const watermarkPlacement& placement);

}  // namespace pelmora
