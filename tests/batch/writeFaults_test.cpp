// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Writes that fail part-way or cannot start, with copies and without: a file-size limit, a full
// disk, a read-only folder (read-only even for root), an output folder that disappears between two
// pictures. After each: no half-written or temporary file anywhere, no original changed, every
// picture finished before the fault intact, and an error that names the file and the cause.
#include "batch/skipLine.hpp"
#include "batch/conversionPass.hpp"
#include "pelmora.hpp"
#include "pelmoraError.hpp"
#include "support/fixtureBytes.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/resource.h>

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using vips::VImage;
using namespace std::chrono_literals;

constexpr auto runLimit = 180s;

// Small pictures, one large PNG and one large JPEG whose copy is large too. The written files of
// the small ones stay far below the limits below, those of the large ones far above.
struct batchFolders {
    tempDir scratch;
    fs::path base = scratch.folder("base");
    fs::path out = scratch.folder("out");
    fs::path mark = scratch / "mark.png";

    explicit batchFolders(bool outputIsBase = false) {
        if (outputIsBase) out = base;
        for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) save(incompressibleNoise(40, 30, name[0]), base / name);
        save(incompressibleNoise(600, 400, 1), base / "large.png");
        save(incompressibleNoise(30, 20, 2), base / "small.jpg");
        save(incompressibleNoise(600, 400, 3), base / "large.jpg");
        save(solid(16, 16, {255, 0, 0, 128}), mark);
    }
};

constexpr std::size_t smallFileLimit = std::size_t{200} * 1024;

// Pixel for pixel: both decode, and their difference is zero everywhere.
bool samePicture(const fs::path& a, const fs::path& b) {
    const VImage left = load(a), right = load(b);
    return left.width() == right.width() && left.height() == right.height() && left.bands() == right.bands() &&
           (left - right).abs().max() == 0.0;
}

// The copies ("copy/NAME") and watermarked results ("out/NAME") a fault-free run makes from the
// same pictures.
std::map<std::string, fs::path> referenceResults(const std::map<std::string, std::string>& pictures, const fs::path& mark,
                                                 const tempDir& place) {
    const fs::path base = place.folder("base"), out = place.folder("out");
    for (const auto& [name, content] : pictures) writeBytes(base / name, content);
    imageManager::watermark(base, mark, out);
    std::map<std::string, fs::path> results;
    for (const auto& entry : fs::directory_iterator(out)) results["out/" + entry.path().filename().native()] = entry.path();
    for (const auto& entry : fs::directory_iterator(base))
        if (!pictures.count(entry.path().filename())) results["copy/" + entry.path().filename().native()] = entry.path();
    return results;
}

bool matchesOneOf(const fs::path& file, const std::map<std::string, fs::path>& reference, const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
        if (reference.count(key) && samePicture(file, reference.at(key))) return true;
    return false;
}

// What every fault must leave: no temporary file; the base folder's originals as they were (or,
// written in place, replaced by their whole result); copies and results whole, as a fault-free
// run makes them; in the output folder nothing else, and earlier files there untouched.
void expectNothingLost(const fs::path& base, const fs::path& out, const fs::path& mark,
                       const std::map<std::string, std::string>& baseBefore,
                       const std::map<std::string, std::string>& outBefore, const std::string& context) {
    const tempDir place;
    const auto reference = referenceResults(baseBefore, mark, place);
    const bool inPlace = out == base;
    for (const fs::path& dir : {base, out})
        if (fs::exists(dir)) {
            EXPECT_TRUE(temporaryNamesIn(dir).empty()) << dir << "\n" << context;
        }

    for (const auto& [name, content] : snapshot(base)) {
        const auto original = baseBefore.find(name);
        if (original != baseBefore.end() && content == original->second) continue;
        if (original != baseBefore.end()) {
            ASSERT_TRUE(inPlace) << name << " was changed\n" << context;
        }
        // A copy, or in place also a copy watermarked since, or an original's result.
        EXPECT_TRUE(matchesOneOf(base / name, reference, {"copy/" + name, inPlace ? "out/" + name : ""}))
            << name << " is not whole, or should not be there\n" << context;
    }
    if (inPlace || !fs::exists(out)) return;
    const auto outAfter = snapshot(out);
    // An earlier file may be replaced by a whole result, never be taken away.
    for (const auto& [name, content] : outBefore) EXPECT_TRUE(outAfter.count(name)) << name << " went missing\n" << context;
    for (const auto& [name, content] : outAfter) {
        const auto earlier = outBefore.find(name);
        if (earlier != outBefore.end() && earlier->second == content) continue;
        EXPECT_TRUE(matchesOneOf(out / name, reference, {"out/" + name})) << name << " is not whole, or should not be there\n"
                                                                         << context;
    }
}

limitedCommandResult runBatch(const batchFolders& folders, const std::function<bool()>& inChild) {
    return runCommandWithin({PELMORA_CLI_PATH, folders.base.native(), folders.mark.native(), folders.out.native()}, runLimit,
                            inChild);
}

std::string describe(const limitedCommandResult& run) {
    return "exit " + std::to_string(run.exitCode) + (run.timedOut ? " (timed out)" : "") + "\nstdout: " + run.out +
           "\nstderr: " + run.err;
}

// --- The file-size limit: writes fail part-way, as on a full disk -------------------------------------

struct sizeLimitRow {
    const char* label;
    bool outputIsBase;
};

void PrintTo(const sizeLimitRow& row, std::ostream* out) { *out << row.label; }

class fileSizeLimit : public ::testing::TestWithParam<sizeLimitRow> {};

TEST_P(fileSizeLimit, stopsAtTheLargePictureAndLosesNothing) {
    const batchFolders folders(GetParam().outputIsBase);
    // A result from an earlier batch, which the failed write must leave as it was.
    const fs::path earlier = folders.out / "large.png";
    if (!GetParam().outputIsBase) save(solid(5, 5, {1, 2, 3}), earlier);
    const auto baseBefore = snapshot(folders.base), outBefore = snapshot(folders.out);

    const limitedCommandResult run = runBatch(folders, [] {
        const rlimit limit{smallFileLimit, smallFileLimit};
        // Without the signal ignored, the first write past the limit kills the process.
        return ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    });
    const std::string context = describe(run);

    ASSERT_FALSE(run.timedOut) << context;
    EXPECT_EQ(run.exitCode, 1) << context;
    // The large JPEG's copy fails within the conversion pass: one skip line, and the pass goes on.
    EXPECT_EQ(run.out, std::string(skipLine) + "\n") << context;
    EXPECT_NE(run.err.find("cannot write " + (folders.base / "large.jpg.png").native()), std::string::npos) << context;
    // The large PNG ends the batch, with the file and the cause named.
    EXPECT_NE(run.err.find("pelmora-cli: cannot write " + (folders.out / "large.png").native() +
                           ": the file is too large for this disk or account"),
              std::string::npos)
        << context;
    EXPECT_TRUE(fs::exists(folders.base / "small.jpg.png")) << context;
    EXPECT_FALSE(fs::exists(folders.base / "large.jpg.png")) << context;
    if (!GetParam().outputIsBase) {
        EXPECT_EQ(readBytes(earlier), outBefore.at("large.png")) << "the failed write did not keep the earlier file\n" << context;
    }
    expectNothingLost(folders.base, folders.out, folders.mark, baseBefore, outBefore, context);
}

INSTANTIATE_TEST_SUITE_P(writes, fileSizeLimit,
                         ::testing::Values(sizeLimitRow{"intoOutputFolder", false}, sizeLimitRow{"inPlace", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- Folders that cannot be written, even by root; a disk that fills up ------------------------------

// In the child (enterPrivateMounts): `folder` read-only, or a tiny file system of its own.
bool makeReadOnly(const char* folder) {
    return enterPrivateMounts() && ::mount(folder, folder, nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

struct folderRow {
    const char* label;
    bool baseReadOnly;  // otherwise the output folder is
    bool outputIsBase;
    int exitCode;
    std::vector<std::string> refusedCopies;  // each with a skip line
    bool batchFails;                         // at the first picture, on the output folder
};

void PrintTo(const folderRow& row, std::ostream* out) { *out << row.label; }

class unwritableFolder : public ::testing::TestWithParam<folderRow> {};

TEST_P(unwritableFolder, isReportedAndLosesNothing) {
    const folderRow& row = GetParam();
    const batchFolders folders(row.outputIsBase);
    const auto baseBefore = snapshot(folders.base), outBefore = snapshot(folders.out);
    const std::string readOnly = (row.baseReadOnly ? folders.base : folders.out).native();
    const char* readOnlyPath = readOnly.c_str();

    const limitedCommandResult run = runBatch(folders, [readOnlyPath] { return makeReadOnly(readOnlyPath); });
    if (run.exitCode == childSetupFailed) GTEST_SKIP() << "no private mount namespace here (needs root or user namespaces)";
    const std::string context = describe(run);

    ASSERT_FALSE(run.timedOut) << context;
    EXPECT_EQ(run.exitCode, row.exitCode) << context;
    std::string skipLines;
    for (const std::string& copy : row.refusedCopies) {
        skipLines += std::string(skipLine) + "\n";
        EXPECT_NE(run.err.find("cannot write " + (folders.base / copy).native() + ": the disk is read-only"), std::string::npos)
            << copy << "\n" << context;
    }
    EXPECT_EQ(run.out, skipLines) << context;
    const std::string summary = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
    for (const std::string& copy : row.refusedCopies) {
        EXPECT_NE(summary.find("copies not written:"), std::string::npos) << context;
        EXPECT_NE(summary.find(" " + copy), std::string::npos) << copy << "\n" << context;
    }
    if (row.batchFails) {
        const std::size_t at = run.err.find("pelmora-cli: cannot write " + folders.out.native() + "/");
        ASSERT_NE(at, std::string::npos) << context;
        EXPECT_NE(run.err.find(": the disk is read-only", at), std::string::npos) << context;
    }
    expectNothingLost(folders.base, folders.out, folders.mark, baseBefore, outBefore, context);
}

INSTANTIATE_TEST_SUITE_P(
    mountedReadOnly, unwritableFolder,
    ::testing::Values(
        // Copies are made in the base folder; the first picture ends the batch.
        folderRow{"outputFolder", false, false, 1, {}, true},
        // Every copy is refused with a skip line; the pictures are still watermarked into the output,
        // and the batch fails at its end, its summary naming the copies it could not write.
        folderRow{"baseFolder", true, false, 1, {"small.jpg.png", "large.jpg.png"}, false},
        // Written in place: copies refused, then the first picture ends the batch, originals untouched.
        folderRow{"baseFolderAsOutput", true, true, 1, {"small.jpg.png", "large.jpg.png"}, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(fullDisk, endsTheBatchAndKeepsWhatWasFinished) {
    const batchFolders folders;
    const auto baseBefore = snapshot(folders.base), outBefore = snapshot(folders.out);
    // The output folder becomes a 200 KiB file system for the run; what the run left in it is
    // copied out before the namespace, and the file system with it, goes away.
    const fs::path kept = folders.scratch.folder("kept");
    const std::string out = folders.out.native();
    const char* outPath = out.c_str();
    const limitedCommandResult run = runCommandWithin(
        {"/bin/sh", "-c", "\"$0\" \"$1\" \"$2\" \"$3\"; status=$?; cp -a \"$3\"/. \"$4\"; exit $status", PELMORA_CLI_PATH,
         folders.base.native(), folders.mark.native(), out, kept.native()},
        runLimit, [outPath] {
            return enterPrivateMounts() && ::mount("pelmora-test", outPath, "tmpfs", 0, "size=200k") == 0;
        });
    if (run.exitCode == childSetupFailed) GTEST_SKIP() << "no private mount namespace here (needs root or user namespaces)";
    const std::string context = describe(run);

    ASSERT_FALSE(run.timedOut) << context;
    EXPECT_EQ(run.exitCode, 1) << context;
    // The large picture or the large copy, whichever comes first, ends the batch.
    const std::size_t at = run.err.find("pelmora-cli: cannot write " + out + "/large.");
    ASSERT_NE(at, std::string::npos) << context;
    EXPECT_NE(run.err.find("png: no space left on the disk", at), std::string::npos) << context;
    EXPECT_TRUE(fs::is_empty(folders.out)) << "the real output folder was written\n" << context;
    // What the run left on its small disk is judged as the output folder.
    EXPECT_FALSE(fs::exists(kept / "large.png") && fs::exists(kept / "large.jpg.png")) << context;
    expectNothingLost(folders.base, kept, folders.mark, baseBefore, outBefore, context);
}

// --- Without copies: a result that cannot be written ends the batch --------------------------------

enum class writeFault { fileSizeLimit, fullDisk };

struct directRow {
    const char* label;
    std::vector<std::string> options;
    writeFault fault;
    const char* failedResult;  // the large picture's result, which cannot be written
    const char* cause;         // in the error after "cannot write OUT/failedResult: "
};

void PrintTo(const directRow& row, std::ostream* out) { *out << row.label; }

// Small pictures, one large one, a text file and a JPEG cut short, whose damage shows only once
// its rows are decoded, while its result is being written.
struct directFolders {
    tempDir scratch;
    fs::path base = scratch.folder("base");
    fs::path mark = scratch / "mark.png";

    directFolders() {
        save(incompressibleNoise(40, 30, 1), base / "a.png");
        save(incompressibleNoise(30, 20, 2), base / "b.jpg");
        save(incompressibleNoise(1000, 700, 3), base / "large.jpg");
        writeBytes(base / "cut.jpg", firstHalf(encoded(incompressibleNoise(300, 200, 4), ".jpg")));
        writeBytes(base / "notes.txt", "not a picture\n");
        save(solid(16, 16, {255, 0, 0, 128}), mark);
    }
    std::vector<std::string> command(const std::vector<std::string>& options, const fs::path& out) const {
        std::vector<std::string> command{PELMORA_CLI_PATH};
        command.insert(command.end(), options.begin(), options.end());
        for (const fs::path& path : {base, mark, out}) command.push_back(path);
        return command;
    }
};

// Each entry that is not a picture has its skip line, and only those entries.
void expectSkippedOnlyTheUnreadable(const limitedCommandResult& run, const fs::path& base, std::size_t expected,
                                    const std::string& context) {
    std::size_t lines = 0;
    for (std::size_t at = run.out.find(skipLine); at != std::string::npos; at = run.out.find(skipLine, at + 1)) ++lines;
    EXPECT_EQ(run.out.size(), lines * (std::string(skipLine).size() + 1)) << context;
    std::size_t reasons = 0;
    for (std::size_t at = run.err.find("skipped: "); at != std::string::npos; at = run.err.find("skipped: ", at + 1)) {
        ++reasons;
        const std::string reason = run.err.substr(at, run.err.find('\n', at) - at);
        EXPECT_TRUE(reason == "skipped: cannot read " + (base / "notes.txt").native() + ": not a picture" ||
                    reason.starts_with("skipped: cannot read " + (base / "cut.jpg").native() + ": damaged picture ("))
            << reason << "\n" << context;
    }
    EXPECT_EQ(reasons, lines) << context;
    if (expected != SIZE_MAX) {
        EXPECT_EQ(lines, expected) << context;
    }
}

class directPassFault : public ::testing::TestWithParam<directRow> {};

TEST_P(directPassFault, endsTheBatchAndKeepsWhatWasFinished) {
    const directRow& row = GetParam();
    const directFolders folders;
    const auto baseBefore = snapshot(folders.base);

    // Without the fault: every picture written, the two unreadable entries skipped.
    const fs::path reference = folders.scratch.folder("reference");
    const limitedCommandResult whole = runCommandWithin(folders.command(row.options, reference), runLimit);
    ASSERT_EQ(whole.exitCode, 0) << describe(whole);
    expectSkippedOnlyTheUnreadable(whole, folders.base, 2, describe(whole));
    ASSERT_TRUE(fs::exists(reference / row.failedResult)) << describe(whole);

    const fs::path out = folders.scratch.folder("out");
    fs::path kept = out;  // where the faulty run's results are judged
    limitedCommandResult run;
    if (row.fault == writeFault::fileSizeLimit) {
        run = runCommandWithin(folders.command(row.options, out), runLimit, [] {
            const rlimit limit{smallFileLimit, smallFileLimit};
            return ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        });
    } else {
        // The output folder is a 200 KiB file system for the run; what it holds is copied out
        // before the file system goes away with the namespace.
        kept = folders.scratch.folder("kept");
        std::vector<std::string> command{"/bin/sh", "-c", "\"$@\"; status=$?; cp -a \"" + out.native() + "\"/. \"" +
                                                             kept.native() + "\"; exit $status",
                                         "sh"};
        const std::vector<std::string> cli = folders.command(row.options, out);
        command.insert(command.end(), cli.begin(), cli.end());
        const std::string outText = out.native();
        const char* outPath = outText.c_str();
        run = runCommandWithin(command, runLimit, [outPath] {
            return enterPrivateMounts() && ::mount("pelmora-test", outPath, "tmpfs", 0, "size=200k") == 0;
        });
        if (run.exitCode == childSetupFailed) GTEST_SKIP() << "no private mount namespace here (needs root or user namespaces)";
    }
    const std::string context = describe(run);

    ASSERT_FALSE(run.timedOut) << context;
    EXPECT_EQ(run.exitCode, 1) << context;
    const std::string error = "pelmora-cli: cannot write " + (out / row.failedResult).native() + ": ";
    const std::size_t at = run.err.find(error);
    ASSERT_NE(at, std::string::npos) << context;
    EXPECT_NE(run.err.find(row.cause, at + error.size()), std::string::npos) << context;
    // The cause in our words, as for PNG, not libvips's own text.
    EXPECT_EQ(run.err.find("unix error"), std::string::npos) << context;
    EXPECT_EQ(run.err.find("skipped: cannot write"), std::string::npos) << context;
    // Entries before the fault in the listing: skipped if unreadable, written whole otherwise.
    expectSkippedOnlyTheUnreadable(run, folders.base, SIZE_MAX, context);
    EXPECT_TRUE(temporaryNamesIn(kept).empty()) << context;
    EXPECT_FALSE(fs::exists(kept / row.failedResult)) << context;
    for (const auto& [name, content] : snapshot(kept)) {
        EXPECT_EQ(content, readBytes(reference / name)) << name << " is not whole\n" << context;
    }
    EXPECT_EQ(snapshot(folders.base), baseBefore) << context;
}

INSTANTIATE_TEST_SUITE_P(
    withoutCopies, directPassFault,
    ::testing::Values(directRow{"noCopiesOverTheSizeLimit", {"--no-copies"}, writeFault::fileSizeLimit, "large.jpg.png",
                                "the file is too large for this disk or account"},
                      directRow{"jpegOverTheSizeLimit", {"--format", "jpeg"}, writeFault::fileSizeLimit, "large.jpg",
                                "the file is too large for this disk or account"},
                      directRow{"webpOverTheSizeLimit", {"--format", "webp"}, writeFault::fileSizeLimit, "large.webp",
                                "the file is too large for this disk or account"},
                      directRow{"noCopiesOnAFullDisk", {"--no-copies"}, writeFault::fullDisk, "large.jpg.png",
                                "no space left on the disk"},
                      directRow{"sameOnAFullDisk", {"--format", "same"}, writeFault::fullDisk, "large.jpg",
                                "no space left on the disk"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- A picture damaged half-way, where files must have names while they are written --------------

TEST(namedTemporaryFiles, aResultGivenUpHalfWayLeavesNoHiddenFile) {
    struct row {
        const char* label;
        std::vector<std::string> options;
        const char* result;  // what a whole picture would have been written as
    };
    const row rows[] = {
        {"png result", {}, "cut.png"},
        {"jpeg result", {"--format", "jpeg"}, "cut.jpg"},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.label);
        const tempDir scratch;
        const fs::path base = scratch.folder("base"), out = scratch.folder("out"), mark = scratch / "mark.png";
        save(solid(16, 16, {255, 0, 0, 128}), mark);
        // Its first rows decode, so its result is under way when the damage shows.
        writeBytes(base / "cut.png", firstHalf(pngOf(incompressibleNoise(900, 600, 5))));
        std::vector<std::string> command{PELMORA_CLI_PATH};
        command.insert(command.end(), row.options.begin(), row.options.end());
        command.insert(command.end(), {base.native(), mark.native(), out.native()});
        const limitedCommandResult run = runCommandWithin(command, runLimit, refuseUnnamedFiles);
        if (run.exitCode == childSetupFailed) GTEST_SKIP() << "no seccomp filter here";
        const std::string context = describe(run);
        ASSERT_FALSE(run.timedOut) << context;
        EXPECT_EQ(run.exitCode, 1) << context;
        EXPECT_NE(run.err.find("pelmora-cli: cannot read " + (base / "cut.png").native() + ": "), std::string::npos)
            << context;
        EXPECT_EQ(namesIn(out), std::set<std::string>{}) << "neither " << row.result << " nor a hidden file\n"
                                                         << context;
    }
}

// --- The output folder goes away between two pictures ------------------------------------------------

enum class disappearance { removed, movedAway, replacedByFile };

struct vanishingRow {
    const char* label;
    disappearance how;
    std::string cause;
};

// Does something to the output folder once the first picture is written.
struct vanishingOutput : recordingObserver {
    fs::path out, movedTo;
    disappearance how = disappearance::removed;

    void pictureDone(const fs::path& name) override {
        recordingObserver::pictureDone(name);
        if (done.size() != 1) return;
        switch (how) {
        case disappearance::removed: fs::remove_all(out); break;
        case disappearance::movedAway: fs::rename(out, movedTo); break;
        case disappearance::replacedByFile:
            fs::rename(out, movedTo);
            writeBytes(out, "not a folder");
            break;
        }
    }
};

void PrintTo(const vanishingRow& row, std::ostream* out) { *out << row.label; }

class outputFolderVanishes : public ::testing::TestWithParam<vanishingRow> {};

TEST_P(outputFolderVanishes, betweenTwoPictures) {
    const vanishingRow& row = GetParam();
    const batchFolders folders;
    const auto baseBefore = snapshot(folders.base);
    vanishingOutput observer;
    observer.out = folders.out;
    observer.movedTo = folders.scratch / "moved";
    observer.how = row.how;

    std::string message = "(no error)";
    try {
        imageManager::watermark(folders.base, folders.mark, folders.out, &observer);
    } catch (const pelmoraError& error) {
        message = error.what();
    }
    ASSERT_EQ(observer.done.size(), 1u) << message;
    ASSERT_EQ(observer.started.size(), 2u) << message;
    std::string cause = row.cause;
    cause.replace(cause.find("OUT"), 3, folders.out.native());
    EXPECT_EQ(message, "cannot write " + (folders.out / observer.started[1]).native() + ": " + cause);

    // The picture finished before the folder went is whole wherever the folder went.
    const fs::path wentTo = row.how == disappearance::removed ? folders.scratch / "gone" : observer.movedTo;
    if (row.how != disappearance::removed) {
        EXPECT_EQ(namesIn(wentTo), std::set<std::string>{observer.done[0]}) << message;
    }
    expectNothingLost(folders.base, wentTo, folders.mark, baseBefore, {}, message);
    if (row.how == disappearance::replacedByFile) {
        EXPECT_EQ(readBytes(folders.out), "not a folder");
    }
}

INSTANTIATE_TEST_SUITE_P(
    firstPictureDone, outputFolderVanishes,
    ::testing::Values(vanishingRow{"removed", disappearance::removed, "the folder OUT does not exist"},
                      vanishingRow{"movedAway", disappearance::movedAway, "the folder OUT does not exist"},
                      vanishingRow{"replacedByFile", disappearance::replacedByFile, "OUT is not a folder"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pelmora::testing
