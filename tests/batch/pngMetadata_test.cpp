// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// What a copy or result says about its picture beyond the pixels: a resolution only where the
// source has one, and a PNG source's own gAMA, cHRM and sRGB chunks. Sources are built by hand or
// by another program; results are read by hand and by libpng, not by the library that wrote them.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <optional>

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using vips::VImage;

// Most significant byte first, the order PNG uses for its integers, whatever the machine's own
// order. Each cast keeps only the low eight bits of the shifted value: 3780 is 0x0EC4, so the
// result is the bytes 00 00 0E C4. The string is four bytes long even when some are zero, because
// it is built from a list of characters and not from a C string.
std::string bigEndian(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// Lays out a chunk as PNG wants it: length, type, data, CRC. The length counts the data alone,
// while the CRC covers type and data but not the length, which is why those two are joined first.
// A gAMA chunk with 4 bytes of data therefore takes 16 bytes. The data is not checked against its
// type, so a test can build a malformed chunk whose CRC still matches.
std::string chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return bigEndian(std::uint32_t(data.size())) + body + bigEndian(crc);
}

// Nine bytes: pixels per unit across, then down, then the unit. Unit 1 is the metre; unit 0 leaves
// it unknown.
std::string physData(std::uint32_t perUnitX, std::uint32_t perUnitY, char unit) {
    return bigEndian(perUnitX) + bigEndian(perUnitY) + unit;
}

// The eight values stand in the order the chunk has them: white point, red, green, blue, each as x
// then y and multiplied by 100000, so 0.3127 is given as 31270. The result is 32 bytes.
std::string chrmData(const std::array<std::uint32_t, 8>& values) {
    std::string data;
    for (const std::uint32_t value : values) data += bigEndian(value);
    return data;
}

const std::string srgbChromaticities = chrmData({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});
// Differs from the sRGB set in each of its eight values, so a result that was given sRGB's
// chromaticities instead of the source's own cannot pass the comparison.
const std::string otherChromaticities = chrmData({34567, 35850, 73470, 26530, 15900, 84040, 3660, 100});

// The depth must be a multiple of 8 here: the rows are built from whole bytes, and no samples are
// packed together.
struct pngShape {
    int colourType;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int bitDepth;
};

// A 6 x 4 PNG with `chunks` between IHDR and the pixels, rows of a ramp with filter 0.
std::string handMadePng(pngShape shape, const std::vector<std::pair<std::string, std::string>>& chunks) {
    // Six by four pixels are enough, since the tests that use these files look at chunks and at
    // whether the picture decodes, not at pixel values.
    constexpr int width = 6, height = 4;
    const int channels = shape.colourType == 0 || shape.colourType == 3 ? 1 : shape.colourType == 4 ? 2
                         : shape.colourType == 2                       ? 3
                                                                       : 4;
    // IHDR is 13 bytes: eight for the size, then depth, colour type, and the compression, filter
    // and interlace methods, all zero.
    std::string header = bigEndian(width) + bigEndian(height);
    header += {char(shape.bitDepth), char(shape.colourType), 0, 0, 0};
    std::string rows;
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter byte; 0 means the bytes that follow are stored as they
        // are.
        rows += '\0';
        // Counts bytes, not pixels: RGB at 8 bits gives 6 * 3 * 8 / 8 = 18 a row, at 16 bits 36.
        // In the wider rows the ramp passes 255 and wraps, which does no harm. Palette rows
        // alternate between 0 and 1 because the palette below has just two entries, and a higher
        // index would point outside it.
        for (int i = 0; i < width * channels * shape.bitDepth / 8; ++i)
            rows += char(shape.colourType == 3 ? (i + y) % 2 : 40 + 10 * i + y);
    }
    // compressBound gives the worst case for the buffer; compress then replaces packedSize with
    // the length really used, and the string is cut to that so no padding ends up in IDAT.
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    packed.resize(packedSize);
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
    // The caller's chunks go in before PLTE as well as IDAT, because PNG requires gAMA, cHRM and
    // sRGB to precede both. Their order is the caller's.
    for (const auto& [type, data] : chunks) png += chunk(type, data);
    if (shape.colourType == 3) png += chunk("PLTE", std::string("\x10\x80\xf0\xf0\x80\x10", 6));
    return png + chunk("IDAT", packed) + chunk("IEND", "");
}

// The ancillary chunks before the pixels, by type, read by hand.
std::map<std::string, std::string> chunksOf(const fs::path& file) {
    const std::string bytes = readBytes(file);
    std::map<std::string, std::string> chunks;
    // Starts after the 8-byte signature. The 12 bytes are a chunk's length, type and CRC: IHDR at
    // 8 holds 13 bytes of data, so the next chunk is at 8 + 12 + 13 = 33. The condition keeps the
    // reads of length and type inside the file, and a file too short for one chunk gives an empty
    // map.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        // The cast to uint8_t comes first because char may be signed: a byte of 0x80 or more would
        // otherwise widen to a huge number and spoil the length.
        const auto length = std::size_t(std::uint8_t(bytes[at])) << 24 | std::size_t(std::uint8_t(bytes[at + 1])) << 16 |
                            std::size_t(std::uint8_t(bytes[at + 2])) << 8 | std::size_t(std::uint8_t(bytes[at + 3]));
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IDAT") break;
        // IHDR lands in the map too, and a repeated type keeps its last data. The CRC is skipped,
        // not checked; readWithLibpng covers whether the file really decodes.
        chunks[type] = bytes.substr(at + 8, length);
        at += 12 + length;
    }
    return chunks;
}

// libpng's reading of the whole file: its pHYs and gAMA, and that it decodes without complaint.
struct libpngView {
    // Stays false if the file cannot be opened or libpng gives up on it.
    bool decoded = false;
    std::optional<std::array<std::uint32_t, 3>> phys;
    std::optional<std::uint32_t> gamma;
};

libpngView readWithLibpng(const fs::path& file) {
    libpngView view;
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return view;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value, so the block is left at
    // once and control falls through to the cleanup below. decoded is set last, after the pixels
    // have been read, so damage anywhere on the way leaves it false.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, in);
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_uint_32 x = 0, y = 0;
        int unit = 0;
        // The getters return 0 when there is nothing to report, which leaves the optional empty
        // and so distinct from a value of zero.
        if (png_get_pHYs(png, info, &x, &y, &unit) != 0) view.phys = {{x, y, std::uint32_t(unit)}};
        png_fixed_point gamma = 0;
        if (png_get_gAMA_fixed(png, info, &gamma) != 0) view.gamma = std::uint32_t(gamma);
        view.decoded = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return view;
}

// The members are initialised in the order written, so scratch must stay first: the others are
// paths inside it. The watermark lies beside base, not in it, so it is not among the pictures to
// be marked.
struct folders {
    tempDir scratch;
    fs::path base = scratch.folder("base");
    fs::path out = scratch.folder("out");
    fs::path mark = scratch / "mark.png";

    folders() { save(solid(8, 8, {255, 0, 0, 128}), mark); }

    // Runs one pass over everything in base and expects it to print nothing. Sources must be
    // written before the call.
    void run() const {
        ::testing::internal::CaptureStdout();
        imageManager::watermark(base, mark, out);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }
};

// Made by ImageMagick's convert, with its options before the output name.
void convertTo(const fs::path& file, const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"-size", "12x8", "gradient:red-blue"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(file.native());
    // A failed assertion leaves only this function; the calling test records the failure and goes
    // on.
    ASSERT_TRUE(imageMagickConvert(arguments)) << file;
}

// --- Resolution ------------------------------------------------------------------------------------------

TEST(resolution, isWrittenOnlyWhereTheSourceHasOne) {
    const std::string noPhys;  // no pHYs expected
    // libvips counts resolution in pixels per millimetre: 300 / 25.4 is 11.811, which in a pHYs
    // chunk becomes 11811 per metre.
    const double dpi300 = 300 / 25.4;
    struct row {
        const char* name;  // the source; its copy and the result are checked
        std::function<void(const fs::path&)> make;
        std::string phys;  // the pHYs data expected, or empty for none
    };
    const row rows[] = {
        {"none.tiff", [](const fs::path& f) { convertTo(f, {}); }, noPhys},
        {"dpi300.tiff",
         [&](const fs::path& f) {
             solid(12, 8, {1, 2, 3}).tiffsave(f.c_str(), VImage::option()->set("xres", dpi300)->set("yres", dpi300));
         },
         physData(11811, 11811, 1)},
        {"none.gif", [](const fs::path& f) { convertTo(f, {}); }, noPhys},
        // Not libvips: its WebP writer always adds EXIF with a resolution.
        {"none.webp", [](const fs::path& f) { convertTo(f, {}); }, noPhys},
        {"none.jpg", [](const fs::path& f) { convertTo(f, {}); }, noPhys},  // JFIF without units
        {"dpi300.jpg",
         [&](const fs::path& f) {
             // The resolution is set on the image itself, from which the JPEG writer takes it; the
             // TIFF writer above accepts it as an option.
             solid(12, 8, {1, 2, 3}).copy(VImage::option()->set("xres", dpi300)->set("yres", dpi300)).jpegsave(f.c_str());
         },
         physData(11811, 11811, 1)},
        {"dpi300.bmp", [](const fs::path& f) { convertTo(f, {"-units", "PixelsPerInch", "-density", "300"}); },
         physData(11811, 11811, 1)},
        {"none.tga", [](const fs::path& f) { convertTo(f, {}); }, noPhys},
        {"none.png", [](const fs::path& f) { writeBytes(f, handMadePng({2, 8}, {})); }, noPhys},
        {"metre.png", [](const fs::path& f) { writeBytes(f, handMadePng({2, 8}, {{"pHYs", physData(3780, 3780, 1)}})); },
         physData(3780, 3780, 1)},
        {"anamorphic.png",
         [](const fs::path& f) { writeBytes(f, handMadePng({2, 8}, {{"pHYs", physData(3780, 7560, 1)}})); },
         physData(3780, 7560, 1)},
        // Unit 0 gives the pixels' aspect ratio only, not a size.
        {"ratio.png", [](const fs::path& f) { writeBytes(f, handMadePng({0, 8}, {{"pHYs", physData(1, 1, 0)}})); }, noPhys},
        // A PNG by another name: the copy takes the file's own pHYs, or none.
        {"metre.PNG", [](const fs::path& f) { writeBytes(f, handMadePng({2, 8}, {{"pHYs", physData(2000, 2000, 1)}})); },
         physData(2000, 2000, 1)},
        {"none.PNG", [](const fs::path& f) { writeBytes(f, handMadePng({2, 8}, {})); }, noPhys},
        // 72 dpi is 2834.6 pixels a metre: rounded, not cut off.
        {"dpi72.tiff", [](const fs::path& f) { convertTo(f, {"-units", "PixelsPerInch", "-density", "72"}); },
         physData(2835, 2835, 1)},
        {"dpi72.jpg",
         [](const fs::path& f) {
             const double dpi72 = 72 / 25.4;
             solid(12, 8, {1, 2, 3}).copy(VImage::option()->set("xres", dpi72)->set("yres", dpi72)).jpegsave(f.c_str());
         },
         physData(2835, 2835, 1)},
    };
    const folders place;
    for (const row& row : rows) row.make(place.base / row.name);
    place.run();
    for (const row& row : rows) {
        const std::string name = row.name;
        // Case matters: "metre.PNG" does not count as a PNG name, so its copy and result are
        // called "metre.PNG.png". The size test also keeps the subtraction from wrapping on short
        // names.
        const bool pngName = name.size() > 4 && name.substr(name.size() - 4) == ".png";
        const std::string written = pngName ? name : name + ".png";
        for (const fs::path& file : {place.out / written, place.base / written}) {
            SCOPED_TRACE(file);
            const auto chunks = chunksOf(file);
            // A source must not be held to the row's expectation: ratio.png does contain a pHYs
            // chunk, though its result should have none.
            if (file.parent_path() == place.base && pngName) continue;  // the source itself
            EXPECT_EQ(chunks.count("pHYs") ? chunks.at("pHYs") : noPhys, row.phys);
            const libpngView view = readWithLibpng(file);
            EXPECT_TRUE(view.decoded);
            EXPECT_EQ(view.phys.has_value(), !row.phys.empty());
            for (const char* colour : {"gAMA", "cHRM", "sRGB"}) EXPECT_EQ(chunks.count(colour), 0u) << colour;
        }
    }
}

// --- gAMA, cHRM and sRGB ---------------------------------------------------------------------------------

TEST(colourChunks, ofAPngSourceAreCarriedIntoItsResultAndCopy) {
    // gAMA stores the exponent times 100000: 1/1.8 gives 55556, 1/2.2 gives 45455, and 100000 is
    // linear.
    const std::string gamma18 = bigEndian(55556), linear = bigEndian(100000), srgbGamma = bigEndian(45455);
    struct row {
        const char* name;
        pngShape shape;
        std::vector<std::pair<std::string, std::string>> chunks;  // in the source, and expected in both
        // What libpng should report, which is not always a gAMA chunk: for greyalpha8-srgb it
        // derives 45455 from sRGB alone.
        std::optional<std::uint32_t> libpngGamma;
    };
    const row rows[] = {
        {"rgb8-gamma18", {2, 8}, {{"gAMA", gamma18}, {"cHRM", otherChromaticities}}, 55556},
        {"rgb16-linear", {2, 16}, {{"gAMA", linear}}, 100000},
        {"grey8-gamma18", {0, 8}, {{"gAMA", gamma18}, {"cHRM", otherChromaticities}}, 55556},
        {"grey16-linear", {0, 16}, {{"gAMA", linear}}, 100000},
        {"rgba16-linear", {6, 16}, {{"gAMA", linear}, {"cHRM", srgbChromaticities}}, 100000},
        {"greyalpha8-srgb", {4, 8}, {{"sRGB", std::string(1, '\0')}}, 45455},
        {"rgb8-srgb-with-companions",
         {2, 8},
         {{"gAMA", srgbGamma}, {"cHRM", srgbChromaticities}, {"sRGB", std::string(1, '\3')}},
         45455},
        {"palette-linear", {3, 8}, {{"gAMA", linear}}, 100000},
    };
    const folders place;
    for (const row& row : rows) {
        // The two names differ only in case, so the test needs a file system that tells them
        // apart.
        writeBytes(place.base / (std::string(row.name) + ".png"), handMadePng(row.shape, row.chunks));
        // The same file by a name that is not a PNG name, so that it is copied first.
        writeBytes(place.base / (std::string(row.name) + ".PNG"), handMadePng(row.shape, row.chunks));
    }
    // A damaged chunk (gAMA of 3 bytes) is not carried.
    writeBytes(place.base / "bad-gamma.png", handMadePng({2, 8}, {{"gAMA", "\1\2\3"}}));
    place.run();

    for (const row& row : rows) {
        const std::string name = row.name;
        // The lower-case source has only a result to check, while the upper-case one has a copy in
        // base and a result in out.
        for (const fs::path& file : {place.out / (name + ".png"), place.base / (name + ".PNG.png"),
                                     place.out / (name + ".PNG.png")}) {
            SCOPED_TRACE(file);
            auto chunks = chunksOf(file);
            for (const auto& [type, data] : row.chunks) {
                ASSERT_TRUE(chunks.count(type)) << type;
                EXPECT_EQ(chunks.at(type), data) << type;
            }
            // Also checks the reverse, that no chunk is invented: a source with only sRGB must not
            // gain a gAMA or cHRM.
            for (const char* type : {"gAMA", "cHRM", "sRGB"}) {
                const bool inSource = std::any_of(row.chunks.begin(), row.chunks.end(),
                                                  [&](const auto& sourceChunk) { return sourceChunk.first == type; });
                EXPECT_EQ(chunks.count(type), inSource ? 1u : 0u) << type;
            }
            const libpngView view = readWithLibpng(file);
            EXPECT_TRUE(view.decoded);
            EXPECT_EQ(view.gamma, row.libpngGamma);
        }
    }
    const auto bad = chunksOf(place.out / "bad-gamma.png");
    // The CRC of that chunk was correct, so its length is the only thing wrong with it.
    EXPECT_EQ(bad.count("gAMA"), 0u);
    EXPECT_TRUE(readWithLibpng(place.out / "bad-gamma.png").decoded);
}

// libvips hands one input's metadata on to a result whose other input lacks it.
TEST(colourChunks, andResolutionAndProfileOfTheWatermarkStayItsOwn) {
    const folders place;
    // Replaces the plain mark that folders made. The sRGB byte is built with an explicit count
    // because a literal "\0" would turn into an empty string.
    writeBytes(place.mark, handMadePng({6, 8}, {{"gAMA", bigEndian(100000)}, {"sRGB", std::string(1, '\0')}}));
    // The same watermark tagged with Display P3.
    const fs::path taggedMark = place.scratch / "p3-mark.png";
    load(place.mark).icc_transform("p3").pngsave(taggedMark.c_str());
    // Without a profile in the mark, the iCCP check below would pass while proving nothing.
    ASSERT_NE(load(taggedMark).get_typeof(VIPS_META_ICC_NAME), 0u);
    const double dpi300 = 300 / 25.4;
    solid(12, 8, {1, 2, 3})
        .copy(VImage::option()->set("xres", dpi300)->set("yres", dpi300))
        .jpegsave((place.base / "a.jpg").c_str());
    writeBytes(place.base / "b.png", handMadePng({2, 8}, {{"pHYs", physData(3780, 3780, 1)}}));
    // Calls the pass directly because run() knows only place.mark. The second round starts with
    // the first one's copies and results still in the folders.
    for (const fs::path& mark : {place.mark, taggedMark}) {
        SCOPED_TRACE(mark);
        ::testing::internal::CaptureStdout();
        imageManager::watermark(place.base, mark, place.out);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        for (const char* name : {"a.jpg.png", "b.png"}) {
            SCOPED_TRACE(name);
            const auto chunks = chunksOf(place.out / name);
            // Neither picture has any of these chunks, so one found here could only have come from
            // the watermark or been made up.
            EXPECT_EQ(chunks.count("gAMA") + chunks.count("cHRM") + chunks.count("sRGB"), 0u);
            EXPECT_EQ(chunks.count("iCCP"), 0u) << "the pictures are untagged";
            EXPECT_EQ(chunks.count("pHYs"), 1u) << "the picture's own resolution";
        }
    }
}

}  // namespace
}  // namespace pelmora::testing
