// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Steps run side by side and named as soon as they can be. Whatever the bounds, what the observer
// hears, which files are kept and their bytes must be those of steps written one by one, through
// stops, refusals and failures; and a step is never held back by those after it.
#include "batch/stepRunner.hpp"
#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "png/savePng.hpp"
#include "png/workerPool.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using vips::VImage;

constexpr int entries = 6;

// Noise, so that each picture is several strips and compresses differently from the next.
std::vector<VImage> noisyPictures() {
    std::vector<VImage> pictures;
    for (int i = 0; i < entries; ++i) {
        const auto band = [&](int salt) {
            return VImage::gaussnoise(120 + 20 * i, 1200, VImage::option()->set("seed", 10 * i + salt))
                .cast(VIPS_FORMAT_UCHAR);
        };
        pictures.push_back(VImage::bandjoin({band(0), band(1), band(2)}).copy_memory());
    }
    return pictures;
}

fs::path nameOf(int entry) { return "p" + std::to_string(entry) + ".png"; }

// Waits until `condition` holds, at most a minute, so that a fault fails rather than hangs.
bool waitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return condition();
}

// What the runner's observer is asked and told, as one line of events.
class eventLog : public batchObserver {
public:
    explicit eventLog(int stopAfter) : stopAfter_(stopAfter) {}
    void note(const std::string& event) {
        const std::lock_guard lock(mutex_);
        if (!events_.empty()) events_ += ' ';
        events_ += event;
        if (event[0] == 'd') ++done_;
        heard_.notify_all();
    }
    // Waits (at most a minute, so a fault fails rather than hangs) until `count` steps are done.
    bool waitForDone(int count) {
        std::unique_lock lock(mutex_);
        return heard_.wait_for(lock, std::chrono::minutes(1), [&] { return done_ >= count; });
    }
    bool stopRequested() override {
        const std::lock_guard lock(mutex_);
        return stopAfter_ >= 0 && done_ >= stopAfter_;
    }
    std::string events() {
        const std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable heard_;
    std::string events_;
    int done_ = 0;
    const int stopAfter_;
};

struct scenario {
    const char* label;
    int refusedAt = 0;          // the entry that has nothing to write, only a skip line
    int unreadableAt = 0;       // the entry whose picture cannot be read, alone or beside others
    int commitFailsAt = 0;      // the entry whose file cannot be named (a folder is in its way)
    int pixelsFailAt = 0;       // the entry whose pixels cannot be decoded, alone or beside others
    int failsBesideAt = 0;      // the entry whose pixels fail only beside others (an error not its own)
    int readFailsBesideAt = 0;  // the same, before its file is begun
    bool failureSkips = false;  // a failure is the entry's own skip, as with copies
    std::string events = {};    // what the observer hears: a = started, d = done, s = skipped, f = failed
    std::string error = {};     // the failure that ends the run, with the folder as OUT
};

void PrintTo(const scenario& row, std::ostream* out) { *out << row.label; }

const scenario scenarios[] = {
    {.label = "everyEntry", .events = "a1 d1 a2 d2 a3 d3 a4 d4 a5 d5 a6 d6"},
    {.label = "refusedThird", .refusedAt = 3, .events = "a1 d1 a2 d2 a3 s3 a4 d4 a5 d5 a6 d6"},
    {.label = "unreadableThird",
     .unreadableAt = 3,
     .events = "a1 d1 a2 d2 a3",
     .error = "cannot read p3.png: damaged picture"},
    {.label = "thirdCannotBeNamed",
     .commitFailsAt = 3,
     .events = "a1 d1 a2 d2 a3",
     .error = "cannot write OUT/p3.png: a folder of that name is in the way"},
    {.label = "damagedThird",
     .pixelsFailAt = 3,
     .events = "a1 d1 a2 d2 a3",
     .error = "cannot read p3.png: damaged picture"},
    {.label = "thirdFailsOnlyBesideOthers", .failsBesideAt = 3, .events = "a1 d1 a2 d2 a3 d3 a4 d4 a5 d5 a6 d6"},
    {.label = "thirdIsReadWrongOnlyBesideOthers",
     .readFailsBesideAt = 3,
     .events = "a1 d1 a2 d2 a3 d3 a4 d4 a5 d5 a6 d6"},
    {.label = "thirdCannotBeNamedAndIsSkipped",
     .commitFailsAt = 3,
     .failureSkips = true,
     .events = "a1 d1 a2 d2 a3 f3 a4 d4 a5 d5 a6 d6"},
    {.label = "damagedThirdIsSkipped",
     .pixelsFailAt = 3,
     .failureSkips = true,
     .events = "a1 d1 a2 d2 a3 f3 a4 d4 a5 d5 a6 d6"},
};

// The bounds every row runs under: one by one, a few made ahead, and side by side on lanes.
const runnerBounds boundsTried[] = {
    {.lanes = 0, .pictures = 0, .strips = 10}, {.lanes = 0, .pictures = 3, .strips = 10},
    {.lanes = 2, .pictures = 2, .strips = 10}, {.lanes = 3, .pictures = 8, .strips = 10},
};

std::string boundsText(const runnerBounds& bounds) {
    return std::to_string(bounds.lanes) + " lanes, " + std::to_string(bounds.pictures) + " pictures ahead";
}

struct runResult {
    std::string events;
    std::string error;
};

std::string withFolderAsOut(std::string message, const fs::path& out) {
    const std::string folder = out.native();
    if (const auto at = message.find(folder); at != std::string::npos) message.replace(at, folder.size(), "OUT");
    return message;
}

stepWork stepFor(const scenario& row, int i, const std::vector<VImage>& pictures, const fs::path& out,
                 eventLog& log) {
    const std::string n = std::to_string(i);
    const fs::path target = out / nameOf(i);
    stepWork work{.make = [&row, &pictures, &log, i, n, target](const writeContext& context) -> entryOutcome {
                      const bool beside = sharedImageLibraryLog::here();
                      if (i == row.unreadableAt || (beside && i == row.readFailsBesideAt))
                          throw cannotRead("p3.png", "damaged picture");
                      if (i == row.commitFailsAt) fs::create_directory(target);
                      if (i == row.refusedAt) return {.done = [&log, n] { log.note("s" + n); }};
                      if (i == row.pixelsFailAt || (beside && i == row.failsBesideAt))
                          throw cannotRead("p3.png", "damaged picture");
                      return {.file = beginPng(pictures[std::size_t(i - 1)], target, target, {.context = context}),
                              .done = [&log, n] { log.note("d" + n); }};
                  },
                  .started = [&log, n] { log.note("a" + n); }};
    if (row.failureSkips)
        work.absorb = [&log, n](const std::exception&) {
            log.note("f" + n);
            return true;
        };
    return work;
}

runResult runSteps(const scenario& row, const std::vector<VImage>& pictures, const fs::path& out,
                   const runnerBounds& bounds) {
    workerPool pool(4);
    eventLog log(-1);
    runResult result;
    try {
        stepRunner runner(log, pool, bounds);
        for (int i = 1; i <= entries; ++i)
            if (!runner.add(stepFor(row, i, pictures, out, log))) break;
        runner.finishAll();
    } catch (const pelmoraError& error) {
        result.error = withFolderAsOut(error.what(), out);
    }
    result.events = log.events();
    return result;
}

// Each file as written alone.
std::map<std::string, std::string> writtenAlone(const std::vector<VImage>& pictures, const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (int i = 1; i <= entries; ++i) {
        savePng(pictures[std::size_t(i - 1)], folder / nameOf(i), folder / nameOf(i));
        files[nameOf(i)] = readBytes(folder / nameOf(i));
    }
    return files;
}

class stepsRun : public ::testing::TestWithParam<scenario> {};

TEST_P(stepsRun, areHeardAndKeptAsOneByOne) {
    const scenario& row = GetParam();
    const std::vector<VImage> pictures = noisyPictures();
    tempDir scratch;
    const std::map<std::string, std::string> alone = writtenAlone(pictures, scratch.folder("alone"));
    std::map<std::string, std::string> expected;
    for (int i = 1; i <= entries; ++i)
        if ((" " + row.events + " ").find(" d" + std::to_string(i) + " ") != std::string::npos)
            expected[nameOf(i)] = alone.at(nameOf(i));
    int run = 0;
    for (const runnerBounds& bounds : boundsTried) {
        SCOPED_TRACE(boundsText(bounds));
        const fs::path out = scratch.folder("out" + std::to_string(run++));
        const runResult result = runSteps(row, pictures, out, bounds);
        EXPECT_EQ(result.events, row.events);
        EXPECT_EQ(result.error, row.error);
        std::map<std::string, std::string> kept = snapshot(out);
        if (row.commitFailsAt != 0) {
            EXPECT_TRUE(fs::is_directory(out / nameOf(row.commitFailsAt)));
            kept.erase(nameOf(row.commitFailsAt));
        }
        EXPECT_EQ(kept, expected);
        EXPECT_TRUE(temporaryNamesIn(out).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(stepRunner, stepsRun, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.label); });

// A stop keeps the steps made by then: a prefix of them, each whole and heard of, and nothing of
// the rest; a failure after the stop is not reached.
struct stopRow {
    const char* label;
    int stopAfter;      // done steps after which a stop is asked for
    int pixelsFailAt;   // a step that cannot be made
};

TEST(stepRunner, stopKeepsThePrefixMadeByThen) {
    const std::vector<VImage> pictures = noisyPictures();
    tempDir scratch;
    const std::map<std::string, std::string> alone = writtenAlone(pictures, scratch.folder("alone"));
    const stopRow rows[] = {{"beforeTheFirst", 0, 0}, {"afterTheSecond", 2, 0}, {"beforeAFailure", 2, 3},
                            {"afterTheFirstWithAFailureAhead", 1, 3}};
    int run = 0;
    for (const stopRow& stop : rows)
        for (const runnerBounds& bounds : boundsTried) {
            SCOPED_TRACE(std::string(stop.label) + ", " + boundsText(bounds));
            const fs::path out = scratch.folder("out" + std::to_string(run++));
            const scenario row{.label = "", .pixelsFailAt = stop.pixelsFailAt};
            workerPool pool(4);
            eventLog log(stop.stopAfter);
            {
                stepRunner runner(log, pool, bounds);
                int i = 1;
                while (i <= entries && runner.add(stepFor(row, i, pictures, out, log))) ++i;
                EXPECT_FALSE(runner.finishAll());
            }
            std::string prefix;
            std::map<std::string, std::string> expected;
            const std::string events = log.events();
            for (int i = 1; i <= entries && prefix.size() < events.size(); ++i) {
                prefix += (i > 1 ? " a" : "a") + std::to_string(i) + " d" + std::to_string(i);
                expected[nameOf(i)] = alone.at(nameOf(i));
            }
            EXPECT_EQ(events, prefix);
            EXPECT_EQ(snapshot(out), expected);
            EXPECT_GE(expected.size(), std::size_t(stop.stopAfter));
            if (stop.pixelsFailAt != 0) {
                EXPECT_LT(expected.size(), std::size_t(stop.pixelsFailAt));
            }
            // Exactly the steps done when made one by one, each named before the next begins.
            if (bounds.lanes == 0 && bounds.pictures == 0) {
                EXPECT_EQ(expected.size(), std::size_t(stop.stopAfter));
            }
            EXPECT_TRUE(temporaryNamesIn(out).empty());
        }
}

// A stop keeps the steps made while the step before them was still in flight, and a step still
// computing gives up at once rather than running to its end: the first step returns only once the
// second and third are made, and the fourth is a picture far too large to finish first.
TEST(stepRunner, stopKeepsWhatWasMadeMeanwhileAndGivesUpWhatIsInFlight) {
    const std::vector<VImage> pictures = noisyPictures();
    tempDir scratch;
    const fs::path out = scratch.folder("out");
    workerPool pool(4);
    eventLog log(1);
    std::atomic<int> madeAfterFirst = 0;
    std::atomic<bool> firstSawThem = false;
    const VImage huge = VImage::gaussnoise(12000, 12000).cast(VIPS_FORMAT_UCHAR);
    const auto png = [&](int i, const VImage& image, const writeContext& beside) {
        const std::string n = std::to_string(i);
        return entryOutcome{.file = beginPng(image, out / nameOf(i), out / nameOf(i), {.context = beside}),
                            .done = [&log, n] { log.note("d" + n); }};
    };
    const auto step = [&](int i) {
        return stepWork{.make =
                            [&, i](const writeContext& beside) {
                                if (i == 1) firstSawThem = waitUntil([&] { return madeAfterFirst == 2; });
                                entryOutcome made = png(i, i == 4 ? huge : pictures[std::size_t(i - 1)], beside);
                                if (i == 2 || i == 3) ++madeAfterFirst;
                                return made;
                            },
                        .started = [&log, i] { log.note("a" + std::to_string(i)); }};
    };
    {
        stepRunner runner(log, pool, {.lanes = 3, .pictures = 6, .strips = 10});
        int i = 1;
        while (i <= 5 && runner.add(step(i))) ++i;
        EXPECT_FALSE(runner.finishAll());
    }
    ASSERT_TRUE(firstSawThem);
    EXPECT_EQ(log.events(), "a1 d1 a2 d2 a3 d3");
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"p1.png", "p2.png", "p3.png"}));
    EXPECT_TRUE(temporaryNamesIn(out).empty());
}

// A slow step holds back no step before it, and steps run side by side on lanes: the first step
// waits until the second has begun, and the third until the first two are named. One by one, or
// with steps held back for a batch of them, this run would never end (the waits then fail).
TEST(stepRunner, stepsRunSideBySideAndAreNamedAsTheyFinish) {
    const std::vector<VImage> pictures = noisyPictures();
    tempDir scratch;
    const fs::path out = scratch.folder("out");
    workerPool pool(4);
    eventLog log(-1);
    std::atomic<bool> secondBegun = false;
    std::atomic<bool> firstSawSecond = false;
    std::atomic<bool> thirdSawNames = false;
    const auto step = [&](int i, const std::function<void()>& first) {
        const std::string n = std::to_string(i);
        return stepWork{.make =
                            [&, i, n, first](const writeContext& beside) {
                                first();
                                return entryOutcome{.file = beginPng(pictures[std::size_t(i - 1)], out / nameOf(i), out / nameOf(i), {.context = beside}),
                                                    .done = [&log, n] { log.note("d" + n); }};
                            },
                        .started = [&log, n] { log.note("a" + n); }};
    };
    {
        stepRunner runner(log, pool, {.lanes = 3, .pictures = 6, .strips = 10});
        ASSERT_TRUE(runner.add(step(1, [&] { firstSawSecond = waitUntil([&] { return secondBegun.load(); }); })));
        ASSERT_TRUE(runner.add(step(2, [&] { secondBegun = true; })));
        ASSERT_TRUE(runner.add(step(3, [&] { thirdSawNames = log.waitForDone(2); })));
        EXPECT_TRUE(runner.finishAll());
    }
    EXPECT_TRUE(firstSawSecond) << "the first step never saw the second begin beside it";
    EXPECT_TRUE(thirdSawNames) << "the first two steps were not named while the third was made";
    EXPECT_EQ(log.events(), "a1 d1 a2 d2 a3 d3");
}

// Pictures that their encoders hold whole share the memory given to the lanes: a second one starts
// beside the first only where both fit, whatever lanes are free.
TEST(stepRunner, lanesHoldNoMoreThanTheirMemory) {
    struct row {
        std::size_t memory;  // each of the three steps'
        bool besideEachOther;
    };
    for (const row& case_ : {row{40, true}, row{60, false}}) {
        SCOPED_TRACE(std::to_string(case_.memory) + " of 100 each");
        workerPool pool(2);
        eventLog log(-1);
        std::atomic<int> inFlight = 0;
        std::atomic<bool> sawTwo = false;
        {
            stepRunner runner(log, pool, {.lanes = 3, .pictures = 6, .strips = 10, .memory = 100});
            for (int i = 1; i <= 3; ++i)
                ASSERT_TRUE(runner.add({.make =
                                            [&, i](const writeContext&) {
                                                ++inFlight;
                                                // The first waits a while for another to join it.
                                                const auto end = std::chrono::steady_clock::now() +
                                                                 std::chrono::milliseconds(i == 1 ? 300 : 0);
                                                while (inFlight < 2 && std::chrono::steady_clock::now() < end)
                                                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                                if (inFlight >= 2) sawTwo = true;
                                                --inFlight;
                                                return entryOutcome{};
                                            },
                                        .memory = case_.memory}));
            EXPECT_TRUE(runner.finishAll());
        }
        EXPECT_EQ(sawTwo, case_.besideEachOther);
    }
}

}  // namespace
}  // namespace pelmora::testing
