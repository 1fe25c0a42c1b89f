// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include <vips/vips8>

namespace pelmora {

// `frames` (an animation's frames or a file's pages one under the other, each "page-height"
// tall) with `mark` applied to each frame alone, so that every frame gets a mark sized and placed
// against it; joined again one under the other, with the source's timing and loop count and the
// marked frames' height as "page-height". A picture of one frame is marked as it is.
vips::VImage eachFrameMarked(const vips::VImage& frames, const std::function<vips::VImage(const vips::VImage&)>& mark);

// The first frame of `frames`, or the picture itself where it holds one.
vips::VImage firstFrameOf(const vips::VImage& frames);

}  // namespace pelmora
