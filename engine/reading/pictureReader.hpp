#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <vips/vips8>

namespace pelmora {

// The largest picture we agree to decode, checked from the header before any pixel is read.
// Far above any camera; a file claiming more is a decompression bomb or damaged.
inline constexpr std::uint64_t maxPicturePixels = std::uint64_t{1} << 28;

enum class pixelAccess { sequential, random };

struct picture {
    vips::VImage image;  // the first frame (an icon's largest size), lazy where the format allows
    std::string format;  // short format name, e.g. "jpeg", "png", "icns"
};

// Opens `file` as a picture recognised from its content; the name's extension only decides for
// formats that carry no signature (TGA). Documents, vector drawings and data files are refused.
// Throws pelmoraError "cannot read <file>: <why>".
picture openPicture(const std::filesystem::path& file, pixelAccess access = pixelAccess::sequential);

}  // namespace pelmora
