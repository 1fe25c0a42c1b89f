// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "reading/formats/pictureFormat.hpp"

#include <filesystem>

#include <vips/vips8>

namespace pelmora {

// `image`, opened from `file` in `format`, with what the file itself
// says where libvips does not: whether it holds a resolution at all (pictureMetadata.hpp's
// noResolutionField), and a PNG file's gAMA, cHRM and sRGB chunks. A file that cannot be read again
// keeps libvips's view.
vips::VImage withSourceMetadata(const vips::VImage& image, pictureFormat format, const std::filesystem::path& file);

// `image` without what withSourceMetadata added.
vips::VImage withoutSourceMetadata(const vips::VImage& image);

}  // namespace pelmora
