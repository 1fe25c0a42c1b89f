// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "png/pendingFile.hpp"
#include "png/pngWriter.hpp"
#include "png/writeContext.hpp"

#include <filesystem>
#include <memory>
#include <vector>

#include <vips/vips8>

namespace pelmora {

// Writes `image` (PNG-ready pixels) as PNG to `target` atomically. A failure leaves whatever was
// at `target` untouched and throws pelmoraError: "cannot read <source>: ..." when the picture
// itself proves damaged while its pixels are computed, "cannot write <target>: ..." otherwise.
void savePng(const vips::VImage& image, const std::filesystem::path& target, const std::filesystem::path& source,
             std::vector<pngText> texts = {}, pngMetadata metadata = {});

// What a PNG file carries besides its pixels, and what it is written beside.
struct pngFileExtras {
    std::vector<pngText> texts = {};
    pngMetadata metadata = {};
    writeContext context = {};
};

// As savePng, but returns once every pixel is computed and checked: the last strips may still be
// compressing, and the file gets its name only when the caller commits it.
std::unique_ptr<pendingFile> beginPng(const vips::VImage& image, const std::filesystem::path& target,
                                      const std::filesystem::path& source, pngFileExtras extras = {});

}  // namespace pelmora
