// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "reading/pictureSize.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// What a TIFF's first directory says, read without a decoder (classic TIFF and BigTIFF).
struct tiffFacts {
    claimedSize size;
    unsigned compression = 1;    // 1 none, 6 old-style JPEG, 7 JPEG, ...
    unsigned bitsPerSample = 0;  // of the first sample
};
std::optional<tiffFacts> readTiffFacts(std::string_view bytes);

// The sample precision a JPEG stream's frame header gives (8 for baseline), if `bytes` reach it.
std::optional<unsigned> jpegPrecision(std::string_view bytes);

// Words for a picture kind that is valid but that no decoder here reads ("12-bit JPEG"), judged
// from the file's leading `bytes`; nothing for every other file.
std::optional<std::string> unreadableKind(std::string_view bytes);

}  // namespace pelmora
