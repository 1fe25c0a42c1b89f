// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include <vips/vips8>

namespace pelmora {

// True for a Photoshop file in CMYK mode. libvips 8.14's ImageMagick loader reads such a file
// without its black channel, and aborts the whole process on one with transparency.
bool isCmykPsd(std::string_view bytes);

// The merged picture of a CMYK Photoshop file (8 or 16 bits, raw or run-length coded) as CMYK,
// with alpha when the file marks its first extra channel as the merged transparency, and with
// the file's colour profile. Throws pelmoraError with a bare cause when the file is damaged or
// in a variant it does not read.
vips::VImage decodeCmykPsd(std::string_view bytes);

}  // namespace pelmora
