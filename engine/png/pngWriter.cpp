// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/pngWriter.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "pictureMetadata.hpp"
#include "pngSignature.hpp"
#include "png/bigEndian.hpp"
#include "png/bufferedFdWriter.hpp"
#include "png/idatEncoder.hpp"
#include "png/workerPool.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <string_view>
#include <optional>
#include <zlib.h>

namespace pelmora {
namespace {

struct pngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bands = 0;
    int bitDepth = 8;
    std::uint8_t colourType = 0;
};

pngLayout layoutOf(const vips::VImage& image) {
    const VipsBandFormat format = image.format();
    if (format != VIPS_FORMAT_UCHAR && format != VIPS_FORMAT_USHORT)
        throw pelmoraError(std::string("PNG holds only 8- or 16-bit pixels, not ") +
                           vips_enum_nick(VIPS_TYPE_BAND_FORMAT, format));
    const int bands = image.bands();
    if (bands < 1 || bands > 4)
        throw pelmoraError("PNG holds 1 to 4 bands (grey, grey with alpha, RGB, RGBA), not " + std::to_string(bands));
    constexpr std::array<std::uint8_t, 4> colourTypes{0, 4, 2, 6};
    return {static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()), bands,
            format == VIPS_FORMAT_USHORT ? 16 : 8, colourTypes[bands - 1]};
}

void appendText(std::vector<std::uint8_t>& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

void writeChunk(bufferedFdWriter& out, std::string_view type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> head;
    appendBigEndian32(head, static_cast<std::uint32_t>(data.size()));
    appendText(head, type);
    uLong crc = crc32(0, head.data() + 4, 4);
    // crc32 with a null buffer would restart the checksum rather than leave it alone.
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    std::vector<std::uint8_t> tail;
    appendBigEndian32(tail, static_cast<std::uint32_t>(crc));
    out.write(head);
    out.write(data);
    out.write(tail);
}

void writeHeader(bufferedFdWriter& out, const pngLayout& layout) {
    std::vector<std::uint8_t> data;
    appendBigEndian32(data, layout.width);
    appendBigEndian32(data, layout.height);
    data.push_back(static_cast<std::uint8_t>(layout.bitDepth));
    data.push_back(layout.colourType);
    data.insert(data.end(), {0, 0, 0});  // deflate, adaptive filters, no interlace
    writeChunk(out, "IHDR", data);
}

// The source's own gAMA, cHRM and sRGB, as the reader found them in its file.
void writeColourChunks(bufferedFdWriter& out, const vips::VImage& image) {
    for (const std::string_view type : pngColourChunks) {
        const std::string field = std::string(pngChunkFieldPrefix) + std::string(type);
        if (image.get_typeof(field.c_str()) == 0) continue;
        std::size_t length = 0;
        const auto* data = static_cast<const std::uint8_t*>(image.get_blob(field.c_str(), &length));
        writeChunk(out, type, std::vector<std::uint8_t>(data, data + length));
    }
}

// libvips keeps resolution in pixels per millimetre; PNG wants pixels per metre. A resolution
// libvips made up for a file without one is not written.
void writeResolution(bufferedFdWriter& out, const vips::VImage& image) {
    if (image.get_typeof(noResolutionField) != 0) return;
    const double perMetreX = std::round(image.xres() * 1000.0);
    const double perMetreY = std::round(image.yres() * 1000.0);
    if (!(perMetreX >= 1 && perMetreY >= 1 && perMetreX < 4e9 && perMetreY < 4e9)) return;
    std::vector<std::uint8_t> data;
    appendBigEndian32(data, static_cast<std::uint32_t>(perMetreX));
    appendBigEndian32(data, static_cast<std::uint32_t>(perMetreY));
    data.push_back(1);  // unit: metre
    writeChunk(out, "pHYs", data);
}

// A profile for another colour space than the bands' (an RGB profile left on a picture made grey,
// a CMYK one) would make readers warn or misread colours, so it is left out, as libvips does.
bool profileSuits(const std::uint8_t* profile, std::size_t length, int bands) {
    if (length < 132) return false;
    const std::string_view space(reinterpret_cast<const char*>(profile) + 16, 4);
    return bands <= 2 ? space == "GRAY" : space == "RGB ";
}

void writeProfile(bufferedFdWriter& out, const vips::VImage& image, int bands, int level) {
    if (image.get_typeof(VIPS_META_ICC_NAME) == 0) return;
    std::size_t length = 0;
    const auto* profile = static_cast<const std::uint8_t*>(image.get_blob(VIPS_META_ICC_NAME, &length));
    if (!profileSuits(profile, length, bands)) return;
    uLongf packedLength = compressBound(static_cast<uLong>(length));
    std::vector<std::uint8_t> packed(packedLength);
    if (compress2(packed.data(), &packedLength, profile, static_cast<uLong>(length), level) != Z_OK)
        throw pelmoraError("not enough memory to compress the colour profile");
    std::vector<std::uint8_t> data;
    appendText(data, "icc");
    data.push_back(0);  // end of the profile's name
    data.push_back(0);  // deflate
    data.insert(data.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength));
    writeChunk(out, "iCCP", data);
}

void checkText(const pngText& text) {
    if (text.key.empty() || text.key.size() > 79 || text.key.find('\0') != std::string::npos)
        throw pelmoraError("a PNG text key must be 1 to 79 characters long: \"" + text.key + "\"");
    if (text.value.find('\0') != std::string::npos)
        throw pelmoraError("a PNG text may not hold a NUL character (key \"" + text.key + "\")");
}

void writeTexts(bufferedFdWriter& out, const std::vector<pngText>& texts) {
    for (const pngText& text : texts) {
        std::vector<std::uint8_t> data;
        appendText(data, text.key);
        data.push_back(0);
        appendText(data, text.value);
        writeChunk(out, "tEXt", data);
    }
}

void writeMetadata(bufferedFdWriter& out, const pngMetadata& metadata) {
    if (!metadata.exif.empty()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(metadata.exif.data());
        writeChunk(out, "eXIf", std::vector<std::uint8_t>(bytes, bytes + metadata.exif.size()));
    }
    if (!metadata.xmp.empty()) {
        std::vector<std::uint8_t> data;
        appendText(data, "XML:com.adobe.xmp");
        // keyword end, no compression, method, empty language tag, empty translated keyword
        data.insert(data.end(), {0, 0, 0, 0, 0});
        appendText(data, metadata.xmp);
        writeChunk(out, "iTXt", data);
    }
}

std::string takeVipsError() {
    std::string message = takeImageLibraryError();
    return message.empty() ? "the picture could not be computed" : message;
}

struct stripSink {
    idatEncoder& encoder;
    std::exception_ptr error;
};

// Called by libvips, in order, with each strip of full-width rows its threads have computed.
int takeStrip(VipsRegion* region, VipsRect* area, void* context) {
    auto& sink = *static_cast<stripSink*>(context);
    if (sink.error) return -1;
    try {
        sink.encoder.addRows(VIPS_REGION_ADDR(region, area->left, area->top), static_cast<std::size_t>(area->height),
                             static_cast<std::size_t>(VIPS_REGION_LSKIP(region)));
        return 0;
    } catch (...) {
        sink.error = std::current_exception();
        return -1;
    }
}

void writePixels(const vips::VImage& image, idatEncoder& encoder) {
    stripSink sink{encoder, nullptr};
    const int status = vips_sink_disc(image.get_image(), takeStrip, &sink);
    // libvips 8.14 can lose the failure of a strip written in the background and report success,
    // so our own record of a failed strip counts whatever it returns.
    if (sink.error) {
        clearImageLibraryError();
        std::rethrow_exception(sink.error);
    }
    // Not a write failure: the source behind the pipeline is damaged or unreadable.
    if (status != 0) throw vips::VError(takeVipsError());
}

}  // namespace

// What a PNG being written holds until its end; members in the order they may go.
class pngTail::parts {
public:
    parts(int fd, const pngOptions& options, const pixelRows& rows)
        : out(fd, options.beforeWriting),
          pool(chosenPool(options)),
          encoder(out, rows, options.compression, *pool, options.sharers) {}

    bufferedFdWriter out;
    std::optional<workerPool> ownPool;
    workerPool* pool;
    idatEncoder encoder;

private:
    workerPool* chosenPool(const pngOptions& options) {
        if (options.pool != nullptr) return options.pool;
        return &ownPool.emplace(options.threads);
    }
};

pngTail::pngTail(std::unique_ptr<parts> held) : p(std::move(held)) {}

pngTail::~pngTail() = default;

void pngTail::writeReady() { p->encoder.writeReady(); }

std::size_t pngTail::stripsHeld() const { return p->encoder.stripsHeld(); }

void pngTail::finish() {
    p->encoder.finish();
    writeChunk(p->out, "IEND", {});
    p->out.flush();
}

std::unique_ptr<pngTail> startPng(const vips::VImage& image, int fd, const pngOptions& options) {
    const pngLayout layout = layoutOf(image);
    if (options.compression < 0 || options.compression > 9)
        throw pelmoraError("the PNG compression level must be 0 to 9, not " + std::to_string(options.compression));
    for (const pngText& text : options.texts) checkText(text);

    const std::size_t bytesPerPixel = static_cast<std::size_t>(layout.bands * layout.bitDepth / 8);
    const pixelRows rows{layout.width * bytesPerPixel, bytesPerPixel, layout.height, layout.bitDepth == 16};
    auto held = std::make_unique<pngTail::parts>(fd, options, rows);
    bufferedFdWriter& out = held->out;
    out.write({reinterpret_cast<const std::uint8_t*>(pngSignature.data()), pngSignature.size()});
    writeHeader(out, layout);
    writeColourChunks(out, image);
    writeResolution(out, image);
    writeProfile(out, image, layout.bands, options.compression);
    writeTexts(out, options.texts);
    writeMetadata(out, options.metadata);
    writePixels(image, held->encoder);
    return std::make_unique<pngTail>(std::move(held));
}

void writePng(const vips::VImage& image, int fd, const pngOptions& options) { startPng(image, fd, options)->finish(); }

}  // namespace pelmora
