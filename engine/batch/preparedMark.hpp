// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/filledTextMarks.hpp"
#include "pixels/watermarkImage.hpp"
#include "watermarkPlacement.hpp"

#include <memory>

#include <vips/vips8>

namespace pelmora {

// One mark of a batch made ready before anything is written: its watermark file opened (with
// the shadow and plate beneath it its placement asks for), its text drawn, or, for a text that
// differs by picture, drawn for each.
struct preparedMark {
    watermarkImage watermark;
    watermarkPlacement placement;
    // Text drawn for each picture: `watermark` is then an empty one.
    std::shared_ptr<const filledTextMarks> filledText;

    // Throws pelmoraError when the watermark cannot be read or the text cannot be drawn.
    static preparedMark of(const markRequest& request);

    // `picture` (PNG-ready pixels) with this mark laid on, and the notes on its text.
    filledTextMarks::marked apply(const vips::VImage& picture, const pictureFacts& facts) const;
};

// The batch's watermark as its first mark takes it: the file opened or the text drawn, or an
// empty one where each picture draws its own.
watermarkImage openedWatermark(const markRequest& request);

}  // namespace pelmora
