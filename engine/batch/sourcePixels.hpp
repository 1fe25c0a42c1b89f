// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "reading/formats/pictureFormat.hpp"
#include "reading/pictureReader.hpp"
#include "saving/savedFormat.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <vips/vips8>

namespace pelmora {

// A source's pixels in a format PNG holds, with its metadata, and what it was read as.
struct sourcePixels {
    vips::VImage image;
    pictureFormat format;
    std::string heifCompression;

    // The format the picture is written back in when a batch keeps each picture's own; nothing
    // when libvips does not write it.
    std::optional<savedFormat> ownFormat() const;
};

// As viewers show the picture: turned upright as its orientation tag says, PNG pictures too.
// Decoding is exact and repeatable, so this gives a copy's pixels again without reading the copy back.
// With `frames` all, every frame one under the other, as pngReadyPicture gives them.
sourcePixels uprightPixels(const std::filesystem::path& source, framesRead frames = framesRead::first);

// The format an opened picture is written back in when a batch keeps each picture's own, as
// sourcePixels::ownFormat says, known from its header alone.
std::optional<savedFormat> ownFormatOf(const picture& opened);

}  // namespace pelmora
