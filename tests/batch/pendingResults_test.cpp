// Entries run ahead of their turn: the pool compresses one picture's last strips while the next is
// computed. Whatever the bounds, what the observer hears, which files are kept and their bytes must
// be those of entries written one by one, through stops, refusals and failures.
#include "batch/pendingResults.hpp"
#include "pelmoraError.hpp"
#include "png/savePng.hpp"
#include "png/workerPool.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <string>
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

struct scenario {
    const char* label;
    int stopAt = 0;            // the entry whose announcement asks to stop
    int refusedAt = 0;         // the entry that has nothing to write, only a skip line
    int workThrowsAt = 0;      // the entry whose picture cannot be read
    int commitFailsAt = 0;     // the entry whose file cannot be named (a folder is in its way)
    int pixelsFailAt = 0;      // the entry whose pixels cannot be decoded, alone or beside others
    int failsBesideAt = 0;     // the entry that fails only beside others (an error that was not its own)
    int readFailsBesideAt = 0;  // the same, as the entry is read in turn
    bool failureSkips = false;  // a file that cannot be named is skipped, as copies are
    std::string events = {};        // what the observer hears: a = announced, d = done, s = skipped, f = failed
    std::string error = {};         // the failure that ends the run, with the folder as OUT
};

void PrintTo(const scenario& row, std::ostream* out) { *out << row.label; }

const scenario scenarios[] = {
    {.label = "everyEntry", .events = "a1 d1 a2 d2 a3 d3 a4 d4 a5 d5 a6 d6"},
    {.label = "stopBeforeTheFourth", .stopAt = 4, .events = "a1 d1 a2 d2 a3 d3 stop4"},
    {.label = "stopBeforeTheFirst", .stopAt = 1, .events = "stop1"},
    {.label = "refusedThird", .refusedAt = 3, .events = "a1 d1 a2 d2 a3 s3 a4 d4 a5 d5 a6 d6"},
    {.label = "unreadableThird",
     .workThrowsAt = 3,
     .events = "a1 d1 a2 d2 a3",
     .error = "cannot read p3.png: damaged picture"},
    {.label = "unreadableThirdAfterAStop", .stopAt = 3, .workThrowsAt = 3, .events = "a1 d1 a2 d2 stop3"},
    {.label = "thirdCannotBeNamed",
     .commitFailsAt = 3,
     .events = "a1 d1 a2 d2 a3",
     .error = "cannot write OUT/p3.png: a folder of that name is in the way"},
    {.label = "damagedThird",
     .pixelsFailAt = 3,
     .events = "a1 d1 a2 d2 a3",
     .error = "cannot read p3.png: damaged picture"},
    {.label = "damagedThirdAfterAStop", .stopAt = 2, .pixelsFailAt = 3, .events = "a1 d1 stop2"},
    {.label = "thirdFailsOnlyBesideOthers", .failsBesideAt = 3, .events = "a1 d1 a2 d2 a3 d3 a4 d4 a5 d5 a6 d6"},
    {.label = "thirdIsReadWrongOnlyBesideOthers",
     .readFailsBesideAt = 3,
     .events = "a1 d1 a2 d2 a3 d3 a4 d4 a5 d5 a6 d6"},
    {.label = "thirdCannotBeNamedAndIsSkipped",
     .commitFailsAt = 3,
     .failureSkips = true,
     .events = "a1 d1 a2 d2 a3 f3 a4 d4 a5 d5 a6 d6"},
};

struct runResult {
    std::string events;  // as the observer heard them
    std::string order;   // the same with each entry's work (w) where it ran
    std::string error;
};

runResult runEntries(const scenario& row, const std::vector<VImage>& pictures, const fs::path& out,
                     std::size_t maxPictures, std::size_t lanes) {
    workerPool pool(4);
    const poolScope usePool(pool);
    pendingResults pending(maxPictures, 2 * pool.size() + 2, lanes);
    runResult result;
    const auto note = [&](const std::string& event, bool heard = true) {
        for (std::string* log : {&result.order, heard ? &result.events : nullptr}) {
            if (log == nullptr) continue;
            if (!log->empty()) *log += ' ';
            *log += event;
        }
    };
    try {
        for (int i = 1; i <= entries; ++i) {
            const auto announce = [&, i] {
                note((i == row.stopAt ? "stop" : "a") + std::to_string(i));
                return i != row.stopAt;
            };
            const fs::path target = out / nameOf(i);
            const auto file = [&, i, target](bool beside) -> entryOutcome {
                if (i == row.pixelsFailAt || (beside && i == row.failsBesideAt))
                    throw pelmoraError("cannot read p3.png: damaged picture");
                entryOutcome outcome{.file = beginPng(pictures[std::size_t(i - 1)], target, target),
                                     .done = [&, i] { note("d" + std::to_string(i)); }};
                if (row.failureSkips) outcome.failed = [&, i](const std::exception&) { note("f" + std::to_string(i)); };
                return outcome;
            };
            // Read and claimed in turn; what is made of it comes after.
            const auto read = [&, i, target](bool beside) {
                note("w" + std::to_string(i), false);
                if (i == row.workThrowsAt || (beside && i == row.readFailsBesideAt))
                    throw pelmoraError("cannot read p3.png: damaged picture");
                if (i == row.commitFailsAt) fs::create_directory(target);
            };
            const auto work = [&, i]() -> entryOutcome {
                read(false);
                if (i == row.refusedAt) return {.done = [&, i] { note("s" + std::to_string(i)); }};
                return file(false);
            };
            const auto prepare = [&, i]() -> laneWork {
                read(true);
                if (i == row.refusedAt) return {.outcome = {.done = [&, i] { note("s" + std::to_string(i)); }}};
                return {.compute = [file] { return file(true); }, .alone = [file] { return file(false); }};
            };
            if (!(lanes == 0 ? pending.run(announce, work) : pending.runBeside(announce, prepare, work))) break;
        }
        pending.finishAll();
    } catch (const pelmoraError& error) {
        result.error = error.what();
        const std::string folder = out.native();
        if (const auto at = result.error.find(folder); at != std::string::npos) result.error.replace(at, folder.size(), "OUT");
    }
    return result;
}

class aheadOfTurn : public ::testing::TestWithParam<scenario> {};

TEST_P(aheadOfTurn, isHeardAndKeptAsOneByOne) {
    const scenario& row = GetParam();
    const std::vector<VImage> pictures = noisyPictures();
    tempDir scratch;
    // Each file as written alone, for the entries the scenario keeps.
    const fs::path alone = scratch.folder("alone");
    std::map<std::string, std::string> expected;
    for (int i = 1; i <= entries; ++i) {
        const std::string heard = " " + row.events + " ";
        if (heard.find(" d" + std::to_string(i) + " ") == std::string::npos) continue;
        savePng(pictures[std::size_t(i - 1)], alone / nameOf(i), alone / nameOf(i));
        expected[nameOf(i)] = readBytes(alone / nameOf(i));
    }
    for (const std::size_t lanes : {0, 2, 3})
    for (const std::size_t maxPictures : {0, 1, 3, 8}) {
        SCOPED_TRACE("at most " + std::to_string(maxPictures) + " pictures ahead, " + std::to_string(lanes) + " lanes");
        const fs::path out = scratch.folder("out" + std::to_string(maxPictures) + "-" + std::to_string(lanes));
        const runResult result = runEntries(row, pictures, out, maxPictures, lanes);
        EXPECT_EQ(result.events, row.events);
        EXPECT_EQ(result.error, row.error);
        std::map<std::string, std::string> kept = snapshot(out);
        if (row.commitFailsAt != 0) {
            EXPECT_TRUE(fs::is_directory(out / nameOf(row.commitFailsAt)));
            kept.erase(nameOf(row.commitFailsAt));
        }
        EXPECT_EQ(kept, expected);
        EXPECT_TRUE(temporaryNamesIn(out).empty());
        // Not one by one after all: the next pictures were computed before the first was named.
        if (maxPictures >= 3 && row.label == std::string("everyEntry")) {
            EXPECT_LT(result.order.find("w3"), result.order.find("d1")) << result.order;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(pendingResults, aheadOfTurn, ::testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pelmora::testing
