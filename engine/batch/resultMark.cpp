#include "batch/resultMark.hpp"

#include "batch/copyMark.hpp"
#include "pelmoraError.hpp"
#include "pngSignature.hpp"
#include "reading/fileBytes.hpp"
#include "reading/pngChunks.hpp"
#include "saving/markedXmp.hpp"

#include <string_view>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

bool hasPngText(std::string_view bytes, std::string_view key, std::string_view text) {
    for (const pngChunk& chunk : chunksBeforePixels(bytes)) {
        const std::string_view data = chunk.data;
        if (chunk.type == "tEXt" && data.size() == key.size() + 1 + text.size() && data.substr(0, key.size()) == key &&
            data[key.size()] == '\0' && data.substr(key.size() + 1) == text)
            return true;
    }
    return false;
}

}  // namespace

std::string resultMarkFor(const fs::path& entry) { return escapedBytes(entry.native(), "%", "%\"&<>'"); }

pngText resultMarkText(const fs::path& entry) { return {resultMarkKey, resultMarkFor(entry)}; }

bool isOurResultOf(const fs::path& file, const fs::path& entry, const std::optional<fs::path>& copiedFrom) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error))) return false;
    try {
        // Text chunks come before the pixel data; the head of the file is enough.
        const std::string head = readFileHead(file, 1 << 16);
        if (head.starts_with(pngSignature)) {
            if (hasPngText(head, resultMarkKey, resultMarkFor(entry))) return true;
            return copiedFrom && hasPngText(head, copyMarkKey, copyMarkFor(copiedFrom->filename()));
        }
        // The XMP packet sits wherever the format keeps it (a WebP's at its end); the quoted
        // property cannot arise from compressed pixels by chance.
        const std::string property = std::string(resultMarkProperty) + "=\"" + resultMarkFor(entry) + "\"";
        return readWholeFile(file).find(property) != std::string::npos;
    } catch (const pelmoraError&) {
        return false;
    }
}

}  // namespace pelmora
