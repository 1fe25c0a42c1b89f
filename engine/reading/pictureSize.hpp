// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>

namespace pelmora {

// The largest picture we agree to decode, checked from the header before any pixel is read.
// Far above any camera; a file claiming more is a decompression bomb or damaged.
inline constexpr std::uint64_t maxPicturePixels = std::uint64_t{1} << 28;

// The size in pixels a file's header claims, before anything is decoded.
struct claimedSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// Throws pelmoraError "cannot read <file>: the picture claims W x H pixels, more than Pelmora
// opens" when `size` is above maxPicturePixels.
void checkSize(const std::filesystem::path& file, claimedSize size);

}  // namespace pelmora
