// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A nearly full disk gives the outcome of pictures written one after the other, whatever the
// number of threads: a picture that fails while others are written beside it is made again alone,
// once the files in flight beside it have given their space back.
#include "support/fixtureBytes.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <sys/mount.h>

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto runLimit = 180s;
constexpr std::uintmax_t page = 4096;

std::uintmax_t onDisk(std::uintmax_t bytes) { return (bytes + page - 1) / page * page; }

// What a run left and said: compared whole between thread counts.
struct outcome {
    int exitCode = -1;
    std::string out, err;
    std::map<std::string, std::string> files;  // on the small disk
};

std::string namesOf(const outcome& seen) {
    std::string names;
    for (const auto& [name, bytes] : seen.files) names += name + " (" + std::to_string(bytes.size()) + " bytes) ";
    return names;
}

enum class smallDisk { output, base };

struct diskRow {
    const char* label;
    std::vector<std::string> options;
    smallDisk where;
    const char* large;      // the first file written, which fits only alone
    const char* small;      // one of those after it
    bool namedTemporaries;  // the file system makes no unnamed files
};

void PrintTo(const diskRow& row, std::ostream* out) { *out << row.label; }

// One large picture first in the listing, nine small ones after it; as JPEGs where copies are made.
struct diskFolders {
    tempDir scratch;
    fs::path sources = scratch.folder("sources");
    fs::path mark = scratch / "mark.png";

    explicit diskFolders(const diskRow& row) {
        const char* suffix = row.where == smallDisk::base ? ".jpg" : ".png";
        writeBytes(sources / (std::string("a-large") + suffix), encoded(incompressibleNoise(1250, 1250, 1), suffix));
        for (int small = 1; small <= 9; ++small)
            writeBytes(sources / ("b" + std::to_string(small) + suffix),
                       encoded(incompressibleNoise(110, 110, small + 1), suffix));
        save(solid(16, 16, {255, 0, 0, 128}), mark);
    }

    // The batch in a fresh folder `work` (base/ and out/), the small disk mounted over one of them
    // for the run alone; what it holds is copied out to `kept` before it goes.
    outcome run(const diskRow& row, const std::string& threads, std::uintmax_t diskBytes, const char* work) const {
        const fs::path base = scratch.folder(std::string(work) + "/base"), out = scratch.folder(std::string(work) + "/out");
        const fs::path kept = scratch.folder(std::string(work) + "/kept");
        const fs::path disk = row.where == smallDisk::base ? base : out;
        const std::string script =
            "cp \"$1\"/* \"$2\"/ && shift 2 && \"$@\"; status=$?; cp -a \"$DISK\"/. \"$KEPT\"; exit $status";
        std::vector<std::string> command{"/usr/bin/env", "DISK=" + disk.native(), "KEPT=" + kept.native(),
                                         "/bin/sh",      "-c",                    script,
                                         "sh",           sources,                 base,
                                         PELMORA_CLI_PATH, "--threads",           threads};
        command.insert(command.end(), row.options.begin(), row.options.end());
        command.insert(command.end(), {base, mark, out});
        const std::string diskPath = disk.native(), size = "size=" + std::to_string(diskBytes);
        const char* diskText = diskPath.c_str();
        const char* sizeText = size.c_str();
        const bool named = row.namedTemporaries;
        const limitedCommandResult run = runCommandWithin(command, runLimit, [diskText, sizeText, named] {
            return enterPrivateMounts() && ::mount("pelmora-test", diskText, "tmpfs", 0, sizeText) == 0 &&
                   (!named || refuseUnnamedFiles());
        });
        EXPECT_FALSE(run.timedOut);
        outcome seen{run.exitCode, run.out, run.err, snapshot(kept)};
        // Each run has folders of its own; the messages are compared without them.
        const std::string folder = (scratch / work).native();
        for (std::string* text : {&seen.out, &seen.err})
            for (std::size_t at = text->find(folder); at != std::string::npos; at = text->find(folder, at))
                text->replace(at, folder.size(), "W");
        return seen;
    }
};

class nearlyFullDisk : public ::testing::TestWithParam<diskRow> {};

TEST_P(nearlyFullDisk, givesTheSameOutcomeOnOneTwoAndFifteenThreads) {
    const diskRow& row = GetParam();
    const diskFolders folders(row);
    // The disk holds the sources, where they are on it, and the large file with two small ones:
    // one after the other, the large one fits and some small ones do not.
    const outcome roomy = folders.run(row, "1", std::uintmax_t{64} << 20, "roomy");
    if (roomy.exitCode == childSetupFailed) GTEST_SKIP() << "no private mount namespace or seccomp filter here";
    ASSERT_EQ(roomy.exitCode, 0) << roomy.err;
    std::uintmax_t disk = onDisk(roomy.files.at(row.large).size()) + 2 * onDisk(roomy.files.at(row.small).size()) + page;
    if (row.where == smallDisk::base)
        for (const auto& entry : fs::directory_iterator(folders.sources)) disk += onDisk(fs::file_size(entry.path()));

    const outcome alone = folders.run(row, "1", disk, "alone");
    ASSERT_EQ(alone.exitCode, 1) << alone.err;
    ASSERT_TRUE(alone.files.count(row.large)) << "the large file does not fit alone\n" << alone.err;
    EXPECT_TRUE(alone.files.at(row.large) == roomy.files.at(row.large)) << "the large file is not whole";
    for (const char* threads : {"2", "15"}) {
        SCOPED_TRACE(std::string("--threads ") + threads);
        const outcome beside = folders.run(row, threads, disk, threads[1] == '\0' ? "two" : "fifteen");
        EXPECT_EQ(beside.exitCode, alone.exitCode) << beside.err;
        EXPECT_EQ(beside.out, alone.out);
        EXPECT_EQ(beside.err, alone.err);
        EXPECT_TRUE(beside.files == alone.files) << "other files on the disk: " << namesOf(beside) << " against "
                                                 << namesOf(alone);
    }
}

INSTANTIATE_TEST_SUITE_P(
    oneAfterAnother, nearlyFullDisk,
    ::testing::Values(
        diskRow{"pngResults", {}, smallDisk::output, "a-large.png", "b1.png", false},
        diskRow{"pngResultsUnderNamedTemporaries", {}, smallDisk::output, "a-large.png", "b1.png", true},
        diskRow{"jpegResults", {"--format", "jpeg"}, smallDisk::output, "a-large.jpg", "b1.jpg", false},
        diskRow{"copiesInTheBase", {}, smallDisk::base, "a-large.jpg.png", "b1.jpg.png", false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pelmora::testing
