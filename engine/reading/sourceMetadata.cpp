#include "reading/sourceMetadata.hpp"

#include "pelmoraError.hpp"
#include "pictureMetadata.hpp"
#include "reading/fileBytes.hpp"
#include "reading/formats/psdCmykReader.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The chunks before the pixel data, by type (the first of each), from a PNG file's bytes.
std::map<std::string, std::string, std::less<>> chunksBeforePixels(std::string_view bytes) {
    std::map<std::string, std::string, std::less<>> chunks;
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = bigEndian32(bytes, at);
        const std::string type(bytes.substr(at + 4, 4));
        if (type == "IDAT" || length > bytes.size() - at - 12) break;
        chunks.try_emplace(type, bytes.substr(at + 8, length));
        at += 12 + std::size_t(length);
    }
    return chunks;
}

// Everything up to the first IDAT; a large profile or text may come first, so the head grows.
std::map<std::string, std::string, std::less<>> readPngChunks(const fs::path& file) {
    for (const std::size_t head : {std::size_t{1} << 16, std::size_t{1} << 24}) {
        const std::string bytes = readFileHead(file, head);
        auto chunks = chunksBeforePixels(bytes);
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

bool holdsResolution(const VImage& image, std::string_view format, const fs::path& file,
                     const std::map<std::string, std::string, std::less<>>& pngChunks) {
    if (format == "png") {
        const auto phys = pngChunks.find("pHYs");
        // Unit 0 gives only the pixels' aspect ratio, not a size.
        return phys != pngChunks.end() && phys->second.size() == 9 && phys->second[8] == 1;
    }
    if (format == "vips") return true;
    // Of ImageMagick's formats only these hold a resolution; ImageMagick leaves it 0 when they
    // hold none, which the PNG writer already leaves out. The CMYK Photoshop reader reads none.
    if (format == "bmp" || format == "pcx") return true;
    if (format == "psd") return !isCmykPsd(readFileHead(file, 64));
    if (format == "dds" || format == "ico" || format == "sgi" || format == "tga" || format == "xpm" ||
        format == "xbm" || format == "icns")
        return false;
    // libvips's own loaders mark a resolution read from the file (TIFF tags, JFIF, EXIF) with its
    // unit; GIF, JPEG 2000, PPM and the rest hold none.
    return image.get_typeof("resolution-unit") != 0;
}

}  // namespace

VImage withSourceMetadata(const VImage& image, std::string_view format, const fs::path& file) {
    std::map<std::string, std::string, std::less<>> pngChunks;
    try {
        if (format == "png") pngChunks = readPngChunks(file);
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
