// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pixels/watermarkImage.hpp"
#include "watermarkPlacement.hpp"

namespace pelmora {

// The watermark drawn from `placement.text` by libvips's text operation (Pango and fontconfig):
// in `placement.font` or a bold sans, glyphs of `placement.colour` with a thin outline of
// contrasting darkness so it reads on light and dark pictures, antialiased into its mask.
// Drawn large once; each picture gets it resampled like a logo. Throws pelmoraError when the
// text cannot be drawn.
watermarkImage renderTextWatermark(const watermarkPlacement& placement);

}  // namespace pelmora
