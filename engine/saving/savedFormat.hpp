#pragma once

#include <optional>
#include <string_view>

namespace pelmora {

// A file format a result or copy is written in.
enum class savedFormat { png, jpeg, webp, avif, heic, tiff, gif, jpegxl };

// The extension a result of `format` is named with (".jpg", ".webp", ...).
std::string_view extensionOf(savedFormat format);

// Whether this build of libvips can write `format`; asked of the library once per format.
bool canWrite(savedFormat format);

// The format a picture opened as `pictureFormat` (a reader's short name: "jpeg", "heif", ...) is
// written back in, or nothing when libvips does not write it. `heifCompression` tells AVIF from HEIC.
std::optional<savedFormat> ownFormatOf(std::string_view pictureFormat, std::string_view heifCompression);

}  // namespace pelmora
