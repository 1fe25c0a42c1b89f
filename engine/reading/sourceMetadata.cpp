// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/sourceMetadata.hpp"

#include "pelmoraError.hpp"
#include "pictureMetadata.hpp"
#include "reading/fileBytes.hpp"
#include "reading/formats/psdCmykReader.hpp"
#include "reading/pngChunks.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// The chunks before the pixel data, by type (the first of each), from a PNG file's bytes.
std::map<std::string, std::string, std::less<>> chunksByType(std::string_view bytes) {
    std::map<std::string, std::string, std::less<>> chunks;
    for (const pngChunk& chunk : chunksBeforePixels(bytes)) chunks.try_emplace(std::string(chunk.type), chunk.data);
    return chunks;
}

// Everything up to the first IDAT; a large profile or text may come first, so the head grows.
std::map<std::string, std::string, std::less<>> readPngChunks(const fs::path& file) {
    for (const std::size_t head : {std::size_t{1} << 16, std::size_t{1} << 24}) {
        const std::string bytes = readFileHead(file, head);
        auto chunks = chunksByType(bytes);
        if (bytes.size() < head || bytes.find("IDAT") != std::string::npos) return chunks;
    }
    return {};
}

// Data lengths the PNG specification gives; a chunk of any other length is damaged and left out.
bool hasValidLength(std::string_view type, std::size_t length) {
    if (type == "gAMA") return length == 4;
    if (type == "cHRM") return length == 32;
    return length == 1;  // sRGB: the rendering intent
}

bool holdsResolution(const VImage& image, pictureFormat format, const fs::path& file,
                     const std::map<std::string, std::string, std::less<>>& pngChunks) {
    switch (format) {
        case pictureFormat::png: {
            const auto phys = pngChunks.find("pHYs");
            // Unit 0 gives only the pixels' aspect ratio, not a size.
            return phys != pngChunks.end() && phys->second.size() == 9 && phys->second[8] == 1;
        }
        // Of ImageMagick's formats only BMP and PCX hold a resolution; ImageMagick leaves it 0 when
        // they hold none, which the PNG writer already leaves out. The CMYK Photoshop reader reads none.
        case pictureFormat::vips:
        case pictureFormat::bmp:
        case pictureFormat::pcx:
            return true;
        case pictureFormat::psd:
            return !isCmykPsd(readFileHead(file, 64));
        case pictureFormat::dds:
        case pictureFormat::ico:
        case pictureFormat::sgi:
        case pictureFormat::tga:
        case pictureFormat::xpm:
        case pictureFormat::xbm:
        case pictureFormat::icns:
            return false;
        default:
            // libvips's own loaders mark a resolution read from the file (TIFF tags, JFIF, EXIF)
            // with its unit; GIF, JPEG 2000, PPM and the rest hold none.
            return image.get_typeof("resolution-unit") != 0;
    }
}

}  // namespace

VImage withSourceMetadata(const VImage& image, pictureFormat format, const fs::path& file) {
    std::map<std::string, std::string, std::less<>> pngChunks;
    try {
        if (format == pictureFormat::png) pngChunks = readPngChunks(file);
    } catch (const pelmoraError&) {
        return image;
    }
    VImage out = image.copy();
    if (!holdsResolution(image, format, file, pngChunks)) out.set(noResolutionField, 1);
    for (const std::string_view type : pngColourChunks) {
        const auto chunk = pngChunks.find(type);
        if (chunk == pngChunks.end() || !hasValidLength(type, chunk->second.size())) continue;
        const std::string field = std::string(pngChunkFieldPrefix) + std::string(type);
        vips_image_set_blob_copy(out.get_image(), field.c_str(), chunk->second.data(), chunk->second.size());
    }
    return out;
}

VImage withoutSourceMetadata(const VImage& image) {
    VImage out = image.copy();
    out.remove(noResolutionField);
    for (const std::string_view type : pngColourChunks)
        out.remove((std::string(pngChunkFieldPrefix) + std::string(type)).c_str());
    return out;
}

}  // namespace pelmora
