// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/copyMark.hpp"

#include "pelmoraError.hpp"
#include "reading/fileBytes.hpp"
#include "reading/pngChunks.hpp"

#include <string_view>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;

// Recognises the PNG copies a batch made by the mark in their text chunk. A mark is written and
// compared in its escaped form, so it is never decoded back to a name. The check before writing
// and the keeping of a mark both read it from the file's head.
std::string copyMarkFor(const fs::path& sourceName) { return escapedBytes(sourceName.native(), "%", "%"); }

std::optional<std::string> readCopyMark(const fs::path& file) {
    std::string bytes;
    try {
        // Text chunks come before the pixel data; the head of the file is enough.
        bytes = readFileHead(file, 1 << 16);
    } catch (const pelmoraError&) {
        // A file that can't be read counts as unmarked, so checkCopyMayBeWritten refuses to
        // replace it.
        return std::nullopt;
    }
    const std::string_view key(copyMarkKey);
    for (const pngChunk& chunk : chunksBeforePixels(bytes)) {
        const std::string_view data = chunk.data;
        // A tEXt chunk holds keyword, zero byte, text; testing that byte keeps a longer keyword
        // with the same beginning from matching.
        if (chunk.type == "tEXt" && data.size() > key.size() && data.substr(0, key.size()) == key &&
            data[key.size()] == '\0')
            return std::string(data.substr(key.size() + 1));
    }
    return std::nullopt;
}

pngText copyMarkText(const fs::path& sourceName) { return {copyMarkKey, copyMarkFor(sourceName.filename())}; }

void checkCopyMayBeWritten(const fs::path& target, const fs::path& sourceName) {
    std::error_code error;
    // The link itself is examined, so even a dangling symlink counts as existing and is refused.
    const fs::file_status existing = fs::symlink_status(target, error);
    if (!fs::exists(existing)) return;
    if (fs::is_regular_file(existing) && readCopyMark(target) == copyMarkFor(sourceName.filename())) return;
    throw pelmoraError("not copied: " + displayPath(target) + " already exists and is not a copy Pelmora made of " +
                       displayPath(sourceName.filename()));
}

std::vector<pngText> keptCopyMark(const fs::path& picture, const std::optional<fs::path>& madeFrom) {
    if (madeFrom) return {copyMarkText(*madeFrom)};
    if (auto mark = readCopyMark(picture)) return {{copyMarkKey, std::move(*mark)}};
    return {};
}

}  // namespace pelmora
