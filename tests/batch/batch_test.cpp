// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The whole batch through imageManager::watermark: what it writes, what it refuses, what it leaves.
#include "pelmora.hpp"
#include "png/workerPool.hpp"
#include "support/fixtureBytes.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

// Expected stdout is built from this line, once per skipped entry: one skip compares with `skip`,
// two with `skip + skip`, and a clean run with an empty string.
const std::string skip = "This is not an image, but a folder, ignore this.\n";

using batchRun = capturedBatch;

// Builds a fresh job for each call and runs it inside captureBatch, so a failure comes back as
// `error` and the printed text as `out` instead of escaping into the test. Nothing carries over
// between two calls except what the first left in the folders.
batchRun runBatch(const fs::path& base, const fs::path& watermark, const fs::path& output,
                  batchObserver* observer = nullptr) {
    return captureBatch([&] { directoryManager(base, watermark, output).runScript(observer); });
}

// Three vertical stripes of one colour whose mask is 0, 255 and 128 (on the 16-bit scale when
// `deep`: 0, 65535 and 128 * 257).
VImage stripedMask(const std::vector<double>& colour, int stripe = 10, bool deep = false) {
    // The alpha is appended to the colour before scaling, so `deep` scales both alike: {200, 255}
    // becomes {51400, 65535}. At the default stripe of 10 the result is 30 x 10 pixels.
    std::vector<VImage> parts;
    for (const double alpha : {0.0, 255.0, 128.0}) {
        std::vector<double> pixel = colour;
        pixel.push_back(alpha);
        // 257 is 65535 / 255, so 8-bit values land exactly on the 16-bit scale: 255 becomes 65535
        // and 128 becomes 32896.
        if (deep)
            for (double& value : pixel) value *= 257;
        parts.push_back(solid(stripe, stripe, pixel, deep ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR));
    }
    VImage image = VImage::arrayjoin(parts, VImage::option()->set("across", 3));
    // `colour` is counted without its alpha: one value means grey plus alpha, more means RGB plus
    // alpha. Depth and kind must agree here with the pixel format chosen above, or the saved
    // watermark would be read on the wrong scale.
    const VipsInterpretation kind = colour.size() == 1 ? (deep ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)
                                                       : (deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
    return image.copy(VImage::option()->set("interpretation", kind));
}

// The value the mix gives: m * watermark + (1 - m) * picture.
double mixed(double mask, double mark, double below) { return mask / 255.0 * mark + (1.0 - mask / 255.0) * below; }

// Stripe centres of a 300 x 100 result.
constexpr int stripeX[] = {50, 150, 250};
// Runs parallel to stripeX and in the order stripedMask lays its stripes. A 30-pixel-wide mask
// stretched to 300 gives stripes 100 wide, so x = 150 falls in the middle of the one with mask
// 255.
constexpr double stripeMask[] = {0, 255, 128};

// Tolerance is absolute and in the image's own units, so 16-bit pictures need a larger one. The
// size check stops the loop from reading past a shorter vector, but as a fatal assertion in a
// helper it leaves just this function; the calling test goes on.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t band = 0; band < actual.size(); ++band)
        EXPECT_NEAR(actual[band], expected[band], tolerance) << "band " << band;
}

// Gives every test its own folders. `dir` has to stay the first member, since the others are built
// from it in declaration order. `mark` is merely a path: a test saves a watermark there before it
// runs a batch.
class batchTest : public ::testing::Test {
protected:
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
};

// Follows one batch with a picture to convert, a PNG and a text file. The 30 x 10 watermark is
// stretched to the picture, so at width 64 a stripe is about 21 pixels and x = 5 is clear while x
// = 32 is opaque; at width 40 the same holds for x = 2 and x = 20.
TEST_F(batchTest, typicalBatchCopiesSkipsAndWatermarks) {
    save(quadrants(64, 48), base / "a.jpg");
    save(solid(40, 30, {10, 20, 30}), base / "b.png");
    writeBytes(base / "notes.txt", "not a picture\n");
    save(stripedMask({200, 100, 50}), mark);

    recordingObserver observer;
    const batchRun run = runBatch(base, mark, out, &observer);

    ASSERT_FALSE(run.error) << *run.error;
    EXPECT_EQ(run.out, skip);
    // The JPEG's copy is made next to its source and stays there; the watermarked result goes to
    // the output folder under the copy's name, which is why both folders hold an a.jpg.png.
    EXPECT_EQ(namesIn(base), (std::set<std::string>{"a.jpg", "a.jpg.png", "b.png", "notes.txt"}));
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.jpg.png", "b.png"}));
    // Counts the copy a.jpg.png and b.png. The JPEG itself is not a picture to watermark, and the
    // text file is no part of the number.
    EXPECT_EQ(observer.toWatermark, 2u);
    EXPECT_EQ(observer.done.size(), 2u);
    EXPECT_EQ(observer.copies, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(observer.skipped, std::vector<std::string>{"notes.txt"});
    // The JPEG's copy, watermarked: its own red and blue under the clear stripe, the watermark's
    // colour under the opaque one.
    const VImage result = load(out / "a.jpg.png");
    // Checked before any pixel is read, as the coordinates below assume this size.
    ASSERT_EQ(result.width(), 64);
    ASSERT_EQ(result.height(), 48);
    // The wide tolerance is for JPEG loss, which the copy inherits. Under the opaque stripe the
    // picture does not show through, so a tolerance of 3 is enough there.
    expectNear(pixelAt(result, 5, 12), {255, 0, 0}, 25.0);
    expectNear(pixelAt(result, 5, 36), {0, 0, 255}, 25.0);
    expectNear(pixelAt(result, 32, 24), {200, 100, 50}, 3.0);
    expectNear(pixelAt(load(out / "b.png"), 20, 15), {200, 100, 50}, 1.0);
    expectNear(pixelAt(load(out / "b.png"), 2, 15), {10, 20, 30}, 1.0);
}

// Puts one 8-bit RGBA watermark on five kinds of picture in a single batch and checks the three
// stripes of each result against a formula for that kind.
TEST_F(batchTest, mixFollowsTheMaskPerPictureFormat) {
    save(stripedMask({200, 100, 50}), mark);
    struct row {
        const char* name;
        VImage picture;
        std::function<std::vector<double>(double mask)> expected;
        double tolerance;
    };
    // The watermark's grey is worked out by libvips itself on a single pixel, so the expected
    // value uses the library's colour conversion rather than weights written down here.
    const double greyOfMark = VImage::black(1, 1, VImage::option()->set("bands", 3))
                                  .new_from_image({200, 100, 50})
                                  .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                                  .colourspace(VIPS_INTERPRETATION_B_W)
                                  .getpoint(0, 0)[0];
    // Alpha where a mask of 128 lies over a picture alpha of 128: 128 + 127 * 128 / 255 is about
    // 191.7.
    const double alphaOver128 = 255.0 * (128.0 / 255.0 + (1 - 128.0 / 255.0) * 128.0 / 255.0);
    const row rows[] = {
        {"colour.png", solid(300, 100, {10, 20, 30}),
         [](double m) { return std::vector<double>{mixed(m, 200, 10), mixed(m, 100, 20), mixed(m, 50, 30)}; }, 1.0},
        {"grey.png", solid(300, 100, {100}), [&](double m) { return std::vector<double>{mixed(m, greyOfMark, 100)}; }, 1.0},
        {"deep.png", solid(300, 100, {1000, 2000, 3000}, VIPS_FORMAT_USHORT),
         [](double m) {
             // The 8-bit watermark is brought up to the picture's 16-bit scale, so its 200 counts
             // as 51400. The tolerance of 300 is slightly more than one 8-bit step, 257.
             return std::vector<double>{mixed(m, 200 * 257.0, 1000), mixed(m, 100 * 257.0, 2000), mixed(m, 50 * 257.0, 3000)};
         },
         300.0},
        {"opaque-rgba.png", solid(300, 100, {10, 20, 30, 255}),
         [](double m) { return std::vector<double>{mixed(m, 200, 10), mixed(m, 100, 20), mixed(m, 50, 30), 255}; }, 1.0},
        // Half-transparent picture: alpha composites "over", colours follow.
        {"half-alpha.png", solid(300, 100, {10, 20, 30, 128}),
         [&](double m) {
             // `a` is the watermark's alpha, `b` the picture's. With m = 128, outA is about 0.752
             // and red becomes (200 * 0.502 + 10 * 0.502 * 0.498) / 0.752, about 136.8. As b is
             // above zero, outA is too, and the division holds even at m = 0, where the picture's
             // colour comes back unchanged.
             const double a = m / 255.0, b = 128.0 / 255.0, outA = a + b * (1 - a);
             const auto over = [&](double mark, double below) { return (mark * a + below * b * (1 - a)) / outA; };
             return std::vector<double>{over(200, 10), over(100, 20), over(50, 30),
                                        m == 128 ? alphaOver128 : 255.0 * outA};
         },
         1.0},
    };
    for (const auto& row : rows) save(row.picture, base / row.name);

    ASSERT_FALSE(runBatch(base, mark, out).error);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const VImage result = load(out / row.name);
        // The result keeps the picture's own shape whatever the watermark's: a grey picture stays
        // at one band and a 16-bit one stays 16-bit, although the watermark is 8-bit RGBA.
        EXPECT_EQ(result.bands(), row.picture.bands());
        EXPECT_EQ(result.format(), row.picture.format());
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("mask " + std::to_string(stripeMask[i]));
            expectNear(pixelAt(result, stripeX[i], 50), row.expected(stripeMask[i]), row.tolerance);
        }
    }
}

// Turns the previous test round: one fixed picture, and a different kind of watermark file for
// each row, written by the row's `make`.
TEST_F(batchTest, everyKindOfMaskingWatermarkMixesByItsMask) {
    struct row {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::vector<double> atMask255;                // the picture below is (10, 20, 30)
        // Left empty where the file format cannot hold the half mask, as with one bit per pixel or
        // GIF's on-or-off transparency; the middle value is then not checked.
        std::optional<std::vector<double>> atMask128;  // the middle stripe: a gradual mask mixes
        double tolerance;
    };
    const VImage stripes = stripedMask({200, 100, 50});
    // No alpha band here: the grey values 0, 255 and 128 have to serve as colour and mask at once.
    const VImage greyStripes = solid(10, 10, {0}).join(solid(10, 10, {255}), VIPS_DIRECTION_HORIZONTAL)
                                   .join(solid(10, 10, {128}), VIPS_DIRECTION_HORIZONTAL);
    // One bit: black | white | a one-pixel checkerboard, twice the picture's size, so the
    // shrunk checkerboard is a mask of one half.
    const VImage checkerboard = (VImage::xyz(200, 200)[0] + VImage::xyz(200, 200)[1]).remainder_const({2}) * 255;
    const VImage oneBitStripes = solid(200, 200, {0})
                                     .join(solid(200, 200, {255}), VIPS_DIRECTION_HORIZONTAL)
                                     .join(checkerboard.cast(VIPS_FORMAT_UCHAR), VIPS_DIRECTION_HORIZONTAL)
                                     .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
    // The picture's (10, 20, 30) is built in, so it must match p.png below. Mask 128 with a mark
    // of 200 over 10 gives 100.4 + 5.0, about 105.4.
    const auto mixedOver = [](double mask, std::vector<double> mark) {
        return std::vector<double>{mixed(mask, mark[0], 10), mixed(mask, mark[1], 20), mixed(mask, mark[2], 30)};
    };
    const row rows[] = {
        {"rgba.png", [&](const fs::path& f) { save(stripes, f); }, {200, 100, 50}, mixedOver(128, {200, 100, 50}), 1.0},
        {"grey-alpha.png", [&](const fs::path& f) { save(stripedMask({200}), f); }, {200, 200, 200},
         mixedOver(128, {200, 200, 200}), 1.0},
        // 16 bits: the mask is read on its own scale, 32896 of 65535 is a half.
        {"deep-rgba.png", [&](const fs::path& f) { save(stripedMask({200, 100, 50}, 10, true), f); }, {200, 100, 50},
         mixedOver(128, {200, 100, 50}), 1.0},
        {"deep-grey-alpha.png", [&](const fs::path& f) { save(stripedMask({200}, 10, true), f); }, {200, 200, 200},
         mixedOver(128, {200, 200, 200}), 1.0},
        // Grey and one-bit watermarks are their own mask: white where they are white, grey 128
        // mixes grey 128 by a half.
        {"grey.png", [&](const fs::path& f) { save(greyStripes, f); }, {255, 255, 255}, mixedOver(128, {128, 128, 128}), 1.0},
        {"one-bit.png",
         [&](const fs::path& f) { greyStripes.pngsave(f.c_str(), VImage::option()->set("bitdepth", 1)); },
         {255, 255, 255}, std::nullopt, 8.0},
        {"one-bit-checkerboard.png",
         [&](const fs::path& f) {
             oneBitStripes.pngsave(f.c_str(), VImage::option()->set("bitdepth", 1));
             // A PNG has 8 signature bytes, then 4 of chunk length, 4 of type, 4 of width and 4 of
             // height, so the bit depth is at offset 24. Without this check a file written at 8
             // bits would pass the row without testing one-bit reading.
             ASSERT_EQ(readBytes(f)[24], 1) << "IHDR's bit depth";
         },
         {255, 255, 255}, mixedOver(127.5, {255, 255, 255}), 2.0},
        // Palettes quantise a little.
        {"palette.png",
         [&](const fs::path& f) { stripes.pngsave(f.c_str(), VImage::option()->set("palette", true)); },
         {200, 100, 50}, mixedOver(128, {200, 100, 50}), 8.0},
        {"transparent.gif", [&](const fs::path& f) { save(stripes, f); }, {200, 100, 50}, std::nullopt, 8.0},
    };
    // One picture and one output folder serve every row, so each run has to replace the p.png of
    // the row before; a stale result would be compared with the wrong watermark.
    save(solid(300, 100, {10, 20, 30}), base / "p.png");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The watermark is written beside the base folder, not in it, so it never becomes one of
        // the batch's pictures.
        row.make(dir / row.name);
        const batchRun run = runBatch(base, dir / row.name, out);
        ASSERT_FALSE(run.error) << *run.error;
        const VImage result = load(out / "p.png");
        expectNear(pixelAt(result, stripeX[0], 50), {10, 20, 30}, 1.0);
        expectNear(pixelAt(result, stripeX[1], 50), row.atMask255, row.tolerance);
        if (row.atMask128) expectNear(pixelAt(result, stripeX[2], 50), *row.atMask128, row.tolerance);
    }
}

// Red | green over blue | half-clear white: a watermark turned or mirrored on its way to the
// picture puts another colour in some corner.
TEST_F(batchTest, stretchedWatermarkKeepsEachQuadrantInItsCorner) {
    // Opaque but for the bottom right quarter, which gets 128. Together with the four colours this
    // makes both the colour and the mask tell the corners apart.
    const VImage alpha = solid(20, 10, {255}).join(
        solid(10, 10, {255}).join(solid(10, 10, {128}), VIPS_DIRECTION_HORIZONTAL), VIPS_DIRECTION_VERTICAL);
    // The square of 20 is stretched 15 times across and 5 times down, so a swap of the axes would
    // show as well.
    save(quadrants(20, 20).bandjoin(alpha), mark);
    save(solid(300, 100, {10, 20, 30}), base / "colour.png");
    save(solid(300, 100, {100}), base / "grey.png");
    save(solid(300, 100, {10, 20, 30}), base / "photo.jpg");
    ASSERT_FALSE(runBatch(base, mark, out).error);

    // Lets libvips give the grey of each corner's colour, for the picture that has a single band.
    const auto greyOf = [](double r, double g, double b) {
        return VImage::black(1, 1, VImage::option()->set("bands", 3))
            .new_from_image({r, g, b})
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .colourspace(VIPS_INTERPRETATION_B_W)
            .getpoint(0, 0)[0];
    };
    struct corner {
        int x, y;
        std::vector<double> colour;
        double mask;
    };
    // Points are the centres of the quarters of a 300 x 100 picture. At the last one white is
    // mixed by a half: over 10 that is 128 + 5, about 133.
    const corner corners[] = {
        {75, 25, {255, 0, 0}, 255}, {225, 25, {0, 255, 0}, 255}, {75, 75, {0, 0, 255}, 255}, {225, 75, {255, 255, 255}, 128}};
    for (const corner& at : corners) {
        SCOPED_TRACE("at " + std::to_string(at.x) + ", " + std::to_string(at.y));
        expectNear(pixelAt(load(out / "colour.png"), at.x, at.y),
                   {mixed(at.mask, at.colour[0], 10), mixed(at.mask, at.colour[1], 20), mixed(at.mask, at.colour[2], 30)}, 1.0);
        expectNear(pixelAt(load(out / "grey.png"), at.x, at.y),
                   {mixed(at.mask, greyOf(at.colour[0], at.colour[1], at.colour[2]), 100)}, 1.5);
        // The copy of a JPEG is watermarked the same way up.
        expectNear(pixelAt(load(out / "photo.jpg.png"), at.x, at.y),
                   {mixed(at.mask, at.colour[0], 10), mixed(at.mask, at.colour[1], 20), mixed(at.mask, at.colour[2], 30)}, 3.0);
    }
}

// Each row arranges one failure and states how far the batch got before it: the text printed, and
// the names left in both folders.
TEST_F(batchTest, failuresEndTheBatchAndKeepWhatWasWritten) {
    save(stripedMask({200, 100, 50}), mark);
    struct row {
        const char* name;
        // Runs after both folders have been emptied, so whatever a row needs in them has to be put
        // there by this function.
        std::function<void()> arrange;
        std::function<fs::path()> baseDir;
        std::function<fs::path()> outDir;
        const char* inMessage;
        std::string stdoutText;
        std::set<std::string> baseAfter;  // names in the base folder afterwards (when it exists)
        std::set<std::string> outAfter;
    };
    // The rows also fix the order of the checks. An empty output path is refused before anything
    // is copied, so the base holds a.jpg alone; a missing output folder is noticed after the
    // conversion, so a.jpg.png is already there. A base folder that cannot be listed still prints
    // the skip line.
    const row rows[] = {
        {"missing base folder", [] {}, [&] { return dir / "nope"; }, [&] { return out; }, "nope", skip, {}, {}},
        {"empty base text", [] {}, [] { return fs::path(); }, [&] { return out; }, "no base directory given", skip, {}, {}},
        {"base is a file", [&] { writeBytes(dir / "file", "x"); }, [&] { return dir / "file"; }, [&] { return out; },
         "not a folder", skip, {}, {}},
        {"missing output folder", [&] { save(quadrants(8, 8), base / "a.jpg"); }, [&] { return base; },
         [&] { return dir / "gone"; }, "gone", "", {"a.jpg", "a.jpg.png"}, {}},
        {"empty output text", [&] { save(quadrants(8, 8), base / "a.jpg"); }, [&] { return base; },
         [] { return fs::path(); }, "no output directory given", "", {"a.jpg"}, {}},
        {"sub-folder named like a PNG", [&] { fs::create_directory(base / "x.png"); }, [&] { return base; },
         [&] { return out; }, "x.png", "", {"x.png"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows share the fixture's folders, and a copy left by one row would upset the name sets
        // of the next.
        fs::remove_all(base);
        fs::remove_all(out);
        fs::create_directory(base);
        fs::create_directory(out);
        row.arrange();
        const batchRun run = runBatch(row.baseDir(), mark, row.outDir());
        // Fatal, because the lines below dereference `error`.
        ASSERT_TRUE(run.error);
        EXPECT_NE(run.error->find(row.inMessage), std::string::npos) << *run.error;
        EXPECT_EQ(run.out, row.stdoutText);
        EXPECT_EQ(namesIn(base), row.baseAfter);
        EXPECT_EQ(namesIn(out), row.outAfter);
    }
}

// Checks that a picture that cannot be read stops the batch without undoing earlier results and
// without leaving later ones behind.
TEST_F(batchTest, damagedPngEntryEndsTheBatchAfterThePicturesBeforeIt) {
    save(stripedMask({200, 100, 50}), mark);
    for (const char* name : {"p1.png", "p2.png", "p3.png", "p4.png"}) save(solid(60, 8, {1, 2, 3}), base / name);
    // The eight signature bytes are correct and what follows is no valid chunk, so the file starts
    // like a PNG but cannot be decoded.
    writeBytes(base / "bad.png", "\x89PNG\r\n\x1a\n garbage");

    recordingObserver observer;
    const batchRun run = runBatch(base, mark, out, &observer);
    ASSERT_TRUE(run.error);
    EXPECT_NE(run.error->find("bad.png"), std::string::npos) << *run.error;
    // Exactly the pictures listed before the damaged one were written.
    std::set<std::string> before;
    // The expected names come from the order in which pictures were reported as started, so the
    // check does not depend on where bad.png falls in the listing. If it is first, `before` is
    // empty and the output folder must be too.
    for (const auto& name : observer.started) {
        if (name == "bad.png") break;
        before.insert(name);
    }
    EXPECT_EQ(namesIn(out), before);
    for (const auto& name : before) {
        const VImage result = load(out / name);
        ASSERT_EQ(result.width(), 60) << name;
        ASSERT_EQ(result.height(), 8) << name;
        // At width 60 a stripe is 20 pixels, so x = 3 is clear and x = 30 is opaque. Checking the
        // pixels shows that the files kept are finished, not cut short.
        expectNear(pixelAt(result, 3, 4), {1, 2, 3}, 1.0);
        expectNear(pixelAt(result, 30, 4), {200, 100, 50}, 1.0);
    }
}

// With one folder as source and target, results appear among the inputs. Two starts for two
// pictures show that none of them is taken up again.
TEST_F(batchTest, outputEqualToBaseReplacesEachPictureOnceInPlace) {
    save(stripedMask({200, 100, 50}), mark);
    const VImage original = solid(300, 100, {10, 20, 30});
    save(original, base / "b.png");
    save(quadrants(300, 100), base / "a.jpg");
    // Read before the batch, since the JPEG lies in the folder being written to and has to come
    // out byte for byte the same.
    const std::string jpegBefore = readBytes(base / "a.jpg");

    recordingObserver observer;
    ASSERT_FALSE(runBatch(base, mark, base, &observer).error);
    EXPECT_EQ(observer.started.size(), 2u);
    EXPECT_EQ(namesIn(base), (std::set<std::string>{"a.jpg", "a.jpg.png", "b.png"}));
    EXPECT_EQ(readBytes(base / "a.jpg"), jpegBefore);
    // Watermarked once: the mask-255 stripe shows the watermark, the mask-0 stripe the original.
    const VImage result = load(base / "b.png");
    expectNear(pixelAt(result, stripeX[0], 50), {10, 20, 30}, 1.0);
    expectNear(pixelAt(result, stripeX[1], 50), {200, 100, 50}, 1.0);
    // The half stripe is what tells one pass from two: red is about 105.4 after one, and would be
    // about 152.9 after a second pass over the result.
    expectNear(pixelAt(result, stripeX[2], 50), {mixed(128, 200, 10), mixed(128, 100, 20), mixed(128, 50, 30)}, 1.0);
}

// What stands at a path, links not followed: a link with its target's content, a folder with
// its names, a file with its bytes.
std::string stateOf(const fs::path& path) {
    // The status is taken without following links, so a link is reported as a link even if it
    // leads to a file or folder. The different opening words keep two kinds of entry from
    // comparing equal. A link's target has to exist, because fs::canonical throws otherwise.
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status))
        return "link to " + fs::read_symlink(path).native() + ": " + readBytes(fs::canonical(path));
    if (fs::is_directory(status)) {
        std::string names;
        for (const auto& name : namesIn(path)) names += name + "\n";
        return "folder of " + names;
    }
    return fs::exists(status) ? "file: " + readBytes(path) : "nothing";
}

// A converted picture's copy may find its name taken. Each row puts something at that name, runs a
// batch, and checks whether it was replaced or left alone.
TEST_F(batchTest, theCopysNameIsReplacedOnlyWhenItHoldsOurEarlierCopyOfTheSameSource) {
    save(stripedMask({200, 100, 50}), mark);
    const fs::path elsewhere = dir.folder("elsewhere");
    // Pelmora's own copy of `source`, made by a batch in a folder of its own and moved to `to`.
    const auto earlierCopy = [&](const std::string& source, const fs::path& to) {
        // A real batch makes the copy, so it carries whatever the program itself uses to know its
        // own work. The source is red and the later one blue, which makes a replaced copy visible.
        // The watermarked result goes to earlierOut and is thrown away; the copy moved is the
        // unmarked one.
        const fs::path earlier = dir.folder("earlier"), earlierOut = dir.folder("earlierOut");
        save(solid(20, 20, {255, 0, 0}), earlier / source);
        ASSERT_FALSE(runBatch(earlier, mark, earlierOut).error);
        fs::rename(earlier / (source + ".png"), to);
        fs::remove_all(earlier);
        fs::remove_all(earlierOut);
    };
    struct row {
        const char* name;
        std::string source;  // a picture in the base folder, its copy due at source + ".png"
        std::function<void(const fs::path& copyName)> arrange;
        bool replaced;           // otherwise left exactly as it was, with a skip line
        const char* batchError;  // where the batch then fails, or nothing
    };
    // The third row has the right name but was made from x.tif, so neither the name nor having
    // been made by Pelmora is enough: the source has to match too.
    const row rows[] = {
        {"an earlier copy of the same source", "photo.tif", [&](const fs::path& at) { earlierCopy("photo.tif", at); },
         true, nullptr},
        {"a picture the user made", "logo", [&](const fs::path& at) { save(solid(20, 20, {1, 2, 3}), at); }, false, nullptr},
        {"Pelmora's copy of another source", "photo.tif", [&](const fs::path& at) { earlierCopy("x.tif", at); }, false,
         nullptr},
        // Its name is a PNG name: the watermark pass then meets the folder.
        {"a folder", "photo.tif",
         [&](const fs::path& at) {
             fs::create_directory(at);
             writeBytes(at / "inside.txt", "keep");
         },
         false, "photo.tif.png"},
        // Even a link to our own copy of this very source: the link and its target stay.
        {"a symbolic link to our earlier copy", "photo.tif",
         [&](const fs::path& at) {
             earlierCopy("photo.tif", elsewhere / "kept.png");
             fs::create_symlink(elsewhere / "kept.png", at);
         },
         false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // `elsewhere` is cleared too, since the link row leaves the link's target there.
        fs::remove_all(base), fs::remove_all(out), fs::remove_all(elsewhere);
        fs::create_directory(base), fs::create_directory(out), fs::create_directory(elsewhere);
        const fs::path source = base / row.source, copyName = base / (row.source + ".png");
        // The name is occupied before the source is saved and the batch run, so the conversion
        // meets it as a thing already there.
        row.arrange(copyName);
        // The generic save goes by the file's extension, and this name has none, so the PNG writer
        // is called directly. Such a file still goes through conversion, with logo.png as its
        // copy's name.
        if (row.source == "logo")
            quadrants(20, 20).pngsave(source.c_str());  // a PNG without extension
        else
            save(solid(20, 20, {0, 0, 255}), source);
        // Taken after arranging and before the batch, to be compared with the state afterwards.
        const std::string before = stateOf(copyName);

        const batchRun run = runBatch(base, mark, out);
        if (row.batchError) {
            ASSERT_TRUE(run.error);
            EXPECT_NE(run.error->find(row.batchError), std::string::npos) << *run.error;
        } else {
            ASSERT_FALSE(run.error) << *run.error;
        }
        if (row.replaced) {
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copyName)));
            // Blue is the new source; the earlier copy was red. Zero tolerance works because TIFF
            // and PNG keep these pixels exactly, and because the output is another folder, so the
            // copy in the base stays without a watermark.
            expectNear(pixelAt(load(copyName), 5, 5), {0, 0, 255}, 0.0);
        } else {
            // Exactly one skip line, for the source that could not be converted. The folder row
            // prints it as well, before its error ends the batch.
            EXPECT_EQ(run.out, skip);
            EXPECT_EQ(stateOf(copyName), before);
        }
    }
}

// In place, the copy and the result are the same file, so watermarking must not remove what
// identifies the copy; otherwise the second batch would skip the source and print a line.
TEST_F(batchTest, aSecondBatchInPlaceReplacesItsOwnMarkedCopy) {
    save(stripedMask({200, 100, 50}), mark);
    save(solid(300, 100, {255, 0, 0}), base / "photo.tif");
    ASSERT_FALSE(runBatch(base, mark, base).error);
    // The copy, now watermarked in place, must still be known as ours.
    save(solid(300, 100, {0, 0, 255}), base / "photo.tif");

    const batchRun again = runBatch(base, mark, base);
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(namesIn(base), (std::set<std::string>{"photo.tif", "photo.tif.png"}));
    // A fresh copy of the new picture, watermarked once.
    const VImage result = load(base / "photo.tif.png");
    expectNear(pixelAt(result, stripeX[0], 50), {0, 0, 255}, 0.0);
    expectNear(pixelAt(result, stripeX[1], 50), {200, 100, 50}, 1.0);
    // The colours show which picture lies below. Red is about 100 over the new blue picture, but
    // would be about 227 if the old red one were still there.
    expectNear(pixelAt(result, stripeX[2], 50), {mixed(128, 200, 0), mixed(128, 100, 0), mixed(128, 50, 255)}, 1.0);
}

// Runs the same pictures twice, first as sources that need conversion, then as their PNG copies,
// and asks for identical files.
TEST_F(batchTest, aConvertedPicturesResultEqualsWatermarkingItsCopy) {
    save(stripedMask({200, 100, 50}), mark);
    // Noise makes neighbouring pixels differ, so a small shift, turn or rounding difference
    // changes the bytes; flat colour could hide it.
    const VImage photo = quadrants(60, 40) * 0.7 + VImage::gaussnoise(60, 40) * 0.3;
    save(photo.cast(VIPS_FORMAT_UCHAR), base / "photo.jpg");
    VImage turned = photo.cast(VIPS_FORMAT_UCHAR).copy();
    // Orientation 6 means the stored picture needs a quarter turn to be seen upright, so the
    // conversion and the watermark have to agree on which way is up.
    turned.set(VIPS_META_ORIENTATION, 6);
    save(turned, base / "turned.jpg");
    save((photo * 257).cast(VIPS_FORMAT_USHORT).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
         base / "deep.tif");
    save(photo.colourspace(VIPS_INTERPRETATION_B_W).cast(VIPS_FORMAT_UCHAR), base / "grey.jpg");
    save(stripedMask({10, 200, 30}), base / "clear.gif");
    ASSERT_TRUE(imageMagickConvert({(base / "photo.jpg").native(), "-colorspace", "CMYK", (base / "cmyk.jpg").native()}));
    ASSERT_FALSE(runBatch(base, mark, out).error);

    // The same copies, now as plain PNG pictures of another folder.
    const fs::path copies = dir.folder("copies"), again = dir.folder("again");
    // None of the six sources is a PNG, so the .png names in the base are exactly the copies.
    for (const auto& name : namesIn(base))
        if (name.ends_with(".png")) fs::copy_file(base / name, copies / name);
    ASSERT_FALSE(runBatch(copies, mark, again).error);
    // One result for each of photo, turned, deep, grey, clear and cmyk. Without the count, a
    // result missing from the output would go unnoticed by the loop.
    ASSERT_EQ(namesIn(out).size(), 6u);
    for (const auto& name : namesIn(out)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readBytes(out / name), readBytes(again / name));
    }
}

TEST_F(batchTest, namesThatAreNotUtf8StillWork) {
    save(stripedMask({200, 100, 50}), mark);
    // \xe9 and \xef followed by an ASCII character are not valid UTF-8, so these names fail in
    // code that converts paths strictly. When changing them, mind that a hex escape swallows any
    // hex digits after it; here `.` and `v` end it.
    save(quadrants(16, 16), base / "caf\xe9.jpg");
    save(quadrants(16, 16), base / "na\xefve.png");
    const batchRun run = runBatch(base, mark, out);
    ASSERT_FALSE(run.error) << *run.error;
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"caf\xe9.jpg.png", "na\xefve.png"}));
}

// The sizes are far from the watermark's 3 to 1 shape, and down to one pixel, where the whole 30 x
// 10 mask shrinks to a single value. A size rounded from a scale factor would miss by a pixel in
// some of them.
TEST_F(batchTest, resultsHaveEachPicturesExactSize) {
    save(stripedMask({200, 100, 50}), mark);
    const std::pair<int, int> sizes[] = {{37, 91}, {300, 7}, {1, 1}, {1, 50}, {641, 479}};
    for (const auto& [w, h] : sizes) save(solid(w, h, {9, 9, 9}), base / (std::to_string(w) + "x" + std::to_string(h) + ".png"));
    ASSERT_FALSE(runBatch(base, mark, out).error);
    for (const auto& [w, h] : sizes) {
        const VImage result = load(out / (std::to_string(w) + "x" + std::to_string(h) + ".png"));
        EXPECT_EQ(result.width(), w);
        EXPECT_EQ(result.height(), h);
        // Wide enough for the stripes to show: the clear one keeps the picture, the opaque one is the mark.
        if (w >= 30) {
            // For w = 37 this reads x = 3 and x = 18, with stripes about 12 pixels wide. Narrower
            // pictures have their size checked and nothing more.
            expectNear(pixelAt(result, w / 12, h / 2), {9, 9, 9}, 1.0);
            expectNear(pixelAt(result, w / 2, h / 2), {200, 100, 50}, 1.0);
        }
    }
}

// The hidden file and the sub-folder are both listed and give one skip line each. Having no
// picture to watermark is not an error, unlike a base folder that cannot be listed.
TEST_F(batchTest, onlyNonPictureEntriesWriteNothingAndSucceed) {
    save(stripedMask({200, 100, 50}), mark);
    writeBytes(base / ".hidden", "x");
    fs::create_directory(base / "sub");
    const batchRun run = runBatch(base, mark, out);
    ASSERT_FALSE(run.error);
    EXPECT_EQ(run.out, skip + skip);
    EXPECT_TRUE(namesIn(out).empty());
}

// A stop keeps what is finished by then, in listing order, each file heard of; the rest is not
// begun or is dropped unnamed. No more pictures than the pool has threads are ever made ahead of
// the last one named, so with twice as many some are left however slowly the batch is named.
TEST_F(batchTest, stopRequestKeepsTheFinishedPrefix) {
    save(stripedMask({200, 100, 50}), mark);
    std::vector<std::string> names;
    // Starting at 100 keeps the numbers at three digits, so sorting by name gives the order of
    // creation, which the prefix check relies on. With 4 threads this makes 10 pictures, with 1
    // thread 8.
    for (unsigned i = 0; i < std::max(8u, 2 * poolThreads(0) + 2); ++i) names.push_back("p" + std::to_string(100 + i) + ".png");
    for (std::size_t i = 0; i < names.size(); ++i) save(noisePicture(600, 400, 3, int(i)), base / names[i]);
    recordingObserver observer;
    observer.stopAfter = 1;
    // A requested stop is a normal end of the batch, not a failure.
    ASSERT_FALSE(runBatch(base, mark, out, &observer).error);
    const std::set<std::string> keptNames = namesIn(out);
    const std::vector<std::string> kept(keptNames.begin(), keptNames.end());
    ASSERT_GE(kept.size(), 1u);
    EXPECT_LT(kept.size(), names.size());
    // The names come out of a set and are thus sorted, like `names`. Equality with its beginning
    // shows that no picture in the middle was left out and none after the stop was kept.
    EXPECT_EQ(kept, std::vector<std::string>(names.begin(), names.begin() + std::ptrdiff_t(kept.size())));
    EXPECT_EQ(observer.done, kept);
    // Work dropped by the stop must not leave its half-written files in the output folder.
    EXPECT_TRUE(temporaryNamesIn(out).empty());
}

TEST_F(batchTest, resultKeepsThePicturesColourProfile) {
    save(stripedMask({200, 100, 50}), mark);
    // Display P3, not the sRGB profile a writer might put in by itself.
    const VImage withProfile = solid(30, 10, {10, 20, 30}).icc_transform("p3", VImage::option()->set("input_profile", "srgb"));
    save(withProfile, base / "icc.png");
    const auto profileOf = [](const fs::path& file) {
        const VImage image = load(file);
        // Asked first because get_blob throws when the field is missing; the test then gets a
        // readable text instead.
        if (!image.get_typeof(VIPS_META_ICC_NAME)) return std::string("(no profile)");
        std::size_t size = 0;
        const void* data = image.get_blob(VIPS_META_ICC_NAME, &size);
        // The blob belongs to the image, which ends with this function, so the bytes are copied
        // into the string.
        return std::string(static_cast<const char*>(data), size);
    };
    const std::string profile = profileOf(base / "icc.png");
    // Guards the comparison below: if the source had no profile, both sides would read "(no
    // profile)" and match.
    ASSERT_GT(profile.size(), 100u);
    ASSERT_NE(profile.find("P3"), std::string::npos);
    ASSERT_FALSE(runBatch(base, mark, out).error);
    EXPECT_EQ(profileOf(out / "icc.png"), profile);
}

// Plain relative names do here, as none of these calls needs the folders to exist. The output
// folder is not printed but can still be read back through its own getter.
TEST(directoryManager, displayDirsWritesBaseThenWatermark) {
    ::testing::internal::CaptureStdout();
    directoryManager job("Pictures", "logo.png", "Marked");
    job.displayDirs();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Pictures\nlogo.png\n");
    EXPECT_EQ(job.returnImageDir(), "Pictures");
    EXPECT_EQ(job.returnWatermarkDir(), "logo.png");
    EXPECT_EQ(job.returnOutputDir(), "Marked");
}

}  // namespace
}  // namespace pelmora
