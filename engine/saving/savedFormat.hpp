#pragma once

#include <optional>
#include <string_view>

namespace pelmora {

// A file format a result or copy is written in.
enum class savedFormat { png, jpeg, webp, avif, heic, tiff, gif, jpegxl };

// The extension a result of `format` is named with (".jpg", ".webp", ...).
std::string_view extensionOf(savedFormat format);

// Whether a file of `format` holds several frames or pages (GIF and WebP animations, TIFF pages).
constexpr bool keepsFrames(savedFormat format) {
    return format == savedFormat::gif || format == savedFormat::webp || format == savedFormat::tiff;
}

// Whether this build of libvips can write `format`; asked of the library once per format.
bool canWrite(savedFormat format);

}  // namespace pelmora
