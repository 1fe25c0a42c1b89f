// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "reading/pictureReader.hpp"

#include <filesystem>

namespace pelmora {

// `source` opened, turned upright as its orientation tag says (as viewers show it) and in a pixel
// format PNG holds, with its metadata and the format it was read as: the pixels a copy or a
// watermarked result is made of, whatever the format, PNG included. Decoding is exact and
// repeatable, so the same call gives a copy's pixels again without reading the copy back.
// With `frames` all, the frames of an animation or a multi-page file one under the other (then not
// turned: their orientation tag is the first frame's and viewers show frames as stored).
// Throws pelmoraError "cannot read <source>: <why>".
picture pngReadyPicture(const std::filesystem::path& source, framesRead frames = framesRead::first);

}  // namespace pelmora
