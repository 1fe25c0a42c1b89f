// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "reading/formats/pictureFormat.hpp"
#include "reading/pictureSize.hpp"

#include <filesystem>

#include <vips/vips8>

namespace pelmora {

enum class pixelAccess { sequential, random };

// Which frames of an animation or pages of a multi-page file are read.
enum class framesRead {
    first,  // the first frame alone (an icon's largest size)
    all,    // every frame, one under the other, each "page-height" tall, where GIF, WebP and TIFF
            // readers give them; other formats, and files whose pages differ in size, give the first
};

struct picture {
    vips::VImage image;  // the frames read, lazy where the format allows
    pictureFormat format;
};

// Opens `file` as a picture recognised from its content; the name's extension only decides for
// formats that carry no signature (TGA). Documents, vector drawings and data files are refused.
// Throws pelmoraError "cannot read <file>: <why>".
picture openPicture(const std::filesystem::path& file, pixelAccess access = pixelAccess::sequential,
                    framesRead frames = framesRead::first);

// How many frames `image` holds one under the other: its height over its "page-height", or 1.
int framesHeld(const vips::VImage& image);

}  // namespace pelmora
