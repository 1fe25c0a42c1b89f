// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/preparedMark.hpp"

#include "pelmoraError.hpp"
#include "pixels/compositing.hpp"
#include "pixels/markDecoration.hpp"
#include "pixels/textWatermark.hpp"

#include <utility>

namespace pelmora {

using vips::VImage;

// Text that differs by picture is tested first, since it is text as well and would otherwise be
// drawn once for the whole batch. Only a mark that isn't text needs a watermark file.
watermarkImage openedWatermark(const markRequest& request) {
    const watermarkPlacement& placement = request.placement;
    if (filledTextMarksFor(placement)) return emptyMark();
    if (placement.isText()) {
        watermarkPlacement literal = placement;
        literal.text = literalText(placement);
        return renderTextWatermark(literal);
    }
    if (request.watermarkdir.empty()) throw pelmoraError("no watermark given");
    return decoratedLogo(watermarkImage::open(request.watermarkdir, maskRuleFor(placement.blend)), placement);
}

preparedMark preparedMark::of(const markRequest& request) {
    // Both calls decide from the same placement, so the watermark is empty just when `filledText`
    // is set; apply relies on that to choose between them.
    return {openedWatermark(request), request.placement, filledTextMarksFor(request.placement)};
}

filledTextMarks::marked preparedMark::apply(const VImage& picture, const pictureFacts& facts) const {
    if (!filledText) return {applyWatermark(picture, watermark, placement), {}};
    return filledText->apply(picture, facts);
}

}  // namespace pelmora
