// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// What a batch may never do to files: leave its temporary files behind (killed or not), take them
// for pictures, loosen a replaced file's permissions, or write over the watermark.
#include "batch/skipLine.hpp"
#include "batch/conversionPass.hpp"
#include "batch/copyMark.hpp"
#include "pelmora.hpp"
#include "png/atomicFile.hpp"
#include "png/savePng.hpp"
#include "support/fixtureBytes.hpp"
#include "support/testSupport.hpp"
#include "temporaryFiles.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using vips::VImage;
using namespace std::chrono_literals;

const std::string skip = std::string(skipLine) + "\n";


mode_t modeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

struct batchOutcome {
    std::string out;
    std::vector<std::string> skipped;
    std::string error;
};

batchOutcome runInProcess(const fs::path& base, const fs::path& mark, const fs::path& out) {
    batchOutcome outcome;
    recordingObserver observer;
    capturedBatch run = captureBatch([&] { imageManager::watermark(base, mark, out, &observer); });
    outcome.out = std::move(run.out);
    outcome.error = run.error.value_or("");
    outcome.skipped = observer.skipped;
    return outcome;
}

// --- A batch killed while it writes --------------------------------------------------------------------

struct killRow {
    const char* label;
    const char* signal;       // for kill(1)
    int status;               // the shell's status for a process the signal ended
    const char* writingInto;  // "base" (a copy) or "out" (a result)
    bool unnamedRefused;      // as on a file system without O_TMPFILE: named temporary files
    std::size_t leftOver;     // temporary files that stay (SIGKILL cannot be caught)
};

void PrintTo(const killRow& row, std::ostream* out) { *out << row.label; }

class killedBatch : public ::testing::TestWithParam<killRow> {};

void checkWhatTheKilledBatchLeft(const killRow& row, const fs::path& base, const fs::path& mark, const fs::path& out,
                                 const fs::path& writing) {
    const std::vector<std::string> left = temporaryNamesIn(writing);
    EXPECT_EQ(left.size(), row.leftOver);
    EXPECT_EQ(temporaryNamesIn(writing == base ? out : base), std::vector<std::string>{});
    const auto leftBefore = snapshot(writing);
    const batchOutcome later = runInProcess(base, mark, out);
    EXPECT_EQ(later.error, "");
    EXPECT_EQ(later.out, "");
    EXPECT_EQ(later.skipped, std::vector<std::string>{});
    // What a killed batch left is neither taken for a picture nor touched.
    for (const std::string& name : left) {
        EXPECT_EQ(readBytes(writing / name), leftBefore.at(name));
        EXPECT_FALSE(fs::exists(writing / (name + ".png")));
    }
}

// The shell kills the batch while it holds a file open in folder $4: a named temporary file, or an
// unnamed one, which /proc shows as "folder/#inode (deleted)". It stops the batch once it sees one
// and looks again while it is stopped, so the signal ($5) meets the state that was seen; a stopped
// process takes the signal when continued.
constexpr const char* killWhileWriting =
    "\"$0\" \"$1\" \"$2\" \"$3\" >/dev/null 2>&1 & pid=$!\n"
    "state() { sed -n 's/^State:[[:space:]]*\\(.\\).*/\\1/p' /proc/$pid/status 2>/dev/null; }\n"
    "writing() { ls -l /proc/$pid/fd 2>/dev/null | grep -q -e \"$4/\\.pelmora-\" -e \"$4/#\"; }\n"
    "until writing && kill -STOP $pid && { until [ \"$(state)\" = T ] || [ -z \"$(state)\" ] || [ \"$(state)\" = Z ]; do :; done; writing || { kill -CONT $pid; false; }; }; do\n"
    "  case \"$(state)\" in ''|Z) echo 'finished before it was caught writing'; exit 3;; esac\n"
    "done\n"
    "kill -$5 $pid; kill -CONT $pid; wait $pid; echo \"status $?\"";

TEST_P(killedBatch, leavesNoTemporaryFileThatALaterBatchSees) {
    const killRow& row = GetParam();
    // A batch may finish its one picture before the shell first looks; then it is run again afresh.
    for (int attempt = 0;; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const tempDir scratch;
        const fs::path base = scratch.folder("base"), out = scratch.folder("out"), mark = scratch / "mark.png";
        save(solid(16, 16, {255, 0, 0, 128}), mark);
        // The copy pass writes only the JPEG's copy, the watermark pass only the PNG.
        // Long enough to write to be caught half-way.
        save(incompressibleNoise(1500, 1000), base / (std::string(row.writingInto) == "base" ? "large.jpg" : "large.png"));
        const fs::path writing = std::string(row.writingInto) == "base" ? base : out;

        const limitedCommandResult run = runCommandWithin(
            {"/bin/sh", "-c", killWhileWriting, PELMORA_CLI_PATH, base.native(), mark.native(), out.native(),
             writing.native(), row.signal},
            60s, row.unnamedRefused ? std::function<bool()>(refuseUnnamedFiles) : std::function<bool()>());
        if (run.exitCode == childSetupFailed) GTEST_SKIP() << "no seccomp filter here";
        ASSERT_FALSE(run.timedOut) << run.out << run.err;
        if (run.exitCode == 3 && attempt < 20) continue;
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.out, "status " + std::to_string(row.status) + "\n") << "ended by the signal";
        checkWhatTheKilledBatchLeft(row, base, mark, out, writing);
        return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    midWrite, killedBatch,
    // (A background job of a shell ignores SIGINT; the removal on SIGINT is proven below.)
    ::testing::Values(killRow{"sigtermWritingACopy", "TERM", 143, "base", false, 0},
                      killRow{"sigtermWritingAResult", "TERM", 143, "out", false, 0},
                      killRow{"sigkillWritingACopy", "KILL", 137, "base", false, 0},
                      killRow{"sigkillWritingAResult", "KILL", 137, "out", false, 0},
                      killRow{"namedSigtermWritingACopy", "TERM", 143, "base", true, 0},
                      killRow{"namedSigtermWritingAResult", "TERM", 143, "out", true, 0},
                      killRow{"namedSigkillWritingAResult", "KILL", 137, "out", true, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(namedTemporaryFiles, writeWhatUnnamedOnesWriteAndLeaveNothing) {
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), named = scratch.folder("named"), unnamed = scratch.folder("unnamed");
    const fs::path mark = scratch / "mark.png";
    save(solid(16, 16, {255, 0, 0, 128}), mark);
    save(quadrants(40, 30), base / "a.jpg");
    save(incompressibleNoise(60, 40), base / "b.png");
    save(solid(4, 4, {9, 9, 9}), named / "b.png");  // replaced, keeping its mode
    ::chmod((named / "b.png").c_str(), 0640);

    const limitedCommandResult run = runCommandWithin({PELMORA_CLI_PATH, base, mark, named}, 60s, refuseUnnamedFiles);
    if (run.exitCode == childSetupFailed) GTEST_SKIP() << "no seccomp filter here";
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto copies = snapshot(base);
    ASSERT_EQ(runInProcess(base, mark, unnamed).error, "");
    EXPECT_EQ(snapshot(named), snapshot(unnamed));
    EXPECT_EQ(snapshot(base), copies);
    EXPECT_EQ(temporaryNamesIn(base), std::vector<std::string>{});
    EXPECT_EQ(temporaryNamesIn(named), std::vector<std::string>{});
    EXPECT_EQ(modeOf(named / "b.png"), mode_t(0640));
}

// Where a file must have a name while it is written, the ending signals take it away.
TEST(temporaryFileRemoval, endingSignalsRemoveWatchedFilesAndStillEndTheProcess) {
    struct row {
        const char* label;
        int signal;
        bool watched;
    };
    for (const row& row : {row{"SIGTERM", SIGTERM, true}, row{"SIGINT", SIGINT, true}, row{"SIGHUP", SIGHUP, true},
                           row{"watch ended", SIGTERM, false}}) {
        SCOPED_TRACE(row.label);
        const tempDir scratch;
        const fs::path file = scratch / ".pelmora-AbC123.tmp";
        writeBytes(file, "half a picture");
        const int signal = row.signal;
        const bool watched = row.watched;
        // Everything happens in the child before exec; "true" would exit 0 were it ever reached.
        const limitedCommandResult run = runCommandWithin({"true"}, 10s, [&] {
            installTemporaryFileRemoval();
            {
                const removedOnSignal watch(file);
                if (watched) std::raise(signal);
            }
            std::raise(signal);
            return true;
        });
        EXPECT_EQ(run.exitCode, -1) << "the signal ended the process";
        EXPECT_EQ(fs::exists(file), !watched);
    }
}

// Where a batch stops by itself on the first ending signal, the files stay watched until the second.
TEST(temporaryFileRemoval, theFirstSignalIsRecordedAndTheSecondRemovesAndEnds) {
    struct row {
        const char* label;
        int ignoredAtStart;  // 0 for none
        std::vector<int> signals;
        int recorded;  // what stopSignalReceived() says before the last signal
    };
    const row rows[] = {
        {"SIGINT, then SIGTERM", 0, {SIGINT, SIGTERM}, SIGINT},
        {"SIGTERM twice", 0, {SIGTERM, SIGTERM}, SIGTERM},
        {"SIGHUP, then SIGINT", 0, {SIGHUP, SIGINT}, SIGHUP},
        {"an ignored SIGHUP stays ignored", SIGHUP, {SIGHUP, SIGTERM, SIGINT}, SIGTERM},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.label);
        const tempDir scratch;
        const fs::path file = scratch / ".pelmora-AbC123.tmp";
        writeBytes(file, "half a picture");
        // In the child, before exec: "true" would exit 0 were the last signal not to end it, and
        // childSetupFailed says that an earlier one did the wrong thing.
        const limitedCommandResult run = runCommandWithin({"true"}, 10s, [&] {
            if (row.ignoredAtStart != 0) std::signal(row.ignoredAtStart, SIG_IGN);
            stopBatchesOnSignals();
            const removedOnSignal watch(file);
            for (std::size_t i = 0; i + 1 < row.signals.size(); ++i) std::raise(row.signals[i]);
            if (stopSignalReceived() != row.recorded || ::access(file.c_str(), F_OK) != 0) return false;
            std::raise(row.signals.back());
            return true;
        });
        EXPECT_NE(run.exitCode, childSetupFailed) << "the first signals ended nothing and removed nothing";
        EXPECT_EQ(run.signal, row.signals.back()) << "ended as the last signal would";
        EXPECT_FALSE(fs::exists(file));
    }
}

// --- Our own temporary names are never pictures -------------------------------------------------------

TEST(temporaryNames, areNeitherCopiedNorWatermarkedNorReported) {
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), mark = scratch / "mark.png";
    save(solid(16, 16, {255, 0, 0, 128}), mark);
    save(solid(20, 10, {1, 2, 3}), base / "a.png");
    save(solid(20, 10, {1, 2, 3}), scratch / "whole.png");
    const std::string whole = readBytes(scratch / "whole.png");
    struct row {
        const char* name;
        std::string content;
        bool ours;
    };
    const row rows[] = {
        {".pelmora-AbC123.tmp", whole.substr(0, whole.size() / 2), true},  // killed while writing
        {".pelmora-XyZ789.tmp", whole, true},                              // killed between write and rename
        {".pelmora-Qwe456.tmp.png", whole, true},                          // an older version's copy of one
        {".pelmora-notes.txt", "x", false},
        {"pelmora-AbC123.tmp", "x", false},
        {".pelmora-AbC12.tmp", "x", false},
    };
    for (const row& row : rows) writeBytes(base / row.name, row.content);

    // Written in place, so the watermark pass would replace any picture it took them for.
    const batchOutcome run = runInProcess(base, mark, base);
    EXPECT_EQ(run.error, "");
    std::vector<std::string> expectedSkips;
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isTemporaryName(row.name), row.ours);
        if (!row.ours) expectedSkips.push_back(row.name);
        if (row.ours) {
            EXPECT_EQ(readBytes(base / row.name), row.content) << "left as it was: another batch may be writing it";
            EXPECT_FALSE(fs::exists(base / (std::string(row.name) + ".png")));
        }
    }
    std::sort(expectedSkips.begin(), expectedSkips.end());
    std::vector<std::string> skipped = run.skipped;
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, expectedSkips);
    std::string lines;
    for (std::size_t i = 0; i < expectedSkips.size(); ++i) lines += skip;
    EXPECT_EQ(run.out, lines);
}

// --- A replaced file keeps its permissions and owner -------------------------------------------------

TEST(replacedFiles, keepTheirModeAndOwner) {
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), out = scratch.folder("out"), mark = scratch / "mark.png";
    save(solid(16, 16, {255, 0, 0, 128}), mark);
    struct row {
        const char* name;
        mode_t mode;
    };
    const row rows[] = {{"private.png", 0600}, {"group.png", 0640}, {"open.png", 0664}, {"odd.png", 0604},
                        // A shared folder's files may carry set-group-ID and sticky bits; they stay.
                        {"setgid.png", 02664}, {"sticky.png", 01644}, {"both.png", 03640}};
    for (const row& row : rows) {
        save(solid(20, 10, {1, 2, 3}), base / row.name);
        ::chmod((base / row.name).c_str(), row.mode);
        save(solid(20, 10, {1, 2, 3}), out / row.name);
        ::chmod((out / row.name).c_str(), row.mode);
    }
    // A copy replacing an earlier copy of the same source.
    save(quadrants(8, 8), base / "c.jpg");
    ASSERT_EQ(runInProcess(base, mark, out).error, "");
    ::chmod((base / "c.jpg.png").c_str(), 0600);
    // As root, a replaced file given to someone else stays theirs.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((base / "group.png").c_str(), 4321, 4322), 0);
        ASSERT_EQ(::chown((out / "group.png").c_str(), 4321, 4322), 0);
    }
    const std::string before = readBytes(base / "private.png");

    for (const fs::path& output : {out, base}) {
        SCOPED_TRACE(output);
        ASSERT_EQ(runInProcess(base, mark, output).error, "");
        for (const row& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(modeOf(output / row.name), row.mode);
        }
        EXPECT_EQ(modeOf(base / "c.jpg.png"), mode_t(0600));
        if (root) {
            struct stat info {};
            ASSERT_EQ(::stat((output / "group.png").c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, uid_t(4321));
            EXPECT_EQ(info.st_gid, gid_t(4322));
        }
    }
    EXPECT_NE(readBytes(base / "private.png"), before) << "replaced in place";
}

// Someone who is not root replacing a file of a group they share keeps that group, also where the
// file is another member's: only root may give a file away, a member may still give it the group.
TEST(replacedFiles, keepTheirGroupWhenSomeoneElseReplacesThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of two other users and to run the batch as one";
    constexpr uid_t user = 4321, colleague = 4323;
    constexpr gid_t ownGroup = 4321, sharedGroup = 4322;
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), out = scratch.folder("out"), mark = scratch / "mark.png";
    save(solid(16, 16, {255, 0, 0, 128}), mark);
    struct row {
        const char* name;
        uid_t owner;  // before; afterwards the user, who wrote it
    };
    const row rows[] = {{"own.png", user}, {"colleagues.png", colleague}};
    for (const row& row : rows) {
        save(solid(20, 10, {1, 2, 3}), base / row.name);
        save(solid(20, 10, {9, 9, 9}), out / row.name);
        ASSERT_EQ(::chown((out / row.name).c_str(), row.owner, sharedGroup), 0);
        ::chmod((out / row.name).c_str(), 0664);
    }
    // The output folder is the group's; everything else only readable by the user.
    ASSERT_EQ(::chown(out.c_str(), colleague, sharedGroup), 0);
    ::chmod(out.c_str(), 0775);
    for (const fs::path& readable : {scratch.path(), base}) ::chmod(readable.c_str(), 0755);
    const fs::path cli = runnableByAnyone(PELMORA_CLI_PATH, scratch.path());

    // Raw system calls: each changes this one thread, the child's only one.
    const limitedCommandResult run = runCommandWithin({cli, base, mark, out}, 60s, [] {
        const gid_t groups[] = {ownGroup, sharedGroup};
        return ::syscall(SYS_setgroups, 2, groups) == 0 &&
               ::syscall(SYS_setresgid, ownGroup, ownGroup, ownGroup) == 0 &&
               ::syscall(SYS_setresuid, user, user, user) == 0;
    });
    ASSERT_NE(run.exitCode, childSetupFailed) << "could not become user " << user;
    if (run.exitCode != 0 && run.err.find("ermission denied") != std::string::npos)
        GTEST_SKIP() << "user " << user << " cannot reach the test's folder: " << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        struct stat info {};
        ASSERT_EQ(::stat((out / row.name).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, user);
        EXPECT_EQ(info.st_gid, sharedGroup) << "not the user's own group " << ownGroup;
        EXPECT_EQ(info.st_mode & 07777, mode_t(0664));
        EXPECT_NE(pixelAt(load(out / row.name), 15, 5), (std::vector<double>{9, 9, 9})) << "replaced";
    }
}

TEST(newFiles, getTheUsualModeOfANewFile) {
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), out = scratch.folder("out"), mark = scratch / "mark.png";
    save(solid(16, 16, {255, 0, 0, 128}), mark);
    save(quadrants(8, 8), base / "c.jpg");
    const mode_t mask = ::umask(027);
    const batchOutcome run = runInProcess(base, mark, out);
    ::umask(mask);
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(modeOf(base / "c.jpg.png"), mode_t(0640));
    EXPECT_EQ(modeOf(out / "c.jpg.png"), mode_t(0640));
}

// --- The watermark is never written over ---------------------------------------------------------------

TEST(watermarkFile, isNeverATarget) {
    const VImage logo = solid(16, 16, {255, 0, 0, 128});
    struct row {
        const char* label;
        const char* markAt;     // under the scratch folder
        const char* linkAt;     // a hard link or symbolic link to it, when not empty
        bool symbolic;
        bool outputIsBase;
        const char* skipped;     // the entry given a skip line
        const char* targetName;  // what the message names, under the scratch folder
    };
    const row rows[] = {
        {"under a picture's name in the output folder", "out/b.png", "", false, false, "b.png", "out/b.png"},
        {"inside the base folder written in place", "base/logo.png", "", false, true, "logo.png", "base/logo.png"},
        {"under a copy's name beside its source", "base/c.jpg.png", "", false, false, "c.jpg", "base/c.jpg.png"},
        {"a hard link under a picture's name", "logo.png", "out/b.png", false, false, "b.png", "out/b.png"},
        {"a symbolic link under a picture's name", "logo.png", "out/b.png", true, false, "b.png", "out/b.png"},
        {"reached through another spelling", "base/logo.png", "", false, true, "logo.png", "base/logo.png"},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.label);
        const tempDir scratch;
        const fs::path base = scratch.folder("base"), out = scratch.folder("out");
        save(solid(20, 10, {1, 2, 3}), base / "b.png");
        save(quadrants(8, 8), base / "c.jpg");
        const fs::path mark = scratch / row.markAt;
        // Marked as the copy of c.jpg, as if an earlier batch had made it, so that only its
        // being the watermark keeps it.
        savePng(logo, mark, mark, {{copyMarkKey, copyMarkFor("c.jpg")}});
        if (*row.linkAt != '\0') {
            if (row.symbolic)
                fs::create_symlink(mark, scratch / row.linkAt);
            else
                fs::create_hard_link(mark, scratch / row.linkAt);
        }
        const std::string markBefore = readBytes(mark);
        const fs::path given = std::string(row.label) == "reached through another spelling"
                                   ? scratch / "base" / "." / ".." / "base" / "logo.png"
                                   : mark;

        std::string message;
        struct reasonObserver : recordingObserver {
            std::vector<std::string> reasons;
            void entrySkipped(const fs::path& name, const std::string& reason) override {
                recordingObserver::entrySkipped(name, reason);
                reasons.push_back(reason);
            }
        } reasons;
        ::testing::internal::CaptureStdout();
        try {
            imageManager::watermark(base, given, row.outputIsBase ? base : out, &reasons);
        } catch (const pelmoraError& error) {
            message = error.what();
        }
        const std::string stdoutText = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(message, "");
        EXPECT_EQ(readBytes(mark), markBefore) << "the watermark was written over";
        EXPECT_EQ(stdoutText, skip);
        EXPECT_EQ(reasons.skipped, std::vector<std::string>{row.skipped});
        ASSERT_EQ(reasons.reasons.size(), 1u);
        EXPECT_NE(reasons.reasons[0].find((scratch / row.targetName).native() + " is the watermark"), std::string::npos)
            << reasons.reasons[0];
        // Everything else is written as usual.
        EXPECT_EQ(reasons.done, reasons.started);
        EXPECT_FALSE(reasons.done.empty());
    }
}

}  // namespace
}  // namespace pelmora::testing
