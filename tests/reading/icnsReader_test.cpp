// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/formats/icnsReader.hpp"
#include "reading/formats/iconRunLength.hpp"
#include "pelmoraError.hpp"
#include "support/fixtureBytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {
namespace {

using bytes = std::vector<std::uint8_t>;

// The function-local static runs VIPS_INIT once per process; later calls only check the stored
// result again. ASSERT_TRUE returns from this function alone, but a fatal failure raised during
// SetUp makes GoogleTest skip the test body.
void startVips() {
    static const bool started = VIPS_INIT("pelmora_engine_tests") == 0;
    ASSERT_TRUE(started) << vips_error_buffer();
}

// --- ICNS files, through the tests' one builder --------------------------------------------------

bytes concat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

bytes element(std::string_view type, const bytes& payload) { return testing::icnsElement(type, payload); }
bytes icnsFile(std::initializer_list<bytes> elements) { return testing::icnsFile(elements); }
bytes packChannel(const bytes& channel) { return testing::packIconChannel(channel); }

// --- The reference picture: red left half, blue right half, alpha rising from top to bottom -----

constexpr std::array<std::uint8_t, 3> leftColour{255, 60, 0};
// Red and blue trade places between the two halves while green stays 60, so a decoder that mixed
// up the red and blue channels would get every pixel wrong.
constexpr std::array<std::uint8_t, 3> rightColour{0, 60, 255};

// Integer division gives 0 in the top row and exactly 255 in the bottom row: for side 16 the step
// is 17, and for side 32 row 16 gives 4080 / 31 = 131. The side must be at least 2, or the divisor
// is zero.
std::uint8_t referenceAlpha(int y, int side) { return static_cast<std::uint8_t>(y * 255 / (side - 1)); }

// Alpha depends only on y and colour only on x. Channel 3 has to be answered first because the
// colour arrays hold three entries.
std::uint8_t referenceSample(int x, int y, int channel, int side) {
    if (channel == 3) return referenceAlpha(y, side);
    return x < side / 2 ? leftColour[channel] : rightColour[channel];
}

// Gives one channel on its own, row by row from the top, which is the layout that the run-length
// packing and the masks take.
bytes referencePlane(int side, int channel) {
    bytes plane;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) plane.push_back(referenceSample(x, y, channel, side));
    return plane;
}

// The channel loop is innermost, so the samples of one pixel lie side by side: side * side * bands
// bytes in all.
bytes referenceInterleaved(int side, int bands) {
    bytes out;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int channel = 0; channel < bands; ++channel) out.push_back(referenceSample(x, y, channel, side));
    return out;
}

vips::VImage referenceImage(int side, bool withAlpha) {
    const int bands = withAlpha ? 4 : 3;
    const bytes pixels = referenceInterleaved(side, bands);
    // The copying variant is needed because the pixel vector dies when this function returns,
    // while libvips may read the image long after.
    VipsImage* raw = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), side, side, bands,
                                                     VIPS_FORMAT_UCHAR);
    // VImage takes over the reference held by raw. The copy leaves the samples alone and only tags
    // them as sRGB, since an image made from memory carries no colour meaning of its own.
    return vips::VImage(raw).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Takes over the caller's reference to the blob. The pointer from vips_blob_get points into the
// blob's own memory, so the bytes must be copied out before the unref.
bytes blobBytes(VipsBlob* blob) {
    std::size_t length = 0;
    const auto* data = static_cast<const std::uint8_t*>(vips_blob_get(blob, &length));
    bytes out(data, data + length);
    vips_area_unref(VIPS_AREA(blob));
    return out;
}

bytes pngOf(const vips::VImage& image) { return blobBytes(image.pngsave_buffer()); }
bytes pngOf(int side, bool withAlpha = true) { return pngOf(referenceImage(side, withAlpha)); }

// Lossless coding matters here: the decoded samples are compared for exact equality, which lossy
// compression would break.
bytes jp2Of(int side) {
    return blobBytes(referenceImage(side, true).jp2ksave_buffer(vips::VImage::option()->set("lossless", true)));
}

// Each colour plane is packed separately and the results are joined in the order red, green, blue,
// so no run crosses from one channel into the next.
bytes packedRgbOf(int side) {
    return concat({packChannel(referencePlane(side, 0)), packChannel(referencePlane(side, 1)),
                   packChannel(referencePlane(side, 2))});
}

bytes maskOf(int side) { return referencePlane(side, 3); }

// The payload opens with the four letters ARGB, then holds four separately packed planes with
// alpha first. It therefore needs no separate mask element.
bytes argbOf(int side) {
    return concat({{'A', 'R', 'G', 'B'}, packChannel(referencePlane(side, 3)), packChannel(referencePlane(side, 0)),
                   packChannel(referencePlane(side, 1)), packChannel(referencePlane(side, 2))});
}

// An it32 payload is the same packed colour data behind four zero bytes. The it32WithoutZeroPrefix
// row below leaves them out and expects an error.
bytes it32Of(int side) { return concat({{0, 0, 0, 0}, packedRgbOf(side)}); }

// The RGBA sample the decoder must give at (x, y).
std::array<int, 4> expectedAt(int x, int y, int side, bool withAlpha) {
    // Without alpha the expected value is 255 in every row, not the rising ramp, because a picture
    // that has no mask must come back opaque.
    return {referenceSample(x, y, 0, side), referenceSample(x, y, 1, side), referenceSample(x, y, 2, side),
            withAlpha ? referenceSample(x, y, 3, side) : 255};
}

std::array<int, 4> sampleAt(vips::VImage image, int x, int y) {
    const std::vector<double> point = image.getpoint(x, y);
    // Bands the image lacks stay at -1, a value no 8-bit sample can have, so a missing band shows
    // up as a mismatch.
    std::array<int, 4> out{-1, -1, -1, -1};
    for (std::size_t i = 0; i < point.size() && i < out.size(); ++i) out[i] = static_cast<int>(point[i]);
    return out;
}

// Size and band count are fatal checks because the sampling below relies on them: a smaller image
// would put the sample points outside its bounds.
void expectReference(const vips::VImage& image, int side, bool withAlpha) {
    ASSERT_EQ(image.width(), side);
    ASSERT_EQ(image.height(), side);
    ASSERT_EQ(image.bands(), 4);
    EXPECT_EQ(image.format(), VIPS_FORMAT_UCHAR);
    EXPECT_EQ(image.interpretation(), VIPS_INTERPRETATION_sRGB);
    const int half = side / 2;
    // The four corners catch flips, and the two points beside the centre catch shifts by one
    // pixel. For side 32 these are (15, 16), red with alpha 131, and (16, 15), blue with alpha
    // 123, so a slip of one column changes the colour and a slip of one row changes the alpha.
    for (const auto& [x, y] : {std::pair{0, 0}, {side - 1, 0}, {0, side - 1}, {side - 1, side - 1},
                               {half - 1, half}, {half, half - 1}})
        EXPECT_EQ(sampleAt(image, x, y), expectedAt(x, y, side, withAlpha)) << "at " << x << "," << y;
}

// --- Pictures that decode -----------------------------------------------------------------------

struct decodeCase {
    // Becomes the last part of the GoogleTest name, so it must be unique within its table and use
    // only letters, digits and underscores.
    std::string name;
    // A function rather than ready bytes, because the table is filled during static initialisation
    // and many rows need libvips to encode a picture. The test body calls it after SetUp has
    // started the library.
    std::function<bytes()> file;
    int side;
    bool withAlpha;  // false: the picture must come back opaque
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages instead of a raw dump of the struct.
void PrintTo(const decodeCase& row, std::ostream* out) { *out << row.name; }

class icnsDecodes : public ::testing::TestWithParam<decodeCase> {
protected:
    void SetUp() override { startVips(); }
};

// Recognition is a non-fatal check, so a file that isIcns turns down is still decoded and both
// results are reported.
TEST_P(icnsDecodes, givesTheExpectedPicture) {
    const bytes file = GetParam().file();
    EXPECT_TRUE(isIcns(file.data(), file.size()));
    expectReference(decodeIcns(file.data(), file.size()), GetParam().side, GetParam().withAlpha);
}

// Where a file holds several pictures, they differ in size or in alpha, so the expected side and
// withAlpha reveal which one was chosen. The paired rows with swapped element order show that
// neither the largest picture nor a mask depends on its position in the file.
const decodeCase decodeCases[] = {
    {"pngElement", [] { return icnsFile({element("ic07", pngOf(128))}); }, 128, true},
    {"pngWithoutAlpha", [] { return icnsFile({element("ic07", pngOf(128, false))}); }, 128, false},
    {"jpeg2000Element", [] { return icnsFile({element("ic07", jp2Of(128))}); }, 128, true},
    {"is32WithMask", [] { return icnsFile({element("is32", packedRgbOf(16)), element("s8mk", maskOf(16))}); }, 16, true},
    {"maskBeforeIl32", [] { return icnsFile({element("l8mk", maskOf(32)), element("il32", packedRgbOf(32))}); }, 32, true},
    {"il32WithoutMaskIsOpaque", [] { return icnsFile({element("il32", packedRgbOf(32))}); }, 32, false},
    {"ih32WithMask", [] { return icnsFile({element("ih32", packedRgbOf(48)), element("h8mk", maskOf(48))}); }, 48, true},
    {"it32WithMask", [] { return icnsFile({element("it32", it32Of(128)), element("t8mk", maskOf(128))}); }, 128, true},
    {"il32StoredRawRgb", [] { return icnsFile({element("il32", referenceInterleaved(32, 3))}); }, 32, false},
    {"il32StoredRawArgb",
     [] {
         // Builds four bytes per pixel with a leading zero, 4096 bytes for 32 x 32. The row
         // expects an opaque picture, so that leading byte must not be taken for alpha; if it
         // were, the whole picture would be clear.
         bytes raw;
         const bytes rgb = referenceInterleaved(32, 3);
         for (std::size_t i = 0; i < rgb.size(); i += 3) raw.insert(raw.end(), {0, rgb[i], rgb[i + 1], rgb[i + 2]});
         return icnsFile({element("il32", raw)});
     },
     32, false},
    {"ic04Argb", [] { return icnsFile({element("ic04", argbOf(16))}); }, 16, true},
    {"largestPngFirst", [] { return icnsFile({element("ic07", pngOf(128)), element("ic11", pngOf(32))}); }, 128, true},
    {"largestPngLast", [] { return icnsFile({element("ic11", pngOf(32)), element("ic07", pngOf(128))}); }, 128, true},
    {"it32BeatsSmallerPng",
     [] { return icnsFile({element("ic11", pngOf(32)), element("it32", it32Of(128)), element("t8mk", maskOf(128))}); },
     128, true},
    {"smallerPngLosesToIt32",
     [] { return icnsFile({element("it32", it32Of(128)), element("t8mk", maskOf(128)), element("ic11", pngOf(32))}); },
     128, true},
    // The PNG is opaque and the it32 is not, so the alpha shows which one was taken.
    {"pngWinsATie",
     [] { return icnsFile({element("it32", it32Of(128)), element("t8mk", maskOf(128)), element("ic07", pngOf(128, false))}); },
     128, false},
    {"damagedLargestFallsBack",
     [] {
         bytes png = pngOf(256);
         // Half a PNG still begins with a valid signature but cannot be decoded in full. The
         // expected side of 32 proves that the decoder went on from the 256-pixel element to the
         // smaller il32 and its mask.
         png.resize(png.size() / 2);
         return icnsFile({element("ic08", png), element("il32", packedRgbOf(32)), element("l8mk", maskOf(32))});
     },
     32, true},
    {"otherElementsPassedOver",
     [] {
         // The TOC payload spells out an il32 element header, and another payload is a whole ICNS
         // file without elements. A reader that searched for type names instead of stepping from
         // element to element by length would trip over them.
         return icnsFile({element("TOC ", {'i', 'l', '3', '2', 0, 0, 0, 8}), element("icnV", {0x42, 0x00, 0x00, 0x00}),
                          element("name", {'x'}), element("info", {'<', '?'}), element("\xFD\xD9\x2F\xA8", icnsFile({})),
                          element("ICN#", bytes(256, 0xFF)), element("il32", packedRgbOf(32)), element("l8mk", maskOf(32))});
     },
     32, true},
    {"bytesBeyondDeclaredLengthIgnored",
     [] { return concat({icnsFile({element("is32", packedRgbOf(16)), element("s8mk", maskOf(16))}), {1, 2, 3}}); },
     16, true},
};

// The generator names each test after its row, as in
// icnsReader/icnsDecodes.givesTheExpectedPicture/pngElement, so a single row can be run with a
// filter.
INSTANTIATE_TEST_SUITE_P(icnsReader, icnsDecodes, ::testing::ValuesIn(decodeCases),
                         [](const auto& info) { return info.param.name; });

// --- Pixel formats of an embedded PNG -----------------------------------------------------------

struct formatCase {
    std::string name;
    std::function<bytes()> png;
    // Colours are checked in the bottom row because the reference alpha is 255 there, so the
    // colour of the pixel is well defined.
    std::array<int, 4> bottomLeft;
    std::array<int, 4> bottomRight;
    int topAlpha;  // the colour of a clear pixel is free, so only its alpha is checked
};

void PrintTo(const formatCase& row, std::ostream* out) { *out << row.name; }

class icnsPngFormats : public ::testing::TestWithParam<formatCase> {
protected:
    void SetUp() override { startVips(); }
};

// The PNGs in this table are 16 pixels a side, although the decode table puts 128-pixel pictures
// in ic07, so the decoder has to accept the size the PNG itself states. The edges are taken from
// the decoded image, and the size is not checked.
TEST_P(icnsPngFormats, becomeEightBitRgba) {
    const bytes file = icnsFile({element("ic07", GetParam().png())});
    const vips::VImage image = decodeIcns(file.data(), file.size());
    ASSERT_EQ(image.bands(), 4);
    EXPECT_EQ(image.format(), VIPS_FORMAT_UCHAR);
    EXPECT_EQ(image.interpretation(), VIPS_INTERPRETATION_sRGB);
    const int bottom = image.height() - 1;
    EXPECT_EQ(sampleAt(image, 0, bottom), GetParam().bottomLeft);
    EXPECT_EQ(sampleAt(image, image.width() - 1, bottom), GetParam().bottomRight);
    EXPECT_EQ(sampleAt(image, 0, 0)[3], GetParam().topAlpha);
}

// Band 0 of the xyz image holds each pixel's x, so the comparison marks the left half, which
// becomes 50 while the right half becomes 200. The cast and the B_W tag make it an 8-bit grey
// image, so it is saved as a grey PNG and not as RGB.
vips::VImage greyHalves(int side) {
    const vips::VImage x = vips::VImage::xyz(side, side)[0];
    return (x < side / 2).ifthenelse(50, 200).cast(VIPS_FORMAT_UCHAR).copy(
        vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
}

const formatCase formatCases[] = {
    {"sixteenBitRgba",
     [] {
         // Multiplying by 257 stretches 0..255 onto 0..65535 exactly: 255 becomes 65535 and 60
         // becomes 15420, or 0x3C3C, whose high byte is 60 again. The multiplication yields
         // floating point, hence the second cast to 16 bits.
         return pngOf((referenceImage(16, true).cast(VIPS_FORMAT_USHORT) * 257)
                          .cast(VIPS_FORMAT_USHORT)
                          .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)));
     },
     {255, 60, 0, 255}, {0, 60, 255, 255}, 0},
    {"rgbWithoutAlpha", [] { return pngOf(16, false); }, {255, 60, 0, 255}, {0, 60, 255, 255}, 255},
    {"grey", [] { return pngOf(greyHalves(16)); }, {50, 50, 50, 255}, {200, 200, 200, 255}, 255},
    {"greyWithAlpha", [] { return pngOf(greyHalves(16).bandjoin(referenceImage(16, true)[3])); },
     {50, 50, 50, 255}, {200, 200, 200, 255}, 0},
    {"palette",
     [] {
         // The picture has two colours and 16 alpha levels, so at most 32 distinct values, which
         // fit a 256-entry palette. Dithering is off because it could scatter neighbouring palette
         // colours over the sampled pixels.
         return blobBytes(referenceImage(16, true).pngsave_buffer(
             vips::VImage::option()->set("palette", true)->set("dither", 0.0)));
     },
     {255, 60, 0, 255}, {0, 60, 255, 255}, 0},
};

INSTANTIATE_TEST_SUITE_P(icnsReader, icnsPngFormats, ::testing::ValuesIn(formatCases),
                         [](const auto& info) { return info.param.name; });

// --- Damaged files ------------------------------------------------------------------------------

struct damageCase {
    std::string name;
    std::function<bytes()> file;
    std::string cause;  // a part of the message after "damaged ICNS file: "
};

void PrintTo(const damageCase& row, std::ostream* out) { *out << row.name; }

class icnsDamaged : public ::testing::TestWithParam<damageCase> {
protected:
    void SetUp() override { startVips(); }
};

// Only pelmoraError is caught. Any other exception, such as one straight from libvips, escapes and
// fails the test, so the decoder has to turn library errors into its own type.
TEST_P(icnsDamaged, throwsANamedCause) {
    const bytes file = GetParam().file();
    try {
        // The result is dropped without reading a pixel, so the error must arise inside this call.
        // A decoder that returned a lazy libvips image and met the damage only on first access
        // would fail here.
        decodeIcns(file.data(), file.size());
        FAIL() << "decoded a damaged file";
    } catch (const pelmoraError& error) {
        const std::string message = error.what();
        // With a start position of 0, rfind can match only at the very beginning, so this checks
        // the prefix.
        EXPECT_EQ(message.rfind("damaged ICNS file: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().cause), std::string::npos) << message;
    }
}

// Overwrites a four-byte big-endian length in its own copy of the file. Offset 4 is the length in
// the file header; offset 12 is the length of the first element, after the 8-byte file header and
// the 4-byte type.
bytes withLength(bytes file, std::size_t at, std::uint32_t length) {
    testing::putBigEndian(file, at, length, 4);
    return file;
}

// A PNG whose header claims 20000 x 20000 pixels and whose data is a stub.
bytes hugePngHeader() {
    // At four bytes per pixel the claimed picture would take 1.6 GB. The expected cause is "too
    // large" rather than a decoding error, so the size must be judged from the header before the
    // data is decoded.
    const std::string png = testing::pngClaiming(20000, 20000);
    return bytes(png.begin(), png.end());
}

// Each row expects the cause that belongs to its own kind of damage, so the order of the decoder's
// checks matters too. Element lengths include their 8-byte header, which is why 0 and 7 are
// refused. In packedRunSpillsPastChannel two 0xFF runs give 130 bytes each, 260 in all, for a 16 x
// 16 channel of 256.
const damageCase damageCases[] = {
    {"empty", [] { return bytes{}; }, "too short"},
    {"truncatedHeader", [] { return bytes{'i', 'c', 'n', 's', 0}; }, "too short"},
    {"wrongMagic", [] { return bytes{'i', 'c', 'n', 'x', 0, 0, 0, 8}; }, "does not start with"},
    {"headerLengthBelowEight", [] { return bytes{'i', 'c', 'n', 's', 0, 0, 0, 4}; }, "length of 4"},
    {"fileShorterThanHeaderSays",
     [] {
         bytes file = icnsFile({element("il32", packedRgbOf(32))});
         // The header keeps the old length, so it now promises 10 bytes more than the file has.
         file.resize(file.size() - 10);
         return file;
     },
     "truncated"},
    {"hugeHeaderLength", [] { return withLength(icnsFile({element("il32", packedRgbOf(32))}), 4, 0xFFFFFFFF); }, "truncated"},
    {"elementPastEnd", [] { return withLength(icnsFile({element("il32", packedRgbOf(32))}), 12, 100000); }, "runs past the end"},
    {"elementLengthZero", [] { return withLength(icnsFile({element("il32", packedRgbOf(32))}), 12, 0); }, "length of 0"},
    {"elementLengthSeven", [] { return withLength(icnsFile({element("il32", packedRgbOf(32))}), 12, 7); }, "length of 7"},
    {"elementHeaderCutShort",
     [] {
         bytes file = concat({icnsFile({element("il32", packedRgbOf(32))}), {'s', '8', 'm'}});
         // The declared length must grow to take in the three added bytes. Otherwise they would
         // lie beyond the declared end and be ignored, as in bytesBeyondDeclaredLengthIgnored, and
         // no error would follow.
         return withLength(file, 4, static_cast<std::uint32_t>(file.size()));
     },
     "cut short"},
    {"truncatedPackedRun",
     [] {
         bytes packed = packedRgbOf(32);
         // The missing byte belongs to the blue channel, the last one packed, so red and green
         // unpack in full before the data runs out.
         packed.resize(packed.size() - 1);
         return icnsFile({element("il32", packed)});
     },
     "ends early"},
    {"packedRunSpillsPastChannel", [] { return icnsFile({element("is32", bytes{0xFF, 1, 0xFF, 2})}); }, "spills"},
    {"maskTooShort", [] { return icnsFile({element("is32", packedRgbOf(16)), element("s8mk", bytes(100, 9))}); }, "too short"},
    {"it32WithoutZeroPrefix", [] { return icnsFile({element("it32", packedRgbOf(128))}); }, "zero bytes"},
    {"truncatedPng",
     [] {
         bytes png = pngOf(128);
         // This is the only picture in the file, so there is nothing to fall back on and the PNG's
         // own error must come out.
         png.resize(png.size() / 2);
         return icnsFile({element("ic07", png)});
     },
     "PNG data cannot be decoded"},
    {"truncatedJpeg2000",
     [] {
         bytes jp2 = jp2Of(128);
         jp2.resize(jp2.size() / 2);
         return icnsFile({element("ic07", jp2)});
     },
     "JPEG 2000 data cannot be decoded"},
    {"pngClaimingHugeSize", [] { return icnsFile({element("ic10", hugePngHeader())}); }, "too large"},
    {"unknownPayload", [] { return icnsFile({element("ic08", bytes(64, 0x5A))}); }, "neither PNG"},
    {"truncatedArgb",
     [] {
         bytes argb = argbOf(16);
         argb.resize(argb.size() - 2);
         return icnsFile({element("ic04", argb)});
     },
     "ends early"},
    {"noPictureElement", [] { return icnsFile({element("TOC ", {}), element("icnV", {0, 0, 0, 0})}); }, "no picture element"},
    {"noElementAtAll", [] { return icnsFile({}); }, "no picture element"},
    {"everyElementDamaged",
     [] {
         bytes png = pngOf(256);
         png.resize(png.size() / 2);
         // The il32 header byte 0x05 announces six literal bytes but only one follows, so both
         // pictures fail. The message must name ic08 although il32 comes first in the file: size
         // decides which failure is reported, not position.
         return icnsFile({element("il32", bytes{0x05, 1}), element("ic08", png)});
     },
     "the largest, element 'ic08'"},
};

INSTANTIATE_TEST_SUITE_P(icnsReader, icnsDamaged, ::testing::ValuesIn(damageCases),
                         [](const auto& info) { return info.param.name; });

// --- The run-length code on its own -------------------------------------------------------------

TEST(icnsReader, unpacksRunsByTheirHeaderByte) {
    bytes literal128{0x7F};
    for (int i = 0; i < 128; ++i) literal128.push_back(static_cast<std::uint8_t>(i));
    bytes counting(128);
    for (int i = 0; i < 128; ++i) counting[i] = static_cast<std::uint8_t>(i);
    const struct {
        const char* name;
        bytes packed;
        bytes channel;
        // Offset just past the last packed byte used, which is where the next channel would start.
        std::size_t end;
    } rows[] = {
        {"oneLiteral", {0x00, 'a'}, {'a'}, 2},
        {"threeRepeats", {0x80, 'b'}, {'b', 'b', 'b'}, 2},
        {"longestRepeat", {0xFF, 'c'}, bytes(130, 'c'), 2},
        {"longestLiteral", literal128, counting, 129},
        {"mixedThenTrailingBytesLeft", {0x01, 'x', 'y', 0x81, 'z', 0x55}, {'x', 'y', 'z', 'z', 'z', 'z'}, 5},
    };
    for (const auto& row : rows) {
        // The size of the output tells the decoder when to stop. In the last row six bytes are
        // full after offset 5, so the trailing 0x55 must be left unread.
        bytes channel(row.channel.size());
        EXPECT_EQ(unpackIconChannel(row.packed, 0, channel), row.end) << row.name;
        EXPECT_EQ(channel, row.channel) << row.name;
    }
}

TEST(icnsReader, packedRoundTripOfAwkwardChannel) {
    bytes channel;
    // The run lengths lie on and around the limits of the code: 3 is the shortest repeat, 128 the
    // longest literal and 130 the longest repeat, while 131 leaves one byte over and 260 needs two
    // full runs. Neighbouring runs hold different values, so they cannot merge; 260 is stored as
    // 4.
    for (const int run : {1, 2, 3, 127, 128, 129, 130, 131, 260, 1})
        channel.insert(channel.end(), static_cast<std::size_t>(run), static_cast<std::uint8_t>(run));
    // Steps of 7 modulo 256 never give two equal neighbours, so these 300 bytes hold no repeats
    // and need at least three literal runs.
    for (int i = 0; i < 300; ++i) channel.push_back(static_cast<std::uint8_t>(i * 7));
    // The extra byte in front makes unpacking start at offset 1 and shows that the returned end
    // counts from the start of the buffer, not from the start of the channel.
    const bytes packed = concat({{0xAA}, packChannel(channel)});
    bytes unpacked(channel.size());
    EXPECT_EQ(unpackIconChannel(packed, 1, unpacked), packed.size());
    EXPECT_EQ(unpacked, channel);
}

// --- Recognition and ownership ------------------------------------------------------------------

TEST(icnsReader, recognisesTheHeader) {
    // The length field must be at least 8, the size of the header itself, but need not match the
    // bytes given: the second row declares 65536 with only 10 present and still counts as ICNS.
    const struct {
        bytes start;
        bool isIcnsFile;
    } rows[] = {
        {{'i', 'c', 'n', 's', 0, 0, 0, 8}, true},
        {{'i', 'c', 'n', 's', 0, 1, 0, 0, 'i', 'l'}, true},
        {{'i', 'c', 'n', 's', 0, 0, 0, 7}, false},
        {{'i', 'c', 'n', 's', 0, 0, 0}, false},
        {{'I', 'C', 'N', 'S', 0, 0, 0, 8}, false},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, false},
        {{}, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(isIcns(row.start.data(), row.start.size()), row.isIcnsFile)
            << std::string(row.start.begin(), row.start.end());
    }
    // The size alone would be enough for a header, so the null pointer has to be noticed before
    // any byte is read.
    EXPECT_FALSE(isIcns(nullptr, 8));
}

// libvips can put off reading its source until pixels are asked for, so a decoded image might
// still point into the caller's buffer. One file takes the PNG path and the other the packed path
// with a mask, since each produces its pixels differently.
TEST(icnsReader, pictureOutlivesTheFileBytes) {
    startVips();
    for (const auto& makeFile : std::initializer_list<std::function<bytes()>>{
             [] { return icnsFile({element("ic07", pngOf(128))}); },
             [] { return icnsFile({element("il32", packedRgbOf(32)), element("l8mk", maskOf(32))}); }}) {
        auto file = std::make_unique<bytes>(makeFile());
        const vips::VImage image = decodeIcns(file->data(), file->size());
        // Zeroing comes before freeing because freed memory often keeps its old content. An image
        // still tied to the buffer could then pass by luck, whereas zeros make the comparison
        // fail.
        std::fill(file->begin(), file->end(), 0);
        file.reset();
        expectReference(image, image.width(), true);
    }
}

}  // namespace
}  // namespace pelmora
