// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "png/pngWriter.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <vips/vips8>

namespace pelmora {

// Results written otherwise than by default (without copies, or in another format) carry a mark
// naming their source, as copies carry theirs: a later batch in the same folder then knows them
// for its own results, never for pictures to watermark again. PNG holds it in a text chunk, the
// other formats in an XMP field; GIF holds neither.
inline constexpr const char* resultMarkKey = "pelmora-result-of";
inline constexpr const char* resultMarkNamespace = "https://ostrevin.org/ns/pelmora/1.0/";

// The mark's text for a source: its bare file name, printable ASCII but XML's own characters
// kept, every other byte as %XX.
std::string resultMarkFor(const std::filesystem::path& sourceName);

// The text chunk a PNG result of `sourceName` carries.
pngText resultMarkText(const std::filesystem::path& sourceName);

// The rdf:Description element a result of `sourceName` in another format carries in its XMP.
std::string resultMarkDescription(const std::filesystem::path& sourceName);

// The mark `file` carries, or nothing: from its text chunks where it is a PNG, otherwise from the
// XMP that libvips reads from its header (`header`, where the caller already opened it).
std::optional<std::string> readResultMark(const std::filesystem::path& file);
// As readResultMark, but a file whose first 256 KiB and last 64 KiB do not hold the mark's name is taken
// as unmarked without being opened (JPEG, WebP and AVIF keep their XMP there), so that every
// source of a large batch can be asked cheaply; TIFF files are opened.
std::optional<std::string> readResultMarkQuickly(const std::filesystem::path& file);
std::optional<std::string> resultMarkOf(const vips::VImage& header);

}  // namespace pelmora
