// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "reading/formats/pictureFormat.hpp"
#include "reading/pictureSize.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

#include <vips/vips8>

namespace pelmora {

// Formats that only libvips's ImageMagick loader reads. It is the least trusted decoder we call,
// so it only ever sees files whose own signature says they are one of these. Each format's rules
// (its signature, the size its header claims, whether the file is cut short) live together here.
// TIFF is among them only as the fallback for valid files libvips's TIFF reader refuses.

// The format `head` (the file's first bytes) starts like, if any. Targa has no signature: the
// name's extension decides for it, and only with a plausible header.
std::optional<pictureFormat> magickFormatOf(std::string_view head, const std::filesystem::path& file);

// The size the header of a file of `format` claims. ImageMagick expands the whole picture while
// it opens it, so this is checked before the decoder runs.
std::optional<claimedSize> claimedMagickSize(pictureFormat format, std::string_view bytes);

// True when the file ends before the data its own header promises. Only for formats whose
// ImageMagick reader fills what a short file lacks with black and reports success: PSD, SGI,
// PCX (its palette sits at the end) and icons (each size's data must lie inside the file).
// Other formats give false.
bool isCutShort(pictureFormat format, std::string_view bytes);

// `decoded`, the picture ImageMagick made of a file of `format`, laid out as the file's header
// says. ImageMagick hands a Targa's rows over in the order the file stores them and reports the
// origin only as an orientation tag; the header's descriptor byte says where the first stored
// pixel belongs (bit 5 set: top, else bottom; bit 4 set: right, else left). Other formats and
// the tag are left as they are.
vips::VImage placedAsHeaderSays(pictureFormat format, std::string_view bytes, const vips::VImage& decoded);

}  // namespace pelmora
