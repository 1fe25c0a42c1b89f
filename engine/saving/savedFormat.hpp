// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmora {

// A file format a result or copy is written in.
enum class savedFormat { png, jpeg, webp, avif, heic, tiff, gif, jpegxl };

// The extension a result of `format` is named with (".jpg", ".webp", ...).
std::string_view extensionOf(savedFormat format);

// Whether a file of `format` holds several frames or pages (GIF and WebP animations, TIFF pages).
constexpr bool keepsFrames(savedFormat format) {
    return format == savedFormat::gif || format == savedFormat::webp || format == savedFormat::tiff;
}

// What one picture may take in memory while it is made, whatever its format.
inline constexpr std::uint64_t memoryBudgetBytes = std::uint64_t{3} << 29;  // 1.5 GiB

// The most pixels (of one frame) a result of `format` is made of within memoryBudgetBytes, for the
// formats whose encoders hold the whole picture: libwebp, libheif with its AV1 or HEVC encoder,
// cgif's quantiser and libjxl, measured by bench/peakMemory.sh at their worst (noise) with room to
// spare. PNG and TIFF stream; JPEG streams above jpegStreamedFrom. None: no such limit.
constexpr std::optional<std::uint64_t> mostPixelsHeld(savedFormat format) {
    constexpr std::uint64_t mega = 1000000;
    switch (format) {
        case savedFormat::webp:
            return 64 * mega;
        case savedFormat::avif:
        case savedFormat::heic:
            return 36 * mega;
        case savedFormat::gif:
            return 60 * mega;
        case savedFormat::jpegxl:
            return 24 * mega;
        default:
            return std::nullopt;
    }
}

// From this many pixels a JPEG is written baseline without optimised Huffman tables, which libjpeg
// writes row by row, instead of progressive, whose coefficients it holds whole (about 7 bytes a
// pixel): smaller pictures are written as ever.
inline constexpr std::uint64_t jpegStreamedFrom = 150000000;

// Whether this build of libvips can write `format`; asked of the library once per format.
bool canWrite(savedFormat format);

}  // namespace pelmora
