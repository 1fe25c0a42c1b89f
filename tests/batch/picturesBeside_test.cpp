// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// With a pool of many threads the watermark pass computes several pictures at once, each beside
// the others. Whatever the machine, the pass must write, report and refuse exactly what it does one
// picture at a time: the same bytes, the same events, the same message for a damaged picture.
#include "batch/copiesMade.hpp"
#include "batch/folderWalk.hpp"
#include "batch/keptFile.hpp"
#include "batch/watermarkPass.hpp"
#include "pelmora.hpp"
#include "pelmoraError.hpp"
#include "pixels/watermarkImage.hpp"
#include "png/workerPool.hpp"
#include "support/fixtureBytes.hpp"
#include "support/passJob.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <system_error>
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

// Files this process is writing in `folder` and that have no name yet: each one a picture in
// flight (unnamed files show as deleted, the fallback's under their hidden temporary names).
std::size_t filesInTheMaking(const fs::path& folder) {
    std::size_t count = 0;
    const std::string prefix = fs::weakly_canonical(folder).native() + "/";
    for (const auto& link : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(link.path(), error).native();
        if (error || target.rfind(prefix, 0) != 0) continue;
        const std::string name = target.substr(prefix.size());
        const std::string deleted = " (deleted)";
        if (name.find('/') != std::string::npos) continue;
        if (name.rfind(".pelmora-", 0) == 0 ||
            (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0))
            ++count;
    }
    return count;
}

// Looks at the folders each time the batch asks whether to stop (between pictures and while it
// waits for them): how many files were in the making at once, and whether the slow picture was
// still in flight when the one before it was reported done.
class inFlightWatch : public recordingObserver {
public:
    inFlightWatch(fs::path base, fs::path out, fs::path beforeSlow)
        : base_(std::move(base)), out_(std::move(out)), beforeSlow_(std::move(beforeSlow)) {}
    bool stopRequested() override {
        mostCopies = std::max(mostCopies, filesInTheMaking(base_));
        mostResults = std::max(mostResults, filesInTheMaking(out_));
        return false;
    }
    void pictureDone(const fs::path& name) override {
        recordingObserver::pictureDone(name);
        if (name == beforeSlow_) slowStillInFlight = filesInTheMaking(out_) > 0;
    }
    std::size_t mostCopies = 0, mostResults = 0;
    bool slowStillInFlight = false;

private:
    fs::path base_, out_, beforeSlow_;
};

struct batchKind {
    const char* label;
    outputSettings output;
    bool makesCopies;
};

void PrintTo(const batchKind& kind, std::ostream* out) { *out << kind.label; }

class everyKindOfBatch : public ::testing::TestWithParam<batchKind> {};

// Every kind of batch computes pictures side by side and reports each as soon as those before it
// are done: the picture before a slow one is reported while the slow one is still being made.
TEST_P(everyKindOfBatch, runsPicturesSideBySideAndReportsThemAsTheyFinish) {
    const batchKind& kind = GetParam();
    const tempDir scratch;
    const fs::path base = scratch.folder("base");
    const fs::path folder = kind.output.recursive ? scratch.folder("base/sub") : base;
    const fs::path out = scratch.folder("out");
    const fs::path mark = scratch / "mark.png";
    save(noisePicture(120, 40, 4, 99), mark);
    save(incompressibleNoise(60, 40, 1), folder / "a.png");
    save(incompressibleNoise(900, 700, 2), folder / "b.png");
    save(incompressibleNoise(3200, 2400, 3), folder / "c.png");
    for (const char* name : {"d.jpg", "e.jpg", "f.jpg"}) save(incompressibleNoise(1600, 1200, int(name[0])), folder / name);
    const fs::path prefix = kind.output.recursive ? fs::path("sub") : fs::path();
    inFlightWatch observer(folder, out / prefix, prefix / "b.png");
    outputSettings output = kind.output;
    output.threads = 8;
    directoryManager(base, mark, out, {}, output).runScript(&observer);

    EXPECT_EQ(observer.done.size(), 6u);
    EXPECT_TRUE(observer.slowStillInFlight) << "b.png was reported only once c.png was finished";
    EXPECT_GE(observer.mostResults, 2u) << "never two results in the making at once";
    if (kind.makesCopies) {
        EXPECT_GE(observer.mostCopies, 2u) << "never two copies in the making at once";
    }
}

INSTANTIATE_TEST_SUITE_P(
    batch, everyKindOfBatch,
    ::testing::Values(batchKind{"pngWithCopies", {}, true}, batchKind{"withoutCopies", {.copies = false}, false},
                      batchKind{"jpeg", {.format = outputFormat::jpeg}, false},
                      batchKind{"sameFormat", {.format = outputFormat::same}, false},
                      batchKind{"subFolders", {.recursive = true}, true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pelmora::testing
