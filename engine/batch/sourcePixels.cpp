// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/sourcePixels.hpp"

#include "reading/pngReadyPicture.hpp"

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// Wraps an opened picture as sourcePixels and works out which format it can be saved in again.
// uprightPixels and ownFormatOf both go through fromPngReady, so the HEIF compression is taken
// from the image's fields the same way, whether the picture was just read or opened by the caller.
std::string heifCompressionOf(const VImage& image) {
    return image.get_typeof("heif-compression") != 0 ? image.get_string("heif-compression") : "";
}

sourcePixels fromPngReady(const picture& ready) { return {ready.image, ready.format, heifCompressionOf(ready.image)}; }

std::optional<savedFormat> writtenAs(pictureFormat format, std::string_view heifCompression) {
    switch (format) {
        case pictureFormat::jpeg:
            return savedFormat::jpeg;
        case pictureFormat::png:
            return savedFormat::png;
        case pictureFormat::webp:
            return savedFormat::webp;
        case pictureFormat::tiff:
            return savedFormat::tiff;
        case pictureFormat::gif:
            return savedFormat::gif;
        case pictureFormat::jpegxl:
            return savedFormat::jpegxl;
        case pictureFormat::heif:
            // HEIF holds more than one codec: "av1" gives AVIF, while any other value, or the
            // empty string of a missing field, gives HEIC.
            return heifCompression == "av1" ? savedFormat::avif : savedFormat::heic;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<savedFormat> sourcePixels::ownFormat() const {
    const std::optional<savedFormat> own = writtenAs(format, heifCompression);
    // The mapping says only what the source was; a format that cannot be written here gives
    // nothing.
    if (own && !canWrite(*own)) return std::nullopt;
    return own;
}

std::optional<savedFormat> ownFormatOf(const picture& opened) { return fromPngReady(opened).ownFormat(); }

sourcePixels uprightPixels(const fs::path& source, framesRead frames) {
    return fromPngReady(pngReadyPicture(source, frames));
}

}  // namespace pelmora
