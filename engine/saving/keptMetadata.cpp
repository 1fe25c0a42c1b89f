// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "saving/keptMetadata.hpp"

#include "saving/exifBlock.hpp"
#include "saving/exifThumbnail.hpp"
#include "saving/xmpOrientation.hpp"

#include <glib.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelmora {

using vips::VImage;

namespace {

std::string blobOf(const VImage& image, const char* name) {
    if (image.get_typeof(name) == 0) return {};
    std::size_t length = 0;
    const void* data = image.get_blob(name, &length);
    return std::string(static_cast<const char*>(data), length);
}

std::vector<std::string> fieldNames(const VImage& image) {
    std::vector<std::string> names;
    char** fields = vips_image_get_fields(image.get_image());
    for (char** field = fields; *field; ++field) names.emplace_back(*field);
    g_strfreev(fields);
    return names;
}

// Fields libvips's savers turn into EXIF, XMP, IPTC or Photoshop blocks.
bool isMetadataField(std::string_view name) {
    return name.substr(0, 5) == "exif-" || name == VIPS_META_XMP_NAME || name == VIPS_META_IPTC_NAME ||
           name == VIPS_META_PHOTOSHOP_NAME || name == "jpeg-thumbnail-data" || name == remadeThumbnailField;
}

VImage withoutMetadata(const VImage& image) {
    VImage bare = image.copy();
    for (const std::string& name : fieldNames(bare))
        if (isMetadataField(name)) bare.remove(name.c_str());
    return bare;
}

void setBlob(VImage& image, const char* name, const std::string& bytes) {
    if (!bytes.empty()) vips_image_set_blob_copy(image.get_image(), name, bytes.data(), bytes.size());
}

// What the pixels still need: libvips drops the orientation once it has turned them upright.
int orientationOf(const VImage& image) {
    if (image.get_typeof(VIPS_META_ORIENTATION) == 0) return 1;
    const int orientation = image.get_int(VIPS_META_ORIENTATION);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

std::string exifOf(const VImage& image, metadataKeeping keeping) {
    std::string kept =
        keptExif(blobOf(image, VIPS_META_EXIF_NAME), orientationOf(image), keeping == metadataKeeping::noGps);
    if (kept.empty() || image.get_typeof(remadeThumbnailField) == 0) return kept;
    return withExifThumbnail(kept, blobOf(image, remadeThumbnailField));
}

std::string keptXmp(const VImage& image, metadataKeeping keeping) {
    std::string xmp = blobOf(image, VIPS_META_XMP_NAME);
    // XMP may repeat the position in its own words; without parsing it, drop it whole.
    if (keeping == metadataKeeping::noGps && xmp.find("GPS") != std::string::npos) return {};
    return withXmpOrientation(std::move(xmp), orientationOf(image));
}

}  // namespace

VImage withKeptMetadata(const VImage& image, metadataKeeping keeping) {
    VImage kept = withoutMetadata(image);
    if (keeping == metadataKeeping::off) return kept;
    // The savers rebuild EXIF from the block and the exif- fields; with the fields gone the block,
    // its orientation fitting the pixels and without GPS, is what they write.
    setBlob(kept, VIPS_META_EXIF_NAME, exifOf(image, keeping));
    setBlob(kept, VIPS_META_XMP_NAME, keptXmp(image, keeping));
    setBlob(kept, VIPS_META_IPTC_NAME, blobOf(image, VIPS_META_IPTC_NAME));
    return kept;
}

pngMetadata pngMetadataOf(const VImage& image, metadataKeeping keeping) {
    if (keeping == metadataKeeping::off) return {};
    const std::string exif = exifOf(image, keeping);
    return {std::string(exifPayload(exif)), keptXmp(image, keeping)};
}

}  // namespace pelmora
