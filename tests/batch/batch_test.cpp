// The whole batch through imageManager::watermark: what it writes, what it refuses, what it leaves.
#include "pelmora.hpp"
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

const std::string skip = "This is not an image, but a folder, ignore this.\n";

struct batchRun {
    std::string out;                   // standard output: the skip lines
    std::optional<std::string> error;  // the batch's failure, if any
};

batchRun runBatch(const fs::path& base, const fs::path& watermark, const fs::path& output,
                  batchObserver* observer = nullptr) {
    batchRun run;
    ::testing::internal::CaptureStdout();
    try {
        directoryManager(base, watermark, output).runScript(observer);
    } catch (const pelmoraError& error) {
        run.error = error.what();
    }
    run.out = ::testing::internal::GetCapturedStdout();
    return run;
}

// Three vertical stripes of one colour whose mask is 0, 255 and 128.
VImage stripedMask(const std::vector<double>& colour, int stripe = 10) {
    std::vector<VImage> parts;
    for (const double alpha : {0.0, 255.0, 128.0}) {
        std::vector<double> pixel = colour;
        pixel.push_back(alpha);
        parts.push_back(solid(stripe, stripe, pixel));
    }
    VImage image = VImage::arrayjoin(parts, VImage::option()->set("across", 3));
    return image.copy(VImage::option()->set("interpretation",
                                            colour.size() == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
}

// The value the mix gives: m * watermark + (1 - m) * picture.
double mixed(double mask, double mark, double below) { return mask / 255.0 * mark + (1.0 - mask / 255.0) * below; }

// Stripe centres of a 300 x 100 result.
constexpr int stripeX[] = {50, 150, 250};
constexpr double stripeMask[] = {0, 255, 128};

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t band = 0; band < actual.size(); ++band)
        EXPECT_NEAR(actual[band], expected[band], tolerance) << "band " << band;
}

class batchTest : public ::testing::Test {
protected:
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
};

TEST_F(batchTest, typicalBatchCopiesSkipsAndWatermarks) {
    save(quadrants(64, 48), base / "a.jpg");
    save(solid(40, 30, {10, 20, 30}), base / "b.png");
    writeBytes(base / "notes.txt", "not a picture\n");
    save(stripedMask({200, 100, 50}), mark);

    recordingObserver observer;
    const batchRun run = runBatch(base, mark, out, &observer);

    ASSERT_FALSE(run.error) << *run.error;
    EXPECT_EQ(run.out, skip);
    EXPECT_EQ(namesIn(base), (std::set<std::string>{"a.jpg", "a.jpg.png", "b.png", "notes.txt"}));
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.jpg.png", "b.png"}));
    EXPECT_EQ(observer.toWatermark, 2u);
    EXPECT_EQ(observer.done.size(), 2u);
    EXPECT_EQ(observer.copies, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(observer.skipped, std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(load(out / "a.jpg.png").width(), 64);
}

TEST_F(batchTest, mixFollowsTheMaskPerPictureFormat) {
    save(stripedMask({200, 100, 50}), mark);
    struct row {
        const char* name;
        VImage picture;
        std::function<std::vector<double>(double mask)> expected;
        double tolerance;
    };
    const double greyOfMark = VImage::black(1, 1, VImage::option()->set("bands", 3))
                                  .new_from_image({200, 100, 50})
                                  .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                                  .colourspace(VIPS_INTERPRETATION_B_W)
                                  .getpoint(0, 0)[0];
    const double alphaOver128 = 255.0 * (128.0 / 255.0 + (1 - 128.0 / 255.0) * 128.0 / 255.0);
    const row rows[] = {
        {"colour.png", solid(300, 100, {10, 20, 30}),
         [](double m) { return std::vector<double>{mixed(m, 200, 10), mixed(m, 100, 20), mixed(m, 50, 30)}; }, 1.0},
        {"grey.png", solid(300, 100, {100}), [&](double m) { return std::vector<double>{mixed(m, greyOfMark, 100)}; }, 1.0},
        {"deep.png", solid(300, 100, {1000, 2000, 3000}, VIPS_FORMAT_USHORT),
         [](double m) {
             return std::vector<double>{mixed(m, 200 * 257.0, 1000), mixed(m, 100 * 257.0, 2000), mixed(m, 50 * 257.0, 3000)};
         },
         300.0},
        {"opaque-rgba.png", solid(300, 100, {10, 20, 30, 255}),
         [](double m) { return std::vector<double>{mixed(m, 200, 10), mixed(m, 100, 20), mixed(m, 50, 30), 255}; }, 1.0},
        // Half-transparent picture: alpha composites "over", colours follow.
        {"half-alpha.png", solid(300, 100, {10, 20, 30, 128}),
         [&](double m) {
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
        EXPECT_EQ(result.bands(), row.picture.bands());
        EXPECT_EQ(result.format(), row.picture.format());
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("mask " + std::to_string(stripeMask[i]));
            expectNear(pixelAt(result, stripeX[i], 50), row.expected(stripeMask[i]), row.tolerance);
        }
    }
}

TEST_F(batchTest, everyKindOfMaskingWatermark) {
    struct row {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::vector<double> atMask255;  // the picture below is (10, 20, 30)
    };
    const VImage stripes = stripedMask({200, 100, 50});
    const VImage greyStripes = solid(10, 10, {0}).join(solid(10, 10, {255}), VIPS_DIRECTION_HORIZONTAL)
                                   .join(solid(10, 10, {128}), VIPS_DIRECTION_HORIZONTAL);
    const row rows[] = {
        {"rgba.png", [&](const fs::path& f) { save(stripes, f); }, {200, 100, 50}},
        {"grey-alpha.png", [&](const fs::path& f) { save(stripedMask({200}), f); }, {200, 200, 200}},
        // Grey and one-bit watermarks are their own mask: white where they are white.
        {"grey.png", [&](const fs::path& f) { save(greyStripes, f); }, {255, 255, 255}},
        {"one-bit.png",
         [&](const fs::path& f) { greyStripes.pngsave(f.c_str(), VImage::option()->set("bitdepth", 1)); },
         {255, 255, 255}},
        {"palette.png",
         [&](const fs::path& f) { stripes.pngsave(f.c_str(), VImage::option()->set("palette", true)); },
         {200, 100, 50}},
        {"transparent.gif", [&](const fs::path& f) { save(stripes, f); }, {200, 100, 50}},
    };
    save(solid(300, 100, {10, 20, 30}), base / "p.png");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.make(dir / row.name);
        const batchRun run = runBatch(base, dir / row.name, out);
        ASSERT_FALSE(run.error) << *run.error;
        const VImage result = load(out / "p.png");
        expectNear(pixelAt(result, stripeX[0], 50), {10, 20, 30}, 1.0);
        expectNear(pixelAt(result, stripeX[1], 50), row.atMask255, 8.0);  // palettes quantise a little
    }
}

TEST_F(batchTest, refusedWatermarksStopBeforeAnythingIsWritten) {
    const VImage colour = solid(30, 10, {200, 100, 50});
    struct row {
        const char* name;
        std::function<fs::path()> make;
        const char* inMessage;
    };
    const row rows[] = {
        {"colour without alpha", [&] { save(colour, dir / "rgb.png"); return dir / "rgb.png"; }, "no transparency"},
        {"palette without transparency",
         [&] {
             colour.pngsave((dir / "pal.png").c_str(), VImage::option()->set("palette", true));
             return dir / "pal.png";
         },
         "no transparency"},
        {"GIF without transparency", [&] { save(colour, dir / "o.gif"); return dir / "o.gif"; }, "transparen"},
        {"JPEG", [&] { save(colour, dir / "w.jpg"); return dir / "w.jpg"; }, "no transparency"},
        {"CMYK JPEG",
         [&] {
             save(colour, dir / "c.png");
             EXPECT_TRUE(imageMagickConvert({(dir / "c.png").native(), "-colorspace", "CMYK", (dir / "c.jpg").native()}));
             return dir / "c.jpg";
         },
         "CMYK"},
        {"damaged PNG",
         [&] {
             save(stripedMask({1, 2, 3}), dir / "d.png");
             const std::string bytes = readBytes(dir / "d.png");
             writeBytes(dir / "d.png", bytes.substr(0, bytes.size() / 2));
             return dir / "d.png";
         },
         "d.png"},
        {"text file", [&] { writeBytes(dir / "t.png", "hello"); return dir / "t.png"; }, "not a picture"},
        {"missing file", [&] { return dir / "missing.png"; }, "missing.png"},
        {"a folder", [&] { return dir.path(); }, "folder"},
        {"empty path", [&] { return fs::path(); }, "no watermark given"},
    };
    save(quadrants(20, 20), base / "a.jpg");
    save(quadrants(20, 20), base / "b.png");
    const auto before = snapshot(base);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path watermark = row.make();
        const batchRun run = runBatch(base, watermark, out);
        ASSERT_TRUE(run.error);
        EXPECT_NE(run.error->find(row.inMessage), std::string::npos) << *run.error;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(snapshot(base), before);
        EXPECT_TRUE(namesIn(out).empty());
    }
}

TEST_F(batchTest, failuresEndTheBatchAndKeepWhatWasWritten) {
    save(stripedMask({200, 100, 50}), mark);
    struct row {
        const char* name;
        std::function<void()> arrange;
        std::function<fs::path()> baseDir;
        std::function<fs::path()> outDir;
        const char* inMessage;
        std::string stdoutText;
        std::set<std::string> baseAfter;  // names in the base folder afterwards (when it exists)
        std::set<std::string> outAfter;
    };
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
        fs::remove_all(base);
        fs::remove_all(out);
        fs::create_directory(base);
        fs::create_directory(out);
        row.arrange();
        const batchRun run = runBatch(row.baseDir(), mark, row.outDir());
        ASSERT_TRUE(run.error);
        EXPECT_NE(run.error->find(row.inMessage), std::string::npos) << *run.error;
        EXPECT_EQ(run.out, row.stdoutText);
        EXPECT_EQ(namesIn(base), row.baseAfter);
        EXPECT_EQ(namesIn(out), row.outAfter);
    }
}

TEST_F(batchTest, damagedPngEntryEndsTheBatchAfterThePicturesBeforeIt) {
    save(stripedMask({200, 100, 50}), mark);
    for (const char* name : {"p1.png", "p2.png", "p3.png", "p4.png"}) save(solid(12, 8, {1, 2, 3}), base / name);
    writeBytes(base / "bad.png", "\x89PNG\r\n\x1a\n garbage");

    recordingObserver observer;
    const batchRun run = runBatch(base, mark, out, &observer);
    ASSERT_TRUE(run.error);
    EXPECT_NE(run.error->find("bad.png"), std::string::npos) << *run.error;
    // Exactly the pictures listed before the damaged one were written.
    std::set<std::string> before;
    for (const auto& name : observer.started) {
        if (name == "bad.png") break;
        before.insert(name);
    }
    EXPECT_EQ(namesIn(out), before);
    for (const auto& name : before) EXPECT_EQ(load(out / name).width(), 12);
}

TEST_F(batchTest, outputEqualToBaseReplacesEachPictureOnceInPlace) {
    save(stripedMask({200, 100, 50}), mark);
    const VImage original = solid(300, 100, {10, 20, 30});
    save(original, base / "b.png");
    save(quadrants(300, 100), base / "a.jpg");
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
    expectNear(pixelAt(result, stripeX[2], 50), {mixed(128, 200, 10), mixed(128, 100, 20), mixed(128, 50, 30)}, 1.0);
}

TEST_F(batchTest, aCopyNeverReplacesAFileItDidNotMake) {
    save(stripedMask({200, 100, 50}), mark);
    quadrants(20, 20).pngsave((base / "logo").c_str());  // a PNG without extension
    save(solid(20, 20, {1, 2, 3}), base / "logo.png");  // the user's own picture
    const std::string userLogo = readBytes(base / "logo.png");

    const batchRun run = runBatch(base, mark, out);
    ASSERT_FALSE(run.error) << *run.error;
    EXPECT_EQ(run.out, skip);
    EXPECT_EQ(readBytes(base / "logo.png"), userLogo);
}

TEST_F(batchTest, anEarlierCopyOfTheSameSourceIsReplaced) {
    save(stripedMask({200, 100, 50}), mark);
    save(solid(20, 20, {255, 0, 0}), base / "photo.tif");
    ASSERT_FALSE(runBatch(base, mark, out).error);
    save(solid(20, 20, {0, 0, 255}), base / "photo.tif");

    const batchRun again = runBatch(base, mark, out);
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(again.out, "");
    expectNear(pixelAt(load(base / "photo.tif.png"), 5, 5), {0, 0, 255}, 0.0);

}

TEST_F(batchTest, aCopyOfAnotherSourceUnderTheCopysNameIsLeftAlone) {
    save(stripedMask({200, 100, 50}), mark);
    save(solid(20, 20, {255, 0, 0}), base / "x.tif");
    ASSERT_FALSE(runBatch(base, mark, out).error);
    // Pelmora's copy of x.tif now stands where photo.tif's copy would go.
    fs::rename(base / "x.tif.png", base / "photo.tif.png");
    fs::remove(base / "x.tif");
    save(solid(20, 20, {0, 255, 0}), base / "photo.tif");
    const std::string before = readBytes(base / "photo.tif.png");

    const batchRun run = runBatch(base, mark, out);
    ASSERT_FALSE(run.error) << *run.error;
    EXPECT_EQ(run.out, skip);
    EXPECT_EQ(readBytes(base / "photo.tif.png"), before);
}

TEST_F(batchTest, aConvertedPicturesResultEqualsWatermarkingItsCopy) {
    save(stripedMask({200, 100, 50}), mark);
    const VImage photo = quadrants(60, 40) * 0.7 + VImage::gaussnoise(60, 40) * 0.3;
    save(photo.cast(VIPS_FORMAT_UCHAR), base / "photo.jpg");
    VImage turned = photo.cast(VIPS_FORMAT_UCHAR).copy();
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
    for (const auto& name : namesIn(base))
        if (name.ends_with(".png")) fs::copy_file(base / name, copies / name);
    ASSERT_FALSE(runBatch(copies, mark, again).error);
    ASSERT_EQ(namesIn(out).size(), 6u);
    for (const auto& name : namesIn(out)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readBytes(out / name), readBytes(again / name));
    }
}

TEST_F(batchTest, namesThatAreNotUtf8StillWork) {
    save(stripedMask({200, 100, 50}), mark);
    save(quadrants(16, 16), base / "caf\xe9.jpg");
    save(quadrants(16, 16), base / "na\xefve.png");
    const batchRun run = runBatch(base, mark, out);
    ASSERT_FALSE(run.error) << *run.error;
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"caf\xe9.jpg.png", "na\xefve.png"}));
}

TEST_F(batchTest, resultsHaveEachPicturesExactSize) {
    save(stripedMask({200, 100, 50}), mark);
    const std::pair<int, int> sizes[] = {{37, 91}, {300, 7}, {1, 1}, {1, 50}, {641, 479}};
    for (const auto& [w, h] : sizes) save(solid(w, h, {9, 9, 9}), base / (std::to_string(w) + "x" + std::to_string(h) + ".png"));
    ASSERT_FALSE(runBatch(base, mark, out).error);
    for (const auto& [w, h] : sizes) {
        const VImage result = load(out / (std::to_string(w) + "x" + std::to_string(h) + ".png"));
        EXPECT_EQ(result.width(), w);
        EXPECT_EQ(result.height(), h);
    }
}

TEST_F(batchTest, onlyNonPictureEntriesWriteNothingAndSucceed) {
    save(stripedMask({200, 100, 50}), mark);
    writeBytes(base / ".hidden", "x");
    fs::create_directory(base / "sub");
    const batchRun run = runBatch(base, mark, out);
    ASSERT_FALSE(run.error);
    EXPECT_EQ(run.out, skip + skip);
    EXPECT_TRUE(namesIn(out).empty());
}

TEST_F(batchTest, stopRequestEndsTheBatchBetweenPictures) {
    save(stripedMask({200, 100, 50}), mark);
    for (const char* name : {"a.png", "b.png", "c.png"}) save(solid(8, 8, {1, 2, 3}), base / name);
    recordingObserver observer;
    observer.stopAfter = 1;
    ASSERT_FALSE(runBatch(base, mark, out, &observer).error);
    EXPECT_EQ(namesIn(out).size(), 1u);
}

TEST_F(batchTest, resultKeepsThePicturesColourProfile) {
    save(stripedMask({200, 100, 50}), mark);
    const VImage withProfile = solid(30, 10, {10, 20, 30}).icc_transform("srgb", VImage::option()->set("input_profile", "srgb"));
    ASSERT_TRUE(withProfile.get_typeof(VIPS_META_ICC_NAME));
    save(withProfile, base / "icc.png");
    ASSERT_FALSE(runBatch(base, mark, out).error);
    EXPECT_TRUE(load(out / "icc.png").get_typeof(VIPS_META_ICC_NAME));
}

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
