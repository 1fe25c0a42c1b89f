// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include <vips/vips8>

namespace pelmora {

// True when libtiff's RGBA interface can read `file`: old-style JPEG, subsampled YCbCr and the
// other layouts it converts to 8-bit RGBA (not floating-point samples).
bool readableAsRgba(const std::filesystem::path& file);

// `file` through libtiff's RGBA interface, upright as its orientation tag says, as 8-bit sRGB
// (with alpha only when the file has an extra sample). Throws pelmoraError when the size it
// claims is more than Pelmora opens, vips::VError with the decoder's words when it fails.
vips::VImage decodeTiffRgba(const std::filesystem::path& file);

}  // namespace pelmora
