// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/remadeThumbnail.hpp"

#include "imageLibrary.hpp"
#include "saving/exifThumbnail.hpp"

#include <algorithm>
#include <string>

namespace pelmora {

using vips::VImage;

namespace {

// EXIF lives in one JPEG segment of 64 KiB with every other tag: a thumbnail larger than this
// would cost the result its EXIF.
constexpr std::size_t largestThumbnail = std::size_t{48} * 1024;
constexpr int usualThumbnailSide = 160;

std::string blobOf(const VImage& image, const char* name) {
    if (image.get_typeof(name) == 0) return {};
    std::size_t length = 0;
    const void* data = image.get_blob(name, &length);
    return std::string(static_cast<const char*>(data), length);
}

int longerSideOf(const std::string& jpeg) {
    try {
        const VImage old = VImage::new_from_buffer(jpeg.data(), jpeg.size(), "");
        return std::max(old.width(), old.height());
    } catch (const vips::VError&) {
        clearImageLibraryError();
        return usualThumbnailSide;
    }
}

std::string thumbnailJpeg(const VImage& marked) {
    VImage rgb = marked.colourspace(VIPS_INTERPRETATION_sRGB);
    if (rgb.bands() == 4) rgb = rgb.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    void* buffer = nullptr;
    std::size_t size = 0;
    rgb.cast(VIPS_FORMAT_UCHAR)
        .write_to_buffer(".jpg", &buffer, &size, VImage::option()->set("Q", 85)->set("strip", true));
    std::string jpeg(static_cast<const char*>(buffer), size);
    g_free(buffer);
    return jpeg;
}

}  // namespace

VImage withRemadeThumbnail(const VImage& result, const VImage& picture, const std::filesystem::path& source,
                           const std::function<VImage(const VImage&)>& mark) {
    const std::string old = exifThumbnailOf(blobOf(picture, VIPS_META_EXIF_NAME));
    if (old.empty()) return result;
    std::string remade = "-";
    try {
        const int side = longerSideOf(old);
        // As viewers show the source, at the thumbnail's size, then marked as the result is.
        const VImage small = VImage::thumbnail(
            source.c_str(), side, VImage::option()->set("height", side)->set("size", VIPS_SIZE_DOWN));
        const std::string jpeg = thumbnailJpeg(mark(small));
        if (jpeg.size() <= largestThumbnail) remade = jpeg;
    } catch (const std::exception&) {
        clearImageLibraryError();  // no thumbnail rather than the unmarked one
    }
    VImage marked = result.copy();
    vips_image_set_blob_copy(marked.get_image(), remadeThumbnailField, remade.data(), remade.size());
    return marked;
}

}  // namespace pelmora
