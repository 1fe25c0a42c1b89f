// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Results shrunk for publishing: the size a limit gives, the words that name one, and batches
// whose results are shrunk before the mark is placed while their copies keep their size. Sizes
// of written files are read by ImageMagick, not by libvips.
#include "pelmora.hpp"
#include "resultSize.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

TEST(resultSize, fittedIntoKeepsTheAspectAndNeverEnlarges) {
    struct row {
        pictureDimensions picture;
        sizeLimit limit;
        pictureDimensions expected;
    };
    const row rows[] = {
        {{6000, 4000}, {2048, 2048}, {2048, 1365}},  // landscape: the longer side meets the limit
        {{4000, 6000}, {2048, 2048}, {1365, 2048}},  // portrait
        {{300, 200}, {2048, 2048}, {300, 200}},      // tiny: never enlarged
        {{2048, 1000}, {2048, 2048}, {2048, 1000}},  // fits exactly
        {{4000, 3000}, {1920, 1080}, {1440, 1080}},  // the height binds
        {{4000, 1000}, {1920, 1080}, {1920, 480}},   // the width binds
        {{3000, 1}, {100, 100}, {100, 1}},           // a side never goes below one pixel
        {{1000, 999}, {10, 10}, {10, 10}},           // 9.99 rounds to 10
        {{1001, 1000}, {1000, 1000}, {1000, 999}},   // 999.001 rounds to 999
    };
    for (const row& r : rows)
        EXPECT_EQ(fittedInto(r.picture, r.limit), r.expected)
            << r.picture.width << "x" << r.picture.height << " into " << sizeLimitText(r.limit);
}

TEST(resultSize, limitsAreReadFromTheirWords) {
    struct row {
        const char* text;
        std::optional<sizeLimit> expected;
    };
    const row rows[] = {
        {"2048", sizeLimit{2048, 2048}},
        {"1920x1080", sizeLimit{1920, 1080}},
        {"1", sizeLimit{1, 1}},
        {"100000", sizeLimit{100000, 100000}},
        {"100001", std::nullopt},
        {"0", std::nullopt},
        {"010", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"12x", std::nullopt},
        {"x12", std::nullopt},
        {"12X12", std::nullopt},
        {"12x12x12", std::nullopt},
        {"2048 ", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
    };
    for (const row& r : rows) EXPECT_EQ(sizeLimitIn(r.text), r.expected) << '"' << r.text << '"';
    EXPECT_EQ(sizeLimitText({2048, 2048}), "2048");
    EXPECT_EQ(sizeLimitText({1920, 1080}), "1920x1080");
}

TEST(resultSize, settingsOutOfRangeAreRefused) {
    const std::pair<outputSettings, const char*> rows[] = {
        {{.maxSize = sizeLimit{0, 10}}, "size limit"},
        {{.maxSize = sizeLimit{10, 100001}}, "size limit"},
        {{.sharpen = true}, "sharpening"},
    };
    for (const auto& [settings, named] : rows) {
        try {
            checkOutputSettings(settings);
            ADD_FAILURE() << named << " was accepted";
        } catch (const pelmoraError& error) {
            EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
        }
    }
}

std::string sizeByImageMagick(const fs::path& file) {
    const commandResult read = runCommand({"identify", "-format", "%wx%h", file.string() + "[0]"});
    return read.exitCode == 0 ? read.out : "unreadable: " + read.err;
}

class shrunkResults : public ::testing::Test {
protected:
    void SetUp() override { save(solid(40, 40, {255, 255, 255, 255}), mark); }
    capturedBatch run(const outputSettings& output, const watermarkPlacement& placement = {}) const {
        return captureBatch([&] { directoryManager(base, mark, out, placement, output).runScript(); });
    }
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
};

TEST_F(shrunkResults, everyShapeFitsItsLimitAndCopiesKeepTheirSize) {
    save(quadrants(600, 400), base / "land.jpg");
    save(quadrants(400, 600), base / "port.png");
    save(solid(30, 20, {9, 9, 9}), base / "tiny.png");
    // Stored 300 wide and 200 high, shown turned a quarter: 200 wide, 300 high.
    save(quadrants(300, 200), base / "turned.jpg");
    ASSERT_EQ(runCommand({"exiftool", "-q", "-overwrite_original", "-Orientation#=6", base / "turned.jpg"}).exitCode,
              0);
    struct row {
        sizeLimit limit;
        std::map<std::string, std::string> sizes;
    };
    const row rows[] = {
        {{150, 150},
         {{"land.jpg.png", "150x100"}, {"port.png", "100x150"}, {"tiny.png", "30x20"}, {"turned.jpg.png", "100x150"}}},
        {{120, 60},
         {{"land.jpg.png", "90x60"}, {"port.png", "40x60"}, {"tiny.png", "30x20"}, {"turned.jpg.png", "40x60"}}},
    };
    for (const row& r : rows) {
        for (const auto& [name, size] : r.sizes) fs::remove(out / name);
        const capturedBatch batch = run({.maxSize = r.limit});
        ASSERT_FALSE(batch.error) << *batch.error;
        for (const auto& [name, size] : r.sizes)
            EXPECT_EQ(sizeByImageMagick(out / name), size) << name << " within " << sizeLimitText(r.limit);
        EXPECT_EQ(sizeByImageMagick(base / "land.jpg.png"), "600x400");
        EXPECT_EQ(sizeByImageMagick(base / "turned.jpg.png"), "200x300");
    }
}

// A flat picture shrinks to the same flat picture, so a shrunk batch must give the very bytes of a
// batch over the picture made at the small size: the mark is sized, placed and resampled against
// the result, not shrunk with the picture.
TEST_F(shrunkResults, theMarkIsSizedAgainstTheResult) {
    save(solid(40, 40, {255, 255, 255, 128}), mark);
    const fs::path small = dir.folder("Small");
    const fs::path smallOut = dir.folder("SmallMarked");
    save(solid(900, 600, {20, 90, 160}), base / "flat.png");
    save(solid(300, 200, {20, 90, 160}), small / "flat.png");
    watermarkPlacement corner;
    corner.size = 33;
    corner.position = watermarkPosition::bottomRight;
    corner.margin = 7;
    watermarkPlacement tiles;
    tiles.size = 10;
    tiles.margin = 5;
    tiles.tile = true;
    for (const watermarkPlacement& placement : {watermarkPlacement{}, corner, tiles}) {
        ASSERT_FALSE(run({.maxSize = sizeLimit{300, 300}}, placement).error);
        ASSERT_FALSE(captureBatch([&] { directoryManager(small, mark, smallOut, placement).runScript(); }).error);
        EXPECT_EQ(readBytes(out / "flat.png"), readBytes(smallOut / "flat.png"));
    }
}

double meanEdgeStep(const VImage& image) {
    const VImage grey = image.colourspace(VIPS_INTERPRETATION_B_W)[0].cast(VIPS_FORMAT_FLOAT);
    const VImage across = (grey.crop(1, 0, grey.width() - 1, grey.height()) -
                           grey.crop(0, 0, grey.width() - 1, grey.height())).abs();
    return across.avg();
}

TEST_F(shrunkResults, sharpeningOnlyShrunkResultsAndKeepingTheirSize) {
    save(solid(4, 4, {0, 0, 0, 0}), mark);
    // Fine stripes with some slope in them, which a shrink softens.
    const VImage stripes = (VImage::xyz(800, 400)[0] % 7 * 30).cast(VIPS_FORMAT_UCHAR).bandjoin({128, 128});
    save(stripes.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)), base / "s.png");
    save(solid(100, 50, {5, 5, 5}), base / "small.png");
    ASSERT_FALSE(run({.maxSize = sizeLimit{400, 400}}).error);
    const std::string plainSmall = readBytes(out / "small.png");
    const double plain = meanEdgeStep(load(out / "s.png"));
    ASSERT_FALSE(run({.maxSize = sizeLimit{400, 400}, .sharpen = true}).error);
    EXPECT_GT(meanEdgeStep(load(out / "s.png")), plain * 1.1);
    EXPECT_EQ(sizeByImageMagick(out / "s.png"), "400x200");
    EXPECT_EQ(readBytes(out / "small.png"), plainSmall);  // not shrunk, so not sharpened
}

TEST_F(shrunkResults, alphaAndSixteenBitsKeepTheirFormatAndClearPixelsLendNoColour) {
    save(solid(4, 4, {0, 0, 0, 0}), mark);
    // Left half clear red, right half opaque blue: a shrink must not turn the edge purple.
    const VImage left = solid(100, 100, {65535, 0, 0, 0}, VIPS_FORMAT_USHORT);
    const VImage right = solid(100, 100, {0, 0, 65535, 65535}, VIPS_FORMAT_USHORT);
    save(left.join(right, VIPS_DIRECTION_HORIZONTAL)
             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
         base / "deep.png");
    ASSERT_FALSE(run({.maxSize = sizeLimit{50, 50}}).error);
    const VImage result = load(out / "deep.png");
    EXPECT_EQ(result.format(), VIPS_FORMAT_USHORT);
    EXPECT_EQ(result.bands(), 4);
    EXPECT_EQ(sizeByImageMagick(out / "deep.png"), "50x25");
    for (int x = 20; x < 50; ++x) {
        const std::vector<double> pixel = pixelAt(result, x, 12);
        if (pixel[3] > 0) {
            EXPECT_LT(pixel[0], 2.0) << "x=" << x;
        }
    }
}

}  // namespace
}  // namespace pelmora

namespace pelmora {
namespace {

// Renditions: one decode, every size in its own folder, each the very file a batch shrinking to
// that size alone writes.
TEST_F(shrunkResults, renditionsEqualSeparateBatchesAtEachSize) {
    save(solid(10, 10, {255, 255, 255, 160}), mark);
    save(quadrants(400, 300), base / "land.jpg");
    save(quadrants(30, 60), base / "port.png");
    watermarkPlacement corner;
    corner.size = 25;
    corner.position = watermarkPosition::bottomRight;
    const std::vector<sizeLimit> sizes{{200, 200}, {120, 60}, {50, 50}};
    for (const outputFormat format : {outputFormat::png, outputFormat::jpeg}) {
        outputSettings all;
        all.format = format;
        all.renditions = sizes;
        all.sharpen = true;
        ASSERT_FALSE(run(all, corner).error);
        for (const sizeLimit& size : sizes) {
            const fs::path alone = dir.folder("Alone" + sizeLimitText(size) + std::string(outputFormatName(format)));
            outputSettings one;
            one.format = format;
            one.maxSize = size;
            one.sharpen = true;
            ASSERT_FALSE(
                captureBatch([&] { directoryManager(base, mark, alone, corner, one).runScript(); }).error);
            for (const auto& [name, bytes] : snapshot(alone))
                EXPECT_EQ(readBytes(out / sizeLimitText(size) / name), bytes) << sizeLimitText(size) << "/" << name;
            EXPECT_EQ(snapshot(alone).size(), 2U);
        }
        fs::remove(base / "land.jpg.png");
    }
    EXPECT_EQ(sizeByImageMagick(out / "120x60" / "land.jpg"), "80x60");
    EXPECT_EQ(sizeByImageMagick(out / "200" / "port.jpg"), "30x60");  // never enlarged
}

}  // namespace
}  // namespace pelmora
