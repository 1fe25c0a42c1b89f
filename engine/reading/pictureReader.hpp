// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "reading/formats/pictureFormat.hpp"
#include "reading/pictureSize.hpp"

#include <filesystem>

#include <vips/vips8>

namespace pelmora {

enum class pixelAccess { sequential, random };

struct picture {
    vips::VImage image;  // the first frame (an icon's largest size), lazy where the format allows
    pictureFormat format;
};

// Opens `file` as a picture recognised from its content; the name's extension only decides for
// formats that carry no signature (TGA). Documents, vector drawings and data files are refused.
// Throws pelmoraError "cannot read <file>: <why>".
picture openPicture(const std::filesystem::path& file, pixelAccess access = pixelAccess::sequential);

}  // namespace pelmora
