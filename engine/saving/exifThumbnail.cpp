// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "saving/exifThumbnail.hpp"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace pelmora {

namespace {

struct exifDataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using exifData = std::unique_ptr<ExifData, exifDataRelease>;

exifData parsed(std::string_view given) {
    // A PNG's eXIf chunk holds the TIFF structure without the header libexif expects.
    const std::string block = given.substr(0, 2) == "II" || given.substr(0, 2) == "MM"
                                  ? std::string("Exif\0\0", 6) + std::string(given)
                                  : std::string(given);
    exifData data(exif_data_new());
    if (!data) return data;
    // As keptExif keeps it: no tags added, none dropped for being unknown.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.data()),
                        static_cast<unsigned int>(block.size()));
    return data;
}

bool isJpeg(std::string_view bytes) { return bytes.size() > 4 && bytes.substr(0, 2) == "\xFF\xD8"; }

}  // namespace

std::string exifThumbnailOf(std::string_view block) {
    const exifData data = parsed(block);
    if (!data || !data->data || data->size == 0) return {};
    std::string thumbnail(reinterpret_cast<const char*>(data->data), data->size);
    return isJpeg(thumbnail) ? thumbnail : std::string();
}

std::string withExifThumbnail(std::string_view block, std::string_view jpeg) {
    const exifData data = parsed(block);
    if (!data || !data->ifd[EXIF_IFD_0] || data->ifd[EXIF_IFD_0]->count == 0) return {};
    // libexif owns the thumbnail and frees it with free().
    std::free(data->data);  // NOLINT: libexif's own memory
    data->data = nullptr;
    data->size = 0;
    if (isJpeg(jpeg)) {
        data->data = static_cast<unsigned char*>(std::malloc(jpeg.size()));  // NOLINT: handed to libexif
        if (data->data) {
            std::memcpy(data->data, jpeg.data(), jpeg.size());
            data->size = static_cast<unsigned int>(jpeg.size());
        }
    }
    unsigned char* saved = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data.get(), &saved, &length);
    if (!saved) return {};
    std::string result(reinterpret_cast<const char*>(saved), length);
    std::free(saved);  // NOLINT: libexif hands out malloc'ed memory
    return result;
}

}  // namespace pelmora
