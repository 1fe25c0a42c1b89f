// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/framedResult.hpp"

#include "reading/pictureReader.hpp"

#include <vector>

namespace pelmora {

using vips::VImage;

VImage eachFrameMarked(const VImage& frames, const std::function<VImage(const VImage&)>& mark) {
    const int count = framesHeld(frames);
    if (count < 2) return mark(frames);
    const int frameHeight = frames.height() / count;
    std::vector<VImage> marked;
    marked.reserve(std::size_t(count));
    for (int frame = 0; frame < count; ++frame)
        marked.push_back(mark(frames.crop(0, frame * frameHeight, frames.width(), frameHeight)));
    // One column: the encoders take the frames top to bottom, as the source gave them.
    VImage joined = VImage::arrayjoin(marked, VImage::option()->set("across", 1)).copy();
    joined.set(VIPS_META_PAGE_HEIGHT, marked.front().height());
    joined.set(VIPS_META_N_PAGES, count);
    return joined;
}

VImage firstFrameOf(const VImage& frames) {
    const int count = framesHeld(frames);
    return count < 2 ? frames : frames.crop(0, 0, frames.width(), frames.height() / count);
}

}  // namespace pelmora
