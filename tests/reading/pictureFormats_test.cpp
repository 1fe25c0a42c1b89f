// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Every picture format the batch reads, written from a known picture and carried through the
// real batch: the PNG copy and the watermarked result must show the picture the right way up,
// in the right colours. Entries that are not pictures must give one skip line and no copy.
#include "batch/conversionPass.hpp"
#include "imageLibrary.hpp"
#include "pelmora.hpp"
#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"
#include "support/fixtureBytes.hpp"
#include "support/handBuiltPictures.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using vips::VImage;
using namespace pelmora::testing;

// --- Reference pictures ----------------------------------------------------------------------------

enum class scene { colour, grey, bilevel };

// Colour and grey: red | green over blue | white. One-bit formats: black | white over white | white,
// which still tells every flip and turn apart.
VImage referencePicture(scene kind, int width, int height) {
    if (kind == scene::colour) return quadrants(width, height);
    if (kind == scene::grey) return quadrants(width, height).colourspace(VIPS_INTERPRETATION_B_W);
    const int halfW = width / 2, halfH = height / 2;
    const VImage top = solid(halfW, halfH, {0}).join(solid(width - halfW, halfH, {255}), VIPS_DIRECTION_HORIZONTAL);
    return top.join(solid(width, height - halfH, {255}), VIPS_DIRECTION_VERTICAL);
}

struct point {
    int x, y;
};

// The centres of the four quadrants.
std::array<point, 4> quadrantCentres(int width, int height) {
    return {{{width / 4, height / 4}, {3 * width / 4, height / 4}, {width / 4, 3 * height / 4}, {3 * width / 4, 3 * height / 4}}};
}

// R, G, B on a 0..255 scale, whatever the picture's bands and depth.
std::array<double, 3> rgbAt(const VImage& image, int x, int y) {
    const std::vector<double> pixel = pixelAt(image, x, y);
    const double scale = image.format() == VIPS_FORMAT_USHORT ? 257.0 : 1.0;
    if (image.bands() <= 2) return {pixel[0] / scale, pixel[0] / scale, pixel[0] / scale};
    return {pixel[0] / scale, pixel[1] / scale, pixel[2] / scale};
}

// R, G, B of every pixel on a 0..255 scale, whatever the picture's bands and depth.
VImage rgbOf(const VImage& image) {
    const VImage scaled = image.format() == VIPS_FORMAT_USHORT ? image.cast(VIPS_FORMAT_FLOAT) / 257.0 : image.cast(VIPS_FORMAT_FLOAT);
    if (image.bands() <= 2) return VImage::bandjoin({scaled[0], scaled[0], scaled[0]});
    return scaled.extract_band(0, VImage::option()->set("n", 3));
}

// The quadrants' centres within `tolerance`; a lossless format (no tolerance) on every pixel.
void expectShowsPicture(const VImage& image, const VImage& reference, double tolerance, const std::string& what) {
    ASSERT_EQ(image.width(), reference.width()) << what;
    ASSERT_EQ(image.height(), reference.height()) << what;
    if (tolerance == 0) {
        EXPECT_EQ((rgbOf(image) - rgbOf(reference)).abs().max(), 0.0) << what << ": not the same pixels";
    }
    for (const point at : quadrantCentres(reference.width(), reference.height())) {
        const auto got = rgbAt(image, at.x, at.y);
        const auto want = rgbAt(reference, at.x, at.y);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(got[channel], want[channel], tolerance)
                << what << " at (" << at.x << ", " << at.y << ") channel " << channel;
    }
}

// --- Writers ---------------------------------------------------------------------------------------

// Writes `picture` to `file`; returns why it cannot when this machine has no writer for the format.
using writer = std::function<std::optional<std::string>(const VImage& picture, const fs::path& scratch, const fs::path& file)>;

writer byVips() {
    return [](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        save(picture, file);
        return std::nullopt;
    };
}

writer byVipsEncoder(std::string encoder) {
    return [encoder](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        try {
            save(picture, file);
        } catch (const vips::VError& error) {
            vips_error_clear();
            return "libvips here cannot write " + encoder + ": " + error.what();
        }
        return std::nullopt;
    };
}

writer jpegWhateverTheName() {
    return [](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        picture.jpegsave(file.c_str());
        return std::nullopt;
    };
}

writer ppmAscii() {
    return [](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        picture.ppmsave(file.c_str(), VImage::option()->set("ascii", true));
        return std::nullopt;
    };
}

// ImageMagick's writer for the entry's extension, with `options` before the output name.
writer byMagick(std::vector<std::string> options = {}) {
    return [options](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        writeBytes(file, viaImageMagick(picture, file.extension().native().substr(1), options));
        return std::nullopt;
    };
}

// Targa bytes built by hand from the format's specification, not by a library that also reads
// them: 24-bit BGR, raw (type 2) or run-length coded (type 10), the rows and columns stored from
// the corner `descriptor` names (bit 5: top origin, bit 4: right origin).
struct targaOrigin {
    bool top, right;
};

std::string targaBytes(const VImage& picture, targaOrigin origin, bool runLength) {
    const VImage rgb = picture.cast(VIPS_FORMAT_UCHAR);
    const int width = rgb.width(), height = rgb.height();
    std::size_t size = 0;
    void* memory = rgb.write_to_memory(&size);
    const std::string pixels(static_cast<const char*>(memory), size);
    g_free(memory);

    std::string bytes(18, '\0');
    bytes[2] = runLength ? 10 : 2;
    bytes[12] = char(width & 0xFF), bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xFF), bytes[15] = char(height >> 8);
    bytes[16] = 24;
    bytes[17] = char((origin.top ? 0x20 : 0) | (origin.right ? 0x10 : 0));
    for (int stored = 0; stored < height; ++stored) {
        const int y = origin.top ? stored : height - 1 - stored;
        std::vector<std::string> row;
        for (int column = 0; column < width; ++column) {
            const int x = origin.right ? width - 1 - column : column;
            const char* rgbPixel = pixels.data() + (std::size_t(y) * width + x) * 3;
            row.push_back({rgbPixel[2], rgbPixel[1], rgbPixel[0]});
        }
        if (!runLength) {
            for (const std::string& pixel : row) bytes += pixel;
            continue;
        }
        // Runs of equal pixels as run packets, everything else as raw packets, 128 pixels at most.
        for (std::size_t at = 0; at < row.size();) {
            std::size_t run = 1;
            while (at + run < row.size() && run < 128 && row[at + run] == row[at]) ++run;
            if (run >= 2) {
                bytes += char(0x80 | (run - 1));
                bytes += row[at];
            } else {
                std::size_t raw = 1;
                while (at + raw < row.size() && raw < 128 && row[at + raw] != row[at + raw - 1]) ++raw;
                if (at + raw < row.size() && raw > 1) --raw;  // leave the first of a run to its run packet
                bytes += char(raw - 1);
                for (std::size_t i = 0; i < raw; ++i) bytes += row[at + i];
                run = raw;
            }
            at += run;
        }
    }
    return bytes;
}

writer targaByHand(targaOrigin origin, bool runLength) {
    return [origin, runLength](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        writeBytes(file, targaBytes(picture, origin, runLength));
        return std::nullopt;
    };
}

// An icon with three sizes, the largest in the middle, so neither first nor last wins by chance.
writer iconWithThreeSizes() {
    return [](const VImage& picture, const fs::path& scratch, const fs::path& file) -> std::optional<std::string> {
        const fs::path small = scratch / "small.png", large = scratch / "large.png", middle = scratch / "middle.png";
        save(quadrants(picture.width() / 4, picture.height() / 4), small);
        save(picture, large);
        save(quadrants(picture.width() / 2, picture.height() / 2), middle);
        if (!imageMagickConvert({small, large, middle, file})) throw std::runtime_error("ImageMagick could not write an icon");
        return std::nullopt;
    };
}

// Two frames, the picture first and a black one after it: only the first may show.
writer withSecondFrame() {
    return [](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        VImage frames = picture.join(solid(picture.width(), picture.height(), std::vector<double>(std::size_t(picture.bands()), 0)),
                                     VIPS_DIRECTION_VERTICAL)
                            .copy(VImage::option()->set("interpretation", picture.interpretation()));
        frames.set(VIPS_META_PAGE_HEIGHT, picture.height());
        save(frames, file);
        return std::nullopt;
    };
}

// A PNM header with comments where the format allows them, two lines in a row as GIMP writes.
std::string pnmWithComments(const VImage& picture) {
    std::size_t size = 0;
    void* data = picture.write_to_memory(&size);
    const std::string samples(static_cast<const char*>(data), size);
    g_free(data);
    return std::string(picture.bands() == 1 ? "P5" : "P6") + "\n# Created with GIMP\n#\n" +
           std::to_string(picture.width()) + " # width\n# then height\n" + std::to_string(picture.height()) +
           "\n255\n" + samples;
}

// Bytes built by hand from the format's description.
writer byHand(std::string (*build)(const VImage&)) {
    return [build](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        writeBytes(file, build(picture));
        return std::nullopt;
    };
}

// A netpbm converter, a second writer beside ImageMagick for the formats read through it.
writer byNetpbm(std::vector<std::string> command, std::string inputExtension = "") {
    return [command, inputExtension](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        if (runCommand({"sh", "-c", "command -v " + command[0]}).exitCode != 0) return command[0] + " is not installed (netpbm)";
        writeBytes(file, viaNetpbm(picture, command, inputExtension));
        return std::nullopt;
    };
}

// A modern icon: one 'ic07' element holding PNG bytes, plus a smaller 'ic11' one.
writer icnsWithPng() {
    return [](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        writeBytes(file, icnsFile({icnsElement("ic11", pngOf(quadrants(32, 32))), icnsElement("ic07", pngOf(picture))}));
        return std::nullopt;
    };
}

// An older icon: packed 24-bit 'it32' (128 x 128) with its separate 8-bit 't8mk' mask.
writer icnsWithPackedRgb() {
    return [](const VImage& picture, const fs::path&, const fs::path& file) -> std::optional<std::string> {
        const VImage pixels = picture.copy_memory();
        std::size_t size = 0;
        const auto* rgb = static_cast<const unsigned char*>(pixels.write_to_memory(&size));
        std::array<std::string, 3> channels;
        for (std::size_t i = 0; i < size; ++i) channels[i % 3].push_back(static_cast<char>(rgb[i]));
        g_free(const_cast<unsigned char*>(rgb));
        const std::string packed = std::string(4, '\0') + packIconChannel(channels[0], true) +
                                   packIconChannel(channels[1], true) + packIconChannel(channels[2], true);
        const std::string mask(std::size_t(pixels.width()) * pixels.height(), '\xff');
        writeBytes(file, icnsFile({icnsElement("it32", packed), icnsElement("t8mk", mask)}));
        return std::nullopt;
    };
}

// An old-style JPEG TIFF (compression 6), the way scanners and fax software wrote them: the whole
// JPEG stream (here 4:2:0 subsampled, libvips's) as its one strip, named by JPEGInterchangeFormat.
std::string oldStyleJpegTiff(const VImage& picture) {
    void* data = nullptr;
    std::size_t size = 0;
    picture.write_to_buffer(".jpg[Q=90,subsample_mode=on]", &data, &size);
    const std::string jpeg(static_cast<const char*>(data), size);
    g_free(data);
    struct entry {
        unsigned tag, type, count;
        std::uint32_t value;
    };
    const std::uint32_t entries = 15, extra = 8 + 2 + entries * 12 + 4, jpegAt = extra + 6;
    const auto width = std::uint32_t(picture.width()), height = std::uint32_t(picture.height());
    const std::vector<entry> fields{
        {256, 3, 1, width},  {257, 3, 1, height}, {258, 3, 3, extra},  {259, 3, 1, 6},
        {262, 3, 1, 6},      {273, 4, 1, jpegAt}, {277, 3, 1, 3},      {278, 3, 1, height},
        {279, 4, 1, std::uint32_t(jpeg.size())},  {284, 3, 1, 1},      {512, 3, 1, 1},
        {513, 4, 1, jpegAt}, {514, 4, 1, std::uint32_t(jpeg.size())}, {530, 3, 2, 2 | 2 << 16},
        {531, 3, 1, 1}};
    std::string bytes("II*\0\x08\0\0\0", 8);
    const auto put16 = [&](unsigned value) { bytes += char(value & 0xFF), bytes += char(value >> 8 & 0xFF); };
    const auto put32 = [&](std::uint32_t value) { put16(value & 0xFFFF), put16(value >> 16); };
    put16(unsigned(fields.size()));
    for (const entry& field : fields) {
        put16(field.tag), put16(field.type), put32(field.count);
        if (field.type == 3 && field.count == 1) put16(field.value), put16(0);
        else put32(field.value);
    }
    put32(0);
    put16(8), put16(8), put16(8);
    return bytes + jpeg;
}

// --- Every readable format through the batch ------------------------------------------------------

struct formatRow {
    std::string label;
    std::string entry;
    writer write;
    double tolerance;
    scene kind = scene::colour;
    int width = 64, height = 48;
};

void PrintTo(const formatRow& row, std::ostream* out) { *out << row.label; }

const std::vector<formatRow> formatRows{
    {"bmp", "x.bmp", byMagick(), 0},
    {"bmpTopDown", "x.bmp", byHand(bmpTopDown), 0},
    {"bmpPalette", "x.bmp", byMagick({"-type", "Palette"}), 0},
    {"bmpByNetpbm", "x.bmp", byNetpbm({"ppmtobmp"}), 0},
    {"bmpPaletteByNetpbm", "x.bmp", byNetpbm({"ppmtobmp", "-bpp=8"}), 0},
    {"dds", "x.dds", byMagick(), 8},
    {"ddsUncompressedByHand", "x.dds", byHand(ddsUncompressed), 0},
    {"ddsDxt1ByHand", "x.dds", byHand(ddsDxt1), 0},
    {"ddsUncompressed", "x.dds", byMagick({"-define", "dds:compression=none"}), 0},
    {"gif", "x.gif", byVips(), 0},
    {"gifAnimatedFirstFrame", "moving.gif", withSecondFrame(), 0},
    {"icnsPng", "x.icns", icnsWithPng(), 0, scene::colour, 128, 128},
    {"icnsPackedRgb", "x.icns", icnsWithPackedRgb(), 0, scene::colour, 128, 128},
    {"icoLargestOfThree", "x.ico", iconWithThreeSizes(), 0},
    {"icoByNetpbm", "x.ico", byNetpbm({"pamtowinicon"}), 0},
    {"jpeg", "x.jpg", byVips(), 25},
    {"jpeg2000", "x.jp2", byVips(), 25},
    {"pcx", "x.pcx", byMagick(), 0},
    {"pcxPaletteByNetpbm", "x.pcx", byNetpbm({"ppmtopcx"}), 0},
    {"pcxTrueColourByNetpbm", "x.pcx", byNetpbm({"ppmtopcx", "-24bit"}), 0},
    {"ppm", "x.ppm", byVips(), 0},
    {"pgm", "x.pgm", byVips(), 0, scene::grey},
    {"pbm", "x.pbm", byVips(), 0, scene::bilevel},
    {"ppmAscii", "x.ppm", ppmAscii(), 0},
    {"pgmAscii", "x.pgm", ppmAscii(), 0, scene::grey},
    {"pbmAscii", "x.pbm", ppmAscii(), 0, scene::bilevel},
    {"pfmFloat", "x.pfm", byVips(), 1},
    {"ppmWithComments", "x.ppm", byHand(pnmWithComments), 0},
    {"pgmWithComments", "x.pgm", byHand(pnmWithComments), 0, scene::grey},
    {"psd", "x.psd", byMagick(), 0},
    {"psdRaw", "x.psd", byMagick({"-compress", "None"}), 0},
    {"psdRle", "x.psd", byMagick({"-compress", "RLE"}), 0},
    {"psdRawByHand", "x.psd", byHand(psdRaw), 0},
    {"psdRunLengthByHand", "x.psd", byHand(psdRunLength), 0},
    {"sgi", "x.sgi", byMagick(), 0},
    {"sgiVerbatim", "x.sgi", byMagick({"-compress", "None"}), 0},
    {"sgiRleByNetpbm", "x.sgi", byNetpbm({"pnmtosgi", "-rle"}), 0},
    {"sgiVerbatimByNetpbm", "x.sgi", byNetpbm({"pnmtosgi", "-verbatim"}), 0},
    // Targa from every corner it can be stored from, raw and run-length coded, built by hand; the
    // ones ImageMagick writes say top-left, since for a bottom-left origin it stores the rows the
    // wrong way up (as other readers, netpbm's tgatoppm among them, show).
    {"tgaBottomLeft", "x.tga", targaByHand({false, false}, false), 0},
    {"tgaBottomLeftRle", "x.tga", targaByHand({false, false}, true), 0},
    {"tgaTopLeft", "x.tga", targaByHand({true, false}, false), 0},
    {"tgaTopLeftRle", "x.tga", targaByHand({true, false}, true), 0},
    {"tgaBottomRight", "x.tga", targaByHand({false, true}, false), 0},
    {"tgaBottomRightRle", "x.tga", targaByHand({false, true}, true), 0},
    {"tgaTopRight", "x.tga", targaByHand({true, true}, false), 0},
    {"tgaTopRightRle", "x.tga", targaByHand({true, true}, true), 0},
    {"tgaTopLeftByMagick", "x.tga", byMagick({"-orient", "TopLeft"}), 0},
    {"tgaTrueColourRleByMagick", "x.tga", byMagick({"-type", "TrueColor", "-compress", "RLE", "-orient", "TopLeft"}), 0},
    {"tgaUpperCaseName", "X.TGA", targaByHand({false, false}, true), 0},
    {"tgaTopLeftByHand", "x.tga", byHand(tgaTopLeft), 0},
    {"tgaTopLeftRunLengthByHand", "x.tga", byHand(tgaTopLeftRunLength), 0},
    {"tiff", "x.tif", byVips(), 0},
    {"tiffFirstOfTwoPages", "pages.tif", withSecondFrame(), 0},
    {"tiffOldStyleJpeg", "scan.tif", byHand(oldStyleJpegTiff), 25},
    {"webp", "x.webp", byVips(), 25},
    {"webpAnimatedFirstFrame", "moving.webp", withSecondFrame(), 25},
    {"xbm", "x.xbm", byMagick(), 0, scene::bilevel},
    {"xbmByNetpbm", "x.xbm", byNetpbm({"pbmtoxbm"}, ".pbm"), 0, scene::bilevel},
    {"xpm", "x.xpm", byMagick(), 0},
    {"xpmByNetpbm", "x.xpm", byNetpbm({"ppmtoxpm"}), 0},
    {"heic", "x.heic", byVipsEncoder("HEIC"), 25},
    {"avif", "x.avif", byVipsEncoder("AVIF"), 25},
    {"jpegXl", "x.jxl", byVipsEncoder("JPEG XL"), 25},
    // Radiance decodes a zero as half a step of its shared exponent; the sRGB curve lifts that to 13.
    {"radiance", "x.hdr", byVips(), 16},
    {"vipsNative", "x.v", byVips(), 0},
    {"jpegNamedGif", "x.gif", jpegWhateverTheName(), 25},
    {"jpegWithoutExtension", "photo", jpegWhateverTheName(), 25},
};

// A watermark that hides nothing, so every result equals its picture.
fs::path invisibleWatermark(const tempDir& temp) {
    const fs::path file = temp / "invisible.png";
    save(solid(8, 8, {0, 0, 0, 0}), file);
    return file;
}

class pictureFormats : public ::testing::TestWithParam<formatRow> {};

TEST_P(pictureFormats, copyAndResultShowThePictureUpright) {
    const formatRow& row = GetParam();
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out"), scratch = temp.folder("scratch");
    const VImage reference = referencePicture(row.kind, row.width, row.height);
    if (const auto absent = row.write(reference, scratch, base / row.entry)) GTEST_SKIP() << *absent;

    recordingObserver observer;
    ::testing::internal::CaptureStdout();
    imageManager::watermark(base, invisibleWatermark(temp), out, &observer);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    const std::string copyName = row.entry + ".png";
    EXPECT_EQ(namesIn(base), (std::set<std::string>{row.entry, copyName}));
    ASSERT_TRUE(fs::exists(base / copyName));
    expectShowsPicture(load(base / copyName), reference, row.tolerance, "the copy");
    EXPECT_EQ(namesIn(out), std::set<std::string>{copyName});
    ASSERT_TRUE(fs::exists(out / copyName));
    expectShowsPicture(load(out / copyName), reference, row.tolerance, "the watermarked result");
}

INSTANTIATE_TEST_SUITE_P(readable, pictureFormats, ::testing::ValuesIn(formatRows),
                         [](const auto& info) { return info.param.label; });

// --- Orientation tags in PNG files -------------------------------------------------------------------

// `png` with an eXIf chunk holding only an orientation tag, put before its pixel data.
std::string withExifOrientation(const std::string& png, int orientation) {
    std::string exif("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0", 26);
    exif[19] = char(orientation);
    std::string chunk = std::string("\0\0\0", 3) + char(exif.size()) + "eXIf" + exif;
    const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), uInt(chunk.size() - 4)));
    for (const int shift : {24, 16, 8, 0}) chunk += char(crc >> shift & 0xFF);
    const std::size_t idat = png.find("IDAT") - 4;
    return png.substr(0, idat) + chunk + png.substr(idat);
}

// A PNG picture is watermarked as viewers show it, like a JPEG with the same tag, and the result
// needs no tag to show so.
TEST(pngWithExifOrientation, isWatermarkedUpright) {
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out");
    const VImage stored = quadrants(64, 48);
    void* data = nullptr;
    std::size_t size = 0;
    stored.write_to_buffer(".png", &data, &size);
    const std::string png(static_cast<const char*>(data), size);
    g_free(data);
    // 6: the stored rows are the picture turned a quarter to the left.
    writeBytes(base / "turned.png", withExifOrientation(png, 6));
    ASSERT_EQ(load(base / "turned.png").get_int(VIPS_META_ORIENTATION), 6) << "the fixture's tag is read";

    ::testing::internal::CaptureStdout();
    imageManager::watermark(base, invisibleWatermark(temp), out);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    const VImage result = load(out / "turned.png");
    expectShowsPicture(result, stored.rot90(), 0, "the watermarked result");
    EXPECT_TRUE(!result.get_typeof(VIPS_META_ORIENTATION) || result.get_int(VIPS_META_ORIENTATION) == 1);
}

// Every EXIF orientation, the mirrored ones too: the stored rows are the upright quadrants turned
// and mirrored back, so that a viewer applying the tag shows them upright. Their copies (from
// JPEG) and results (from JPEG and PNG) are upright without any tag.
TEST(exifOrientations, allEightGiveUprightCopiesAndResults) {
    const VImage upright = quadrants(64, 48);
    struct row {
        int orientation;
        VImage stored;
    };
    const row rows[] = {
        {1, upright},
        {2, upright.fliphor()},
        {3, upright.rot180()},
        {4, upright.flipver()},
        {5, upright.rot90().fliphor()},  // transposed
        {6, upright.rot270()},
        {7, upright.rot90().flipver()},  // transposed the other way
        {8, upright.rot90()},
    };
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out"), seen = temp.folder("seen");
    for (const row& row : rows) {
        const std::string stem = std::to_string(row.orientation);
        VImage tagged = row.stored.copy();
        tagged.set(VIPS_META_ORIENTATION, row.orientation);
        tagged.jpegsave((base / (stem + ".jpg")).c_str(), VImage::option()->set("Q", 95));
        void* data = nullptr;
        std::size_t size = 0;
        row.stored.write_to_buffer(".png", &data, &size);
        const std::string png(static_cast<const char*>(data), size);
        writeBytes(base / (stem + ".png"), withExifOrientation(png, row.orientation));
        g_free(data);
        // The fixture as ImageMagick shows it.
        ASSERT_TRUE(imageMagickConvert({base / (stem + ".jpg"), "-auto-orient", seen / (stem + ".png")}));
        expectShowsPicture(load(seen / (stem + ".png")), upright, 25, "orientation " + stem + " in ImageMagick");
    }

    ::testing::internal::CaptureStdout();
    imageManager::watermark(base, invisibleWatermark(temp), out);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    for (const row& row : rows) {
        const std::string stem = std::to_string(row.orientation);
        SCOPED_TRACE("orientation " + stem);
        for (const fs::path& file : {base / (stem + ".jpg.png"), out / (stem + ".jpg.png")})
            expectShowsPicture(load(file), upright, 25, file.string());
        const VImage fromPng = load(out / (stem + ".png"));
        expectShowsPicture(fromPng, upright, 0, "the PNG's result");
        EXPECT_TRUE(!fromPng.get_typeof(VIPS_META_ORIENTATION) || fromPng.get_int(VIPS_META_ORIENTATION) == 1);
    }
}

// --- PNM headers with comments ------------------------------------------------------------------------

// A 6 x 4 picture in PNM kind `kind` (1 to 6), built by hand; with `comments`, comment lines
// between every two fields of the header, two in a row after the magic number as GIMP writes.
std::string handMadePnm(int kind, bool comments) {
    const int width = 6, height = 4;
    const bool bitmap = kind == 1 || kind == 4, ascii = kind <= 3;
    const int samples = kind == 3 || kind == 6 ? 3 : 1;
    std::string text = "P" + std::to_string(kind) + "\n" + (comments ? "# made by hand\n#\n" : "") +
                       std::to_string(width) + (comments ? " # width\n# then height\n" : " ") +
                       std::to_string(height) + "\n";
    if (!bitmap) text += std::string(comments ? "# the maximum\n" : "") + "255\n";
    for (int y = 0; y < height; ++y) {
        int packed = 0;
        for (int x = 0; x < width; ++x) {
            if (bitmap) {
                const int black = (x + y) % 3 == 0;
                if (ascii) text += std::to_string(black) + " ";
                packed |= black << (7 - x);
                continue;
            }
            for (int band = 0; band < samples; ++band) {
                const int value = (x * 40 + y * 30 + band * 70) % 256;
                if (ascii)
                    text += std::to_string(value) + " ";
                else
                    text += char(value);
            }
        }
        if (bitmap && !ascii) text += char(packed);
        if (ascii) text += "\n";
    }
    return text;
}

TEST(pnmComments, inEveryKindCopyExactlyLikeTheirTwinsWithout) {
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out");
    for (int kind = 1; kind <= 6; ++kind)
        for (const bool comments : {false, true})
            writeBytes(base / ("p" + std::to_string(kind) + (comments ? "-comments" : "") + ".pnm"),
                       handMadePnm(kind, comments));

    ::testing::internal::CaptureStdout();
    imageManager::watermark(base, invisibleWatermark(temp), out);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    for (int kind = 1; kind <= 6; ++kind) {
        SCOPED_TRACE("P" + std::to_string(kind));
        const std::string stem = "p" + std::to_string(kind);
        const VImage plain = load(base / (stem + ".pnm.png")), commented = load(base / (stem + "-comments.pnm.png"));
        ASSERT_EQ(commented.width(), 6);
        ASSERT_EQ(commented.height(), 4);
        ASSERT_EQ(commented.bands(), plain.bands());
        EXPECT_EQ((commented.cast(VIPS_FORMAT_FLOAT) - plain.cast(VIPS_FORMAT_FLOAT)).abs().max(), 0.0);
        // And both are the picture that was written: (1, 1) black in a bitmap, 70 in the others.
        EXPECT_EQ(pixelAt(plain, 1, 1)[0], kind == 1 || kind == 4 ? 255.0 : 70.0);
        EXPECT_EQ(pixelAt(plain, 2, 1)[0], kind == 1 || kind == 4 ? 0.0 : 110.0);
    }
}

// --- TIFF samples wider than 16 bits -----------------------------------------------------------------

// A one-row grey TIFF, built by hand: uncompressed, little-endian, `bits` per sample of
// SampleFormat `sampleFormat` (1 unsigned, 2 signed, 3 float), the samples' bytes as given.
std::string greyTiff(int width, int bits, int sampleFormat, const std::string& samples) {
    std::string bytes = "II*";
    bytes += '\0';
    const auto put16 = [&](unsigned value) { bytes += char(value & 0xFF), bytes += char(value >> 8 & 0xFF); };
    const auto put32 = [&](std::uint32_t value) { put16(value & 0xFFFF), put16(value >> 16); };
    put32(8);
    struct entry {
        unsigned tag, type;
        std::uint32_t value;
    };
    const std::uint32_t dataAt = 8 + 2 + 10 * 12 + 4;
    const std::vector<entry> entries{
        {256, 3, std::uint32_t(width)}, {257, 3, 1}, {258, 3, std::uint32_t(bits)}, {259, 3, 1}, {262, 3, 1},
        {273, 4, dataAt}, {277, 3, 1}, {278, 3, 1}, {279, 4, std::uint32_t(samples.size())},
        {339, 3, std::uint32_t(sampleFormat)}};
    put16(unsigned(entries.size()));
    for (const entry& field : entries) {
        put16(field.tag), put16(field.type), put32(1);
        if (field.type == 3) put16(field.value), put16(0);
        else put32(field.value);
    }
    put32(0);
    return bytes + samples;
}

template <typename sample>
std::string sampleBytes(const std::vector<sample>& values) {
    std::string bytes(values.size() * sizeof(sample), '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());  // this machine is little-endian, as the file
    return bytes;
}

struct wideTiffRow {
    std::string label;
    int bits, sampleFormat;
    std::string samples;
    std::vector<double> expected;  // 16-bit grey: round(value * 65535 / full scale), clipped
};

void PrintTo(const wideTiffRow& row, std::ostream* out) { *out << row.label; }

const std::vector<wideTiffRow> wideTiffRows{
    {"unsigned32", 32, 1, sampleBytes<std::uint32_t>({0, 80u << 24, 1u << 31, 0xFFFFFFFFu}), {0, 20480, 32768, 65535}},
    {"signed32", 32, 2, sampleBytes<std::int32_t>({-5, 0, 1 << 30, 0x7FFFFFFF}), {0, 0, 32768, 65535}},
    {"float32", 32, 3, sampleBytes<float>({-0.5f, 0.25f, 0.5f, 1.5f}), {0, 16384, 32768, 65535}},
};

class wideTiffSamples : public ::testing::TestWithParam<wideTiffRow> {};

TEST_P(wideTiffSamples, areScaledToSixteenBits) {
    const wideTiffRow& row = GetParam();
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out");
    writeBytes(base / "wide.tif", greyTiff(4, row.bits, row.sampleFormat, row.samples));

    ::testing::internal::CaptureStdout();
    imageManager::watermark(base, invisibleWatermark(temp), out);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    for (const fs::path& written : {base / "wide.tif.png", out / "wide.tif.png"}) {
        const VImage image = load(written);
        ASSERT_EQ(image.format(), VIPS_FORMAT_USHORT) << written;
        ASSERT_EQ(image.bands(), 1) << written;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(image, x, 0)[0], row.expected[std::size_t(x)]) << written << " x " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(tiff, wideTiffSamples, ::testing::ValuesIn(wideTiffRows),
                         [](const auto& info) { return info.param.label; });

// 64-bit floats with the floating-point predictor (TIFF Technical Note 3) and deflate: each row's
// samples split into byte planes, most significant first, then each byte less the one before.
std::string floatPredictedTiff(const std::vector<double>& values) {
    const std::size_t count = values.size(), width = sizeof(double);
    std::string planes(count * width, '\0');
    for (std::size_t sample = 0; sample < count; ++sample) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &values[sample], width);
        for (std::size_t byte = 0; byte < width; ++byte) planes[byte * count + sample] = char(bits >> (8 * (width - 1 - byte)));
    }
    for (std::size_t i = planes.size() - 1; i >= 1; --i) planes[i] = char(planes[i] - planes[i - 1]);
    uLongf packedSize = compressBound(uLong(planes.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(planes.data()), uLong(planes.size()));
    packed.resize(packedSize);
    std::string tiff = greyTiff(int(count), 64, 3, packed);
    // Compression 8 (deflate) and Predictor 3 in place of "none" and the tag after SampleFormat.
    tiff[8 + 2 + 3 * 12 + 8] = 8;
    return tiff;
}

TEST(floatPredictedTiff, isReadThroughTheFallback) {
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out");
    std::string tiff = floatPredictedTiff({0.0, 1.0 / 3.0, 0.75, 2.0});
    // One more directory entry: Predictor (317) = 3, kept in tag order before SampleFormat (339).
    const std::size_t directory = 8, entries = 10, sampleFormatAt = directory + 2 + 9 * 12;
    tiff.insert(sampleFormatAt, std::string("\x3d\x01\x03\0\x01\0\0\0\x03\0\0\0", 12));
    tiff[directory] = char(entries + 1);
    // The strip moved by those 12 bytes.
    const std::size_t stripOffsetValue = directory + 2 + 5 * 12 + 8;
    tiff[stripOffsetValue] = char(static_cast<unsigned char>(tiff[stripOffsetValue]) + 12);
    writeBytes(base / "floats.tif", tiff);

    ::testing::internal::CaptureStdout();
    imageManager::watermark(base, invisibleWatermark(temp), out);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    const VImage copy = load(base / "floats.tif.png");
    ASSERT_EQ(copy.format(), VIPS_FORMAT_USHORT);
    const std::vector<double> expected{0, 21845, 49151, 65535};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(copy, x, 0)[0], expected[std::size_t(x)]) << "x " << x;
}

// The skip reason of each entry, by name.
struct reasonRecorder : batchObserver {
    std::map<std::string, std::string> reasons;
    void entrySkipped(const fs::path& name, const std::string& reason) override { reasons[name] = reason; }
};

// A 12-bit JPEG is valid, only no decoder here reads it: the message says that, not "damaged".
TEST(twelveBitJpeg, isNamedUnsupported) {
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out");
    void* data = nullptr;
    std::size_t size = 0;
    quadrants(64, 48).write_to_buffer(".jpg", &data, &size);
    std::string jpeg(static_cast<const char*>(data), size);
    g_free(data);
    const std::size_t frame = jpeg.find("\xff\xc0");
    ASSERT_NE(frame, std::string::npos);
    jpeg[frame + 1] = '\xc1';  // extended sequential,
    jpeg[frame + 4] = 12;       // 12 bits per sample
    writeBytes(base / "deep.jpg", jpeg);
    // The same stream as the one strip of a JPEG TIFF (compression 7) of 12-bit samples.
    std::string tiff = greyTiff(64, 12, 1, jpeg);
    tiff[8 + 2 + 3 * 12 + 8] = 7;
    writeBytes(base / "deep.tif", tiff);

    reasonRecorder observer;
    ::testing::internal::CaptureStdout();
    imageManager::watermark(base, invisibleWatermark(temp), out, &observer);
    ::testing::internal::GetCapturedStdout();
    for (const std::string name : {"deep.jpg", "deep.tif"})
        EXPECT_EQ(observer.reasons[name], "cannot read " + (base / name).native() + ": unsupported: 12-bit JPEG");
}

// A decoder warns about every strip alike and libvips stacks the lines: a message carries each once.
TEST(decoderMessages, carryEachLineOnce) {
    struct row {
        const char* log;
        const char* message;
    };
    const std::vector<row> rows{
        {"tiff2vips: bad strip\ntiff2vips: bad strip\ntiff2vips: bad strip\nVipsForeignLoad: load failed\n",
         "tiff2vips: bad strip; VipsForeignLoad: load failed"},
        {"a\nb\na\nb\n", "a; b"},
        {"one line\n", "one line"},
    };
    for (const row& case_ : rows) EXPECT_EQ(oneLine(case_.log), case_.message) << case_.log;
}

// --- A second opinion on what ImageMagick writes ------------------------------------------------

// ImageMagick both writes these fixtures and reads them in the batch, so a fault shared by its
// writer and its reader (as Targa's row order was) would pass unseen. netpbm's converters read the
// same files independently; the copy must hold exactly the pixels they decode.
struct secondOpinionRow {
    std::string label;
    std::string entry;
    std::vector<std::string> magickOptions;
    std::string netpbmReader;
    // xpmtoppm knows only the older "static char" declaration, which means the same.
    bool oldXpmDeclaration = false;
};

void PrintTo(const secondOpinionRow& row, std::ostream* out) { *out << row.label; }

const std::vector<secondOpinionRow> secondOpinionRows{
    {"bmp", "x.bmp", {}, "bmptoppm"},
    {"bmpPalette", "x.bmp", {"-type", "Palette"}, "bmptoppm"},
    {"sgi", "x.sgi", {}, "sgitopnm"},
    {"sgiVerbatim", "x.sgi", {"-compress", "None"}, "sgitopnm"},
    {"pcx", "x.pcx", {}, "pcxtoppm"},
    {"xpm", "x.xpm", {}, "xpmtoppm", true},
    // ImageMagick stores this one's rows top first under a bottom-left origin: the header decides.
    {"tgaBottomLeft", "x.tga", {}, "tgatoppm"},
    {"tgaTopLeft", "x.tga", {"-orient", "TopLeft"}, "tgatoppm"},
    {"tgaTopLeftRle", "x.tga", {"-orient", "TopLeft", "-compress", "RLE"}, "tgatoppm"},
};

class secondOpinion : public ::testing::TestWithParam<secondOpinionRow> {};

TEST_P(secondOpinion, copyHoldsWhatNetpbmReads) {
    const secondOpinionRow& row = GetParam();
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out"), scratch = temp.folder("scratch");
    byMagick(row.magickOptions)(quadrants(64, 48), scratch, base / row.entry);
    fs::path netpbmInput = base / row.entry;
    if (row.oldXpmDeclaration) {
        std::string text = readBytes(netpbmInput);
        if (const std::size_t at = text.find("static const char"); at != std::string::npos) text.erase(at + 7, 6);
        netpbmInput = scratch / "old.xpm";
        writeBytes(netpbmInput, text);
    }
    const commandResult decoded = runCommand({row.netpbmReader, netpbmInput.native()});
    if (decoded.exitCode != 0) GTEST_SKIP() << row.netpbmReader << " (netpbm) is not usable here: " << decoded.err;
    writeBytes(scratch / "netpbm.ppm", decoded.out);

    ::testing::internal::CaptureStdout();
    imageManager::watermark(base, invisibleWatermark(temp), out);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    const VImage copy = load(base / (row.entry + ".png"));
    const VImage reference = load(scratch / "netpbm.ppm");
    ASSERT_EQ(copy.width(), reference.width());
    ASSERT_EQ(copy.height(), reference.height());
    const VImage colours = copy.bands() == 4 ? copy.extract_band(0, VImage::option()->set("n", 3)) : copy;
    EXPECT_EQ((colours.cast(VIPS_FORMAT_INT) - reference.cast(VIPS_FORMAT_INT)).abs().max(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(byImageMagick, secondOpinion, ::testing::ValuesIn(secondOpinionRows),
                         [](const auto& info) { return info.param.label; });

// --- What is not a picture -------------------------------------------------------------------------

// Writes the entry into `base` (a file or a folder).
using entryMaker = std::function<void(const fs::path& entry, const fs::path& scratch)>;

entryMaker withBytes(std::string bytes) {
    return [bytes](const fs::path& entry, const fs::path&) { writeBytes(entry, bytes); };
}

entryMaker byVipsSaver() {
    return [](const fs::path& entry, const fs::path&) { save(quadrants(8, 6).extract_band(0), entry); };
}

entryMaker aFolder() {
    return [](const fs::path& entry, const fs::path&) { fs::create_directory(entry); };
}

struct notPictureRow {
    std::string label;
    std::string entry;
    entryMaker make;
};

void PrintTo(const notPictureRow& row, std::ostream* out) { *out << row.label; }

const std::vector<notPictureRow> notPictureRows{
    {"pdf", "x.pdf", withBytes(std::string(minimalPdf))},
    {"svg", "x.svg", withBytes(std::string(smallSvg))},
    {"svgWithoutDeclaration", "drawing", withBytes(std::string(smallSvg.substr(smallSvg.find("<svg"))))},
    {"csv", "x.csv", byVipsSaver()},
    {"matrix", "x.mat", byVipsSaver()},
    {"textNamedJpeg", "x.jpg", withBytes("Not a picture at all, just some words.\n")},
    {"emptyFile", "x.jpg", withBytes("")},
    // Damaged and cut-short pictures of every format are in the bad-input table.
    {"subFolder", "folder.jpg", aFolder()},
};

class notPictures : public ::testing::TestWithParam<notPictureRow> {};

TEST_P(notPictures, giveOneSkipLineAndNoCopy) {
    const notPictureRow& row = GetParam();
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out"), scratch = temp.folder("scratch");
    row.make(base / row.entry, scratch);

    recordingObserver observer;
    ::testing::internal::CaptureStdout();
    imageManager::watermark(base, invisibleWatermark(temp), out, &observer);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "This is not an image, but a folder, ignore this.\n");

    EXPECT_EQ(namesIn(base), std::set<std::string>{row.entry});
    EXPECT_TRUE(namesIn(out).empty());
    EXPECT_EQ(observer.skipped, std::vector<std::string>{row.entry});
}

INSTANTIATE_TEST_SUITE_P(skipped, notPictures, ::testing::ValuesIn(notPictureRows),
                         [](const auto& info) { return info.param.label; });

// A read error in the last rows can reach only some of libvips's threads, which then paste black
// rows and report success; a few runs make that race show.
TEST(truncatedNearTheEnd, neverGivesACopyWithBlackRows) {
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out"), scratch = temp.folder("scratch");
    const fs::path watermark = invisibleWatermark(temp);
    const std::string whole = encoded(noisePicture(256, 256, 3), ".jpg");
    for (const std::size_t missing : {2, 10, 400}) {
        writeBytes(base / "x.jpg", whole.substr(0, whole.size() - missing));
        for (int run = 0; run < 10; ++run) {
            ::testing::internal::CaptureStdout();
            imageManager::watermark(base, watermark, out);
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), "This is not an image, but a folder, ignore this.\n")
                << missing << " bytes missing, run " << run;
            ASSERT_EQ(namesIn(base), std::set<std::string>{"x.jpg"}) << missing << " bytes missing, run " << run;
        }
    }
}

// --- Deciding from the first bytes ------------------------------------------------------------------

// Bytes this process has read so far, threads included, from the kernel's own count.
std::optional<std::uint64_t> bytesReadSoFar() {
    const std::string io = readBytes("/proc/self/io");
    const std::size_t at = io.find("rchar: ");
    if (at == std::string::npos) return std::nullopt;
    return std::stoull(io.substr(at + 7));
}

// A file of zeros (a preallocated download, a disk image) holds no picture's signature; that
// shows in its first bytes, so the rest of the file is never read.
TEST(largeFileOfZeros, isRefusedFromItsFirstBytes) {
    tempDir temp;
    const fs::path zeros = temp / "zeros.bin";
    writeBytes(zeros, "");
    fs::resize_file(zeros, std::uintmax_t{256} << 20);  // sparse: no disk space taken
    const auto before = bytesReadSoFar();
    if (!before) GTEST_SKIP() << "no /proc/self/io here";
    try {
        (void)openPicture(zeros);
        ADD_FAILURE() << "a file of zeros opened as a picture";
    } catch (const pelmoraError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot read " + zeros.native() + ": not a picture");
    }
    EXPECT_LT(*bytesReadSoFar() - *before, std::uint64_t{1} << 20) << "bytes read of a 256 MB file";
}

// --- Pixel formats that need care ------------------------------------------------------------------

struct pixelRow {
    std::string label;
    std::string entry;
    std::function<void(const fs::path& file, const fs::path& scratch)> write;
    std::function<void(const VImage& copy)> check;
};

void PrintTo(const pixelRow& row, std::ostream* out) { *out << row.label; }

// Red | green over blue | transparent.
VImage quadrantsWithHole(int width, int height) {
    const VImage alpha = solid(width, height / 2, {255}).join(
        solid(width / 2, height - height / 2, {255}).join(solid(width - width / 2, height - height / 2, {0}), VIPS_DIRECTION_HORIZONTAL),
        VIPS_DIRECTION_VERTICAL);
    return quadrants(width, height).bandjoin(alpha);
}

void expectAlphaHole(const VImage& copy) {
    ASSERT_EQ(copy.bands(), 4);
    EXPECT_EQ(pixelAt(copy, 48, 36)[3], 0);
    EXPECT_EQ(pixelAt(copy, 16, 12), (std::vector<double>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(copy, 48, 12), (std::vector<double>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(copy, 16, 36), (std::vector<double>{0, 0, 255, 255}));
}

// Each quadrant's own channel leads clearly; a press profile cannot reach pure sRGB primaries.
void expectRoughQuadrants(const VImage& copy) {
    ASSERT_TRUE(copy.interpretation() == VIPS_INTERPRETATION_sRGB || copy.interpretation() == VIPS_INTERPRETATION_RGB16);
    ASSERT_GE(copy.bands(), 3);
    const auto centres = quadrantCentres(64, 48);
    for (int primary = 0; primary < 3; ++primary) {
        const auto rgb = rgbAt(copy, centres[std::size_t(primary)].x, centres[std::size_t(primary)].y);
        for (int other = 0; other < 3; ++other)
            if (other != primary) {
                EXPECT_GT(rgb[primary], rgb[other] + 60) << "quadrant " << primary;
            }
    }
    for (const double value : rgbAt(copy, centres[3].x, centres[3].y)) EXPECT_GT(value, 230);
}

// The quadrants at 16 bits: 255 and 65535, so a trip through 8 bits would show.
VImage deepQuadrants() {
    return (quadrants(64, 48) * 256 + 255)
        .cast(VIPS_FORMAT_USHORT)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
}

void expectDeepQuadrants(const VImage& copy) {
    ASSERT_EQ(copy.format(), VIPS_FORMAT_USHORT);
    ASSERT_EQ(copy.bands(), 3);
    EXPECT_EQ(pixelAt(copy, 16, 12), (std::vector<double>{65535, 255, 255}));
    EXPECT_EQ(pixelAt(copy, 48, 12), (std::vector<double>{255, 65535, 255}));
    EXPECT_EQ(pixelAt(copy, 16, 36), (std::vector<double>{255, 255, 65535}));
    EXPECT_EQ(pixelAt(copy, 48, 36), (std::vector<double>{65535, 65535, 65535}));
}

// Writes `picture` through ImageMagick, with `options` before the output name.
std::function<void(const fs::path&, const fs::path&)> byMagickFrom(VImage picture, std::vector<std::string> options = {}) {
    return [picture, options](const fs::path& file, const fs::path&) {
        writeBytes(file, viaImageMagick(picture, file.extension().native().substr(1), options));
    };
}

// The quadrants stored with orientation 6: viewers show them turned a quarter clockwise.
void storedTurned(const fs::path& file, const fs::path&) {
    VImage picture = quadrants(64, 48).copy();
    picture.set(VIPS_META_ORIENTATION, 6);
    save(picture, file);
    ASSERT_EQ(VImage::new_from_file(file.c_str()).get_int(VIPS_META_ORIENTATION), 6);
}

void expectTurnedQuarterClockwise(const VImage& copy) {
    ASSERT_EQ(copy.width(), 48);
    ASSERT_EQ(copy.height(), 64);
    EXPECT_FALSE(copy.get_typeof(VIPS_META_ORIENTATION) && copy.get_int(VIPS_META_ORIENTATION) != 1);
    const std::vector<std::pair<point, std::array<double, 3>>> expected{
        {{35, 16}, {255, 0, 0}}, {{35, 48}, {0, 255, 0}}, {{11, 16}, {0, 0, 255}}, {{11, 48}, {255, 255, 255}}};
    for (const auto& [at, colour] : expected) {
        const auto rgb = rgbAt(copy, at.x, at.y);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(rgb[channel], colour[channel], 25) << "at (" << at.x << ", " << at.y << ")";
    }
}

const std::vector<pixelRow> pixelRows{
    {"sixteenBitTiffStaysSixteenBit", "deep.tif",
     [](const fs::path& file, const fs::path&) { save(deepQuadrants(), file); }, expectDeepQuadrants},
    {"greyJpegStaysGrey", "grey.jpg",
     [](const fs::path& file, const fs::path&) { save(referencePicture(scene::grey, 64, 48), file); },
     [](const VImage& copy) {
         EXPECT_EQ(copy.bands(), 1);
         expectShowsPicture(copy, referencePicture(scene::grey, 64, 48), 25, "the copy");
     }},
    {"cmykJpegBecomesSrgb", "press.jpg",
     [](const fs::path& file, const fs::path& scratch) {
         save(quadrants(64, 48), scratch / "source.png");
         ASSERT_TRUE(imageMagickConvert({scratch / "source.png", "-colorspace", "CMYK", file}));
         ASSERT_EQ(VImage::new_from_file(file.c_str()).interpretation(), VIPS_INTERPRETATION_CMYK);
     },
     expectRoughQuadrants},
    {"cmykPsdBecomesSrgb", "press.psd", byMagickFrom(quadrants(64, 48), {"-colorspace", "CMYK"}), expectRoughQuadrants},
    {"cmykPsdRunLengthCodedBecomesSrgb", "press.psd", byMagickFrom(quadrants(64, 48), {"-colorspace", "CMYK", "-compress", "RLE"}),
     expectRoughQuadrants},
    {"cmykPsdWithAlphaKeepsIt", "press.psd",
     byMagickFrom(quadrants(64, 48), {"-colorspace", "CMYK", "-alpha", "on", "-channel", "A", "-evaluate", "set", "50%",
                                      "+channel", "-depth", "8"}),
     [](const VImage& copy) {
         expectRoughQuadrants(copy);
         ASSERT_EQ(copy.bands(), 4);
         EXPECT_NEAR(pixelAt(copy, 16, 12)[3], 128, 1);
     }},
    {"sixteenBitCmykStaysSixteenBit", "press.psd", byMagickFrom(quadrants(64, 48), {"-colorspace", "CMYK", "-depth", "16"}),
     [](const VImage& copy) {
         EXPECT_EQ(copy.format(), VIPS_FORMAT_USHORT);
         expectRoughQuadrants(copy);
     }},
    {"sixteenBitCmykTiffStaysSixteenBit", "press.tif", byMagickFrom(quadrants(64, 48), {"-colorspace", "CMYK", "-depth", "16"}),
     [](const VImage& copy) {
         EXPECT_EQ(copy.format(), VIPS_FORMAT_USHORT);
         expectRoughQuadrants(copy);
     }},
    {"exifTurnedJpegIsUpright", "phone.jpg", storedTurned, expectTurnedQuarterClockwise},
    {"tiffOrientationTagIsApplied", "scan.tif", storedTurned, expectTurnedQuarterClockwise},
    {"webpExifOrientationIsApplied", "phone.webp", storedTurned, expectTurnedQuarterClockwise},
    {"bmpWithAlphaKeepsIt", "hole.bmp", byMagickFrom(quadrantsWithHole(64, 48)), expectAlphaHole},
    {"tgaWithAlphaKeepsIt", "hole.tga", byMagickFrom(quadrantsWithHole(64, 48), {"-orient", "TopLeft"}), expectAlphaHole},
    {"psdWithAlphaKeepsIt", "hole.psd", byMagickFrom(quadrantsWithHole(64, 48)), expectAlphaHole},
    {"tiffWithAlphaKeepsIt", "hole.tif", [](const fs::path& file, const fs::path&) { save(quadrantsWithHole(64, 48), file); },
     expectAlphaHole},
    {"webpLosslessWithAlphaKeepsIt", "hole.webp",
     [](const fs::path& file, const fs::path&) {
         quadrantsWithHole(64, 48).webpsave(file.c_str(), VImage::option()->set("lossless", true));
     },
     expectAlphaHole},
    {"greyWithAlphaTiffKeepsBoth", "grey.tif",
     [](const fs::path& file, const fs::path&) { save(solid(64, 48, {90, 128}), file); },
     [](const VImage& copy) { EXPECT_EQ(pixelAt(copy, 10, 10), (std::vector<double>{90, 128})); }},
    {"sixteenBitPpmStaysSixteenBit", "deep.ppm",
     [](const fs::path& file, const fs::path&) { save(deepQuadrants(), file); }, expectDeepQuadrants},
    {"sixteenBitPngNamedOtherwiseStaysSixteenBit", "deep.PNG",
     [](const fs::path& file, const fs::path&) { save(deepQuadrants(), file); }, expectDeepQuadrants},
    {"sixteenBitPsdStaysSixteenBit", "deep.psd", byMagickFrom(deepQuadrants(), {"-depth", "16"}), expectDeepQuadrants},
    {"palettePngWithTransparencyGetsAlpha", "indexed.PNG",
     [](const fs::path& file, const fs::path&) {
         quadrantsWithHole(64, 48).pngsave(file.c_str(), VImage::option()->set("palette", true));
         ASSERT_EQ(VImage::new_from_file(file.c_str()).get_int("palette-bit-depth"), 8);
     },
     expectAlphaHole},
    {"gifWithTransparencyGetsAlpha", "hole.gif",
     [](const fs::path& file, const fs::path&) { save(quadrantsWithHole(64, 48), file); }, expectAlphaHole},
};

class pixelFormats : public ::testing::TestWithParam<pixelRow> {};

TEST_P(pixelFormats, copyKeepsWhatPngCanHold) {
    const pixelRow& row = GetParam();
    tempDir temp;
    const fs::path base = temp.folder("base"), out = temp.folder("out"), scratch = temp.folder("scratch");
    row.write(base / row.entry, scratch);
    if (HasFatalFailure()) return;

    ::testing::internal::CaptureStdout();
    imageManager::watermark(base, invisibleWatermark(temp), out);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    const fs::path copy = base / (row.entry + ".png");
    ASSERT_TRUE(fs::exists(copy));
    row.check(load(copy));
    // The watermark hides nothing: the result holds the copy's pixels, in the copy's format.
    const VImage result = load(out / (row.entry + ".png")), copied = load(copy);
    EXPECT_EQ(result.bands(), copied.bands());
    EXPECT_EQ(result.format(), copied.format());
    EXPECT_EQ(result.interpretation(), copied.interpretation());
    ASSERT_EQ(result.width(), copied.width());
    ASSERT_EQ(result.height(), copied.height());
    const VImage difference = (result.cast(VIPS_FORMAT_FLOAT) - copied.cast(VIPS_FORMAT_FLOAT)).abs();
    if (copied.bands() == 2 || copied.bands() == 4) {
        // The colour under a clear pixel is free; its alpha is not.
        const int alpha = copied.bands() - 1;
        const VImage seen = (copied[alpha] > 0) / 255;
        EXPECT_EQ((difference.extract_band(0, VImage::option()->set("n", alpha)) * seen).max(), 0.0);
        EXPECT_EQ(difference[alpha].max(), 0.0);
    } else {
        EXPECT_EQ(difference.max(), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(careful, pixelFormats, ::testing::ValuesIn(pixelRows),
                         [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace pelmora
