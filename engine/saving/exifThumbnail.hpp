// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// A result's EXIF keeps no preview of the unmarked original: the batch puts the thumbnail it made
// again from the marked picture into this field of the image it saves, a JPEG, or anything else
// (a single byte) to drop the thumbnail.
inline constexpr const char* remadeThumbnailField = "pelmora-exif-thumbnail";

// The JPEG thumbnail an EXIF block (as keptExif takes it) carries; empty when it has none.
std::string exifThumbnailOf(std::string_view block);

// `block` (as keptExif gives it) with its thumbnail replaced by `jpeg`, or dropped when `jpeg` is
// not a JPEG. Empty when the block cannot be parsed.
std::string withExifThumbnail(std::string_view block, std::string_view jpeg);

}  // namespace pelmora
