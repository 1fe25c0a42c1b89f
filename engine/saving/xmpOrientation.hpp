// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace pelmora {

// `xmp` with every tiff:Orientation it holds (as an attribute or as an element, under whatever
// prefix names the TIFF namespace) set to `orientation`, as the EXIF one is set once the pixels
// are turned upright: XMP readers would otherwise turn the picture again. The rest of the packet
// stays byte for byte, and so does its length, since an orientation is one digit.
std::string withXmpOrientation(std::string xmp, int orientation);

}  // namespace pelmora
