// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "png/pngWriter.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// PNG copies carry a text chunk naming their source, so a later batch knows which files it may
// replace: its own earlier copy of the same source, never a file the user made.
inline constexpr const char* copyMarkKey = "pelmora-copy-of";

// The chunk's text for a source name: printable ASCII kept, every other byte as %XX.
std::string copyMarkFor(const std::filesystem::path& sourceName);

// The mark of an existing PNG file, or nothing when it has none or is not a PNG.
std::optional<std::string> readCopyMark(const std::filesystem::path& file);

// In the functions below `sourceName` is an entry's name relative to the base; a mark names the
// bare file name, as the copy lies beside its source.

// The text chunk a copy of `sourceName` carries.
pngText copyMarkText(const std::filesystem::path& sourceName);

// Throws pelmoraError "not copied: ..." unless the copy `target` of `sourceName` may be written:
// nothing is there yet, or only our own earlier copy of the same source.
void checkCopyMayBeWritten(const std::filesystem::path& target, const std::filesystem::path& sourceName);

// The mark a watermarked result of `picture` keeps, so that a copy watermarked in place is still
// known as ours by the next batch: the mark of the copy made from `madeFrom` in this batch, or
// the mark `picture` itself carries.
std::vector<pngText> keptCopyMark(const std::filesystem::path& picture,
                                  const std::optional<std::filesystem::path>& madeFrom);

}  // namespace pelmora
