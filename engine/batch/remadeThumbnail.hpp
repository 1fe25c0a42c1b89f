// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

#include <vips/vips8>

namespace pelmora {

// A result that keeps its source's EXIF must not carry the camera's preview of the unmarked
// picture. `result` (the marked pixels about to be saved) comes back with the thumbnail to put in
// its place: the source shrunk to the old thumbnail's longer side and marked by `mark` as the
// result is, as JPEG; or, where none can be made, the word to drop it. A source whose EXIF holds
// no thumbnail gives `result` as it is. `picture` is the source's upright pixels, with its EXIF.
vips::VImage withRemadeThumbnail(const vips::VImage& result, const vips::VImage& picture,
                                 const std::filesystem::path& source,
                                 const std::function<vips::VImage(const vips::VImage&)>& mark);

}  // namespace pelmora
