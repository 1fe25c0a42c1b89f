// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "saving/exifBlock.hpp"

#include <libexif/exif-data.h>

#include <memory>

namespace pelmora {

namespace {

// The length is given because the literal's own NUL bytes would otherwise end the view after
// "Exif".
constexpr std::string_view exifHeader("Exif\0\0", 6);

struct exifDataRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using exifData = std::unique_ptr<ExifData, exifDataRelease>;

// Each removal shrinks the array, so the first entry is taken until none is left; a rising index
// would skip some.
void dropAllEntries(ExifContent* content) {
    while (content->count > 0) exif_content_remove_entry(content, content->entries[0]);
}

// Changes the tag only where the block already has it as a single short, and adds none otherwise.
// The value goes in the block's own byte order.
void setOrientation(ExifData* data, int orientation) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components == 1)
        exif_set_short(entry->data, exif_data_get_byte_order(data), static_cast<ExifShort>(orientation));
}

}  // namespace

std::string keptExif(std::string_view given, int orientation, bool dropGps) {
    // A PNG's eXIf chunk holds the TIFF structure without the header libexif expects.
    const std::string block = given.substr(0, 2) == "II" || given.substr(0, 2) == "MM"
                                  ? std::string(exifHeader) + std::string(given)
                                  : std::string(given);
    // Checked after the header was added, so both accepted forms pass and anything else stops
    // before libexif sees it.
    if (exifPayload(block).empty()) return {};
    exifData data(exif_data_new());
    if (!data) return {};
    // Keep the block as the camera wrote it: no tags added, none dropped for being unknown.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // Both options must be off before the load below, since they act while entries are read.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.data()),
                        static_cast<unsigned int>(block.size()));
    // The load returns no status; a block that could not be parsed shows as a main directory
    // without entries.
    if (!data->ifd[EXIF_IFD_0] || data->ifd[EXIF_IFD_0]->count == 0) return {};
    setOrientation(data.get(), orientation);
    // libexif writes no GPS directory when it holds no entries, so emptying it is enough.
    if (dropGps) dropAllEntries(data->ifd[EXIF_IFD_GPS]);
    unsigned char* saved = nullptr;
    unsigned int length = 0;
    // The saved bytes begin with the "Exif" header, so the result has the first form even when the
    // bare structure came in.
    exif_data_save_data(data.get(), &saved, &length);
    if (!saved) return {};
    std::string result(reinterpret_cast<const char*>(saved), length);
    free(saved);  // NOLINT: libexif hands out malloc'ed memory
    return result;
}

// The result points into `block` and must not outlive it. The 8 is the size of a TIFF header: 14
// bytes in all give nothing, 15 give the last 9.
std::string_view exifPayload(std::string_view block) {
    if (block.size() <= exifHeader.size() + 8 || block.substr(0, exifHeader.size()) != exifHeader) return {};
    return block.substr(exifHeader.size());
}

}  // namespace pelmora
