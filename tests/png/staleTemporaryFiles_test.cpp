// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Named temporary files that a killed batch left (file systems without unnamed files) are removed
// by a later batch; a file a live batch is writing, a fresh one, and anything else stay.
#include "support/fixtureBytes.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

void makeOld(const fs::path& file) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

TEST(staleTemporaryFiles, onlyOursThatNoOneHoldsAreRemoved) {
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    save(solid(8, 8, {1, 2, 3}), base / "a.png");
    struct row {
        fs::path file;
        bool old;
        bool held;  // locked by a live process (this one)
        bool removed;
    };
    const row rows[] = {
        {out / ".pelmora-AbC123.tmp", true, false, true},
        {base / ".pelmora-Left01.tmp", true, false, true},
        {out / ".pelmora-Held01.tmp", true, true, false},
        {out / ".pelmora-Fresh1.tmp", false, false, false},
        {out / ".pelmora-abc.tmp", true, false, false},      // not a name we give
        {out / ".pelmora-AbC124.tmp.png", true, false, false},  // an old copy of one: a PNG name
        {out / "notes.tmp", true, false, false},
    };
    std::vector<int> locks;
    for (const row& row : rows) {
        writeBytes(row.file, "half a picture");
        if (row.old) makeOld(row.file);
        if (!row.held) continue;
        const int fd = ::open(row.file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        locks.push_back(fd);
    }
    const commandResult run = runCommand({cli, base, mark, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const row& row : rows) EXPECT_EQ(fs::exists(row.file), !row.removed) << row.file;
    for (const int fd : locks) ::close(fd);
}

// The real case: a batch killed while it writes under named temporary files.
TEST(staleTemporaryFiles, whatAKilledBatchLeftIsRemovedByTheNext) {
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    save(incompressibleNoise(1500, 1000), base / "p00.png");
    for (int i = 1; i < 30; ++i) fs::copy_file(base / "p00.png", base / ("p" + std::to_string(100 + i) + ".png"));
    runningCommand running({cli, base, mark, out}, [] { return refuseUnnamedFiles(); });
    // Stopped while it writes: a file seen may be finished before the stop arrives, so it tries again.
    std::vector<std::string> held;
    for (int tries = 0; tries < 50 && held.empty(); ++tries) {
        const bool writing = running.waitUntil(
            [&](const commandResult&) { return !temporaryNamesIn(out).empty(); }, std::chrono::seconds(60));
        if (!writing) GTEST_SKIP() << "no named temporary file seen (no seccomp filter here?)";
        ASSERT_TRUE(running.pause());
        held = temporaryNamesIn(out);
        if (held.empty()) running.send(SIGCONT);
    }
    ASSERT_FALSE(held.empty()) << "the batch was never stopped while writing";
    // Even when it looks old, a file the live (stopped) batch holds is left alone.
    for (const std::string& name : held) makeOld(out / name);
    const fs::path other = dir.folder("other");
    save(solid(8, 8, {1, 2, 3}), other / "a.png");
    EXPECT_EQ(runCommand({cli, other, mark, out}).exitCode, 0);
    for (const std::string& name : held) EXPECT_TRUE(fs::exists(out / name)) << name << " was removed while held";
    running.send(SIGKILL);
    running.finish(std::chrono::seconds(30));
    const std::vector<std::string> left = temporaryNamesIn(out);
    ASSERT_FALSE(left.empty()) << "SIGKILL left nothing to clean";
    for (const std::string& name : left) makeOld(out / name);
    const commandResult next = runCommand({cli, other, mark, out});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(temporaryNamesIn(out), std::vector<std::string>{});
}

}  // namespace
}  // namespace pelmora
