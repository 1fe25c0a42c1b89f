// With a pool of many threads the watermark pass computes several pictures at once, each beside
// the others. Whatever the machine, the pass must write, report and refuse exactly what it does one
// picture at a time: the same bytes, the same events, the same message for a damaged picture.
#include "batch/copiesMade.hpp"
#include "batch/folderWalk.hpp"
#include "batch/keptFile.hpp"
#include "batch/watermarkPass.hpp"
#include "pelmoraError.hpp"
#include "pixels/watermarkImage.hpp"
#include "png/workerPool.hpp"
#include "support/fixtureBytes.hpp"
#include "support/passJob.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using vips::VImage;

struct passRecord {
    std::vector<std::string> started, done;
    std::string error;
    std::map<std::string, std::string> files;
};

// One watermark pass over `base` into a fresh `out`, its PNGs compressed on `threads` threads: one
// picture at a time on 1, several side by side on 16.
passRecord watermarkPass(const fs::path& base, const fs::path& mark, const fs::path& out, unsigned threads) {
    recordingObserver observer;
    passJob pass(base, out, watermarkImage::open(mark), observer, threads);
    pass.job.watermarkFile = keptFile(mark);
    passRecord record;
    try {
        runWatermarkPass(pass.job, copiesMade{});
    } catch (const pelmoraError& error) {
        record.error = error.what();
    }
    record.started = observer.started;
    record.done = observer.done;
    record.files = snapshot(out);
    return record;
}

// Pictures of every kind the writer takes, large enough to be many strips each.
void writePictures(const fs::path& base) {
    save(noisePicture(700, 500, 3, 1), base / "colour.png");
    save(noisePicture(640, 480, 1, 2), base / "grey.png");
    save(noisePicture(500, 400, 4, 3), base / "withAlpha.png");
    save(noisePicture(300, 200, 3, 4).cast(VIPS_FORMAT_USHORT).copy(VImage::option()->set(
             "interpretation", VIPS_INTERPRETATION_RGB16)),
         base / "deep.png");
    for (int i = 0; i < 8; ++i) save(incompressibleNoise(400 + 40 * i, 300, 10 + i), base / ("noise" + std::to_string(i) + ".png"));
}

struct damageRow {
    const char* label;
    bool damaged;  // a truncated PNG among the pictures, wherever the listing puts it
};

class picturesBeside : public ::testing::TestWithParam<damageRow> {};

TEST_P(picturesBeside, passIsAsOnePictureAtATime) {
    const damageRow& row = GetParam();
    const tempDir scratch;
    const fs::path base = scratch.folder("base");
    const fs::path mark = scratch / "mark.png";
    save(noisePicture(120, 40, 4, 99), mark);
    writePictures(base);
    if (row.damaged) writeBytes(base / "cut.png", firstHalf(pngOf(noisePicture(900, 700, 3, 5))));

    const passRecord alone = watermarkPass(base, mark, scratch.folder("alone"), 1);
    if (row.damaged) {
        ASSERT_NE(alone.error.find("cut.png"), std::string::npos) << alone.error;
    } else {
        ASSERT_EQ(alone.error, "");
    }
    // Often enough for libvips's lost failures among its threads to show.
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path out = scratch.folder("beside" + std::to_string(run));
        const passRecord beside = watermarkPass(base, mark, out, 16);
        EXPECT_EQ(beside.error, alone.error);
        EXPECT_EQ(beside.started, alone.started);
        EXPECT_EQ(beside.done, alone.done);
        EXPECT_EQ(beside.files, alone.files);
        EXPECT_TRUE(temporaryNamesIn(out).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(watermarkPass, picturesBeside,
                         ::testing::Values(damageRow{"noDamage", false}, damageRow{"damagedPicture", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pelmora::testing
