// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string_view>

namespace pelmora {

// Facts about a picture's file that the reader leaves on its image, beside libvips's own metadata,
// for the PNG writer; they travel through every operation as libvips's fields do.

// Set (to 1) when the file holds no resolution: libvips then invents one (72 dpi for PNG and JPEG,
// a pixel per millimetre for TIFF, GIF, WebP and most others) that no PNG should repeat.
inline constexpr const char* noResolutionField = "pelmora-no-resolution";

// A PNG file's colour chunks, each kept as a blob of the chunk's data under "pelmora-png-<type>".
// libvips 8.14 reads none of them; the ICC profile it does carry.
inline constexpr std::array<std::string_view, 3> pngColourChunks{"gAMA", "cHRM", "sRGB"};
inline constexpr std::string_view pngChunkFieldPrefix = "pelmora-png-";

}  // namespace pelmora
