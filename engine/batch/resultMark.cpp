// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/resultMark.hpp"

#include "pelmoraError.hpp"
#include "reading/fileBytes.hpp"
#include "reading/pngChunks.hpp"
#include "reading/pictureReader.hpp"

#include <string_view>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view xmpField = "pelmora:resultOf=\"";

std::optional<std::string> markInXmp(std::string_view xmp) {
    const std::size_t at = xmp.find(xmpField);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t from = at + xmpField.size();
    const std::size_t end = xmp.find('"', from);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(xmp.substr(from, end - from));
}

std::optional<std::string> markInPngChunks(std::string_view bytes) {
    const std::string_view key(resultMarkKey);
    for (const pngChunk& chunk : chunksBeforePixels(bytes)) {
        const std::string_view data = chunk.data;
        if (chunk.type == "tEXt" && data.size() > key.size() && data.substr(0, key.size()) == key &&
            data[key.size()] == '\0')
            return std::string(data.substr(key.size() + 1));
    }
    return std::nullopt;
}

std::optional<std::string> markInBlob(const vips::VImage& header, const char* field) {
    if (header.get_typeof(field) != VIPS_TYPE_BLOB) return std::nullopt;
    std::size_t length = 0;
    const void* data = header.get_blob(field, &length);
    return markInXmp(std::string_view(static_cast<const char*>(data), length));
}

}  // namespace

std::string resultMarkFor(const fs::path& sourceName) {
    return escapedBytes(sourceName.filename().native(), "%", "%&<>\"'");
}

pngText resultMarkText(const fs::path& sourceName) { return {resultMarkKey, resultMarkFor(sourceName)}; }

std::string resultMarkDescription(const fs::path& sourceName) {
    return "<rdf:Description rdf:about=\"\" xmlns:pelmora=\"" + std::string(resultMarkNamespace) + "\" " +
           std::string(xmpField) + resultMarkFor(sourceName) + "\"/>";
}

std::optional<std::string> resultMarkOf(const vips::VImage& header) {
    if (auto mark = markInBlob(header, VIPS_META_XMP_NAME)) return mark;
    // libvips 8.14 gives a HEIF file's XMP as one of its MIME items.
    for (const char* item : {"heif-mime-0", "heif-mime-1", "heif-mime-2", "heif-mime-3"})
        if (auto mark = markInBlob(header, item)) return mark;
    return std::nullopt;
}

std::optional<std::string> readResultMark(const fs::path& file) {
    try {
        // Text chunks come before the pixel data; the head of the file is enough.
        const std::string head = readFileHead(file, 1 << 16);
        if (head.starts_with("\x89PNG\r\n\x1a\n")) return markInPngChunks(head);
        return resultMarkOf(openPicture(file).image);
    } catch (const pelmoraError&) {
        return std::nullopt;
    }
}

std::optional<std::string> readResultMarkQuickly(const fs::path& file) {
    // A JPEG's XMP follows its EXIF, which with a thumbnail takes up to 64 KiB, and may follow
    // comments and other segments besides: the head searched is four times that. WebP keeps its
    // XMP at the end.
    constexpr std::size_t searchedHead = std::size_t{1} << 18, searchedTail = std::size_t{1} << 16;
    try {
        const std::string head = readFileHead(file, searchedHead);
        const bool tiff = head.starts_with("II") || head.starts_with("MM");
        const std::string_view name = xmpField.substr(0, xmpField.find('='));
        if (!tiff && head.find(name) == std::string::npos &&
            readFileTail(file, searchedTail).find(name) == std::string::npos)
            return std::nullopt;
    } catch (const pelmoraError&) {
        return std::nullopt;
    }
    return readResultMark(file);
}

}  // namespace pelmora
