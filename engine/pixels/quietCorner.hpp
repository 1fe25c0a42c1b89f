// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pixels/markGeometry.hpp"

#include <vips/vips8>

namespace pelmora {

// The corner of `picture` (PNG-ready pixels, at hand for random access) whose rectangle under a
// mark of `mark` size holds the least detail: the lowest variance of luminance. Ties go to the
// bottom-right corner.
watermarkPosition quietestCorner(const vips::VImage& picture, markSize mark, markMargins margins);

// The variance of luminance, in [0, 1] units, of `picture` within `area` cut to the picture.
double luminanceVariance(const vips::VImage& picture, const markRect& area);

}  // namespace pelmora
