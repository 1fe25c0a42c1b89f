#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// An EXIF block as libvips keeps it ("Exif\0\0" then the TIFF structure, or the structure alone
// as read from PNG), in the first form and made fit for pixels that
// are already upright: the orientation set to 1, and the GPS block dropped when `dropGps`. Every
// other tag stays as it was. Empty when the block cannot be parsed, so a damaged one is not copied.
std::string uprightExif(std::string_view block, bool dropGps);

// The TIFF structure alone, as PNG's eXIf chunk holds it; empty when `block` has no EXIF header.
std::string_view exifPayload(std::string_view block);

}  // namespace pelmora
