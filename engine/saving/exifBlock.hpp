// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// An EXIF block as libvips keeps it ("Exif\0\0" then the TIFF structure, or the structure alone
// as read from PNG), in the first form, with the orientation the written pixels need (1 once they
// are turned upright) and without the GPS block when `dropGps`. Every other tag stays as it was.
// Empty when the block cannot be parsed, so a damaged one is not copied.
std::string keptExif(std::string_view block, int orientation, bool dropGps);

// The TIFF structure alone, as PNG's eXIf chunk holds it; empty when `block` has no EXIF header.
std::string_view exifPayload(std::string_view block);

}  // namespace pelmora
