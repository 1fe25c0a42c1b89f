#pragma once

#include <string_view>

namespace pelmora {

// True when the file ends before the data its own header promises. Only for formats whose
// ImageMagick reader fills what a short file lacks with black and reports success: PSD, SGI,
// PCX (its palette sits at the end) and icons (each size's data must lie inside the file).
// Other formats give false.
bool isCutShort(std::string_view format, std::string_view bytes);

}  // namespace pelmora
