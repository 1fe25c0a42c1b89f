// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// What the batch's writes promise at the file level, seen from outside the running command: new
// files get the permissions any new file gets (0666 less the umask), and a file that replaces
// another is on the disk before its name is moved over the old one.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto runLimit = 120s;

struct folders {
    tempDir scratch;
    fs::path base = scratch.folder("base");
    fs::path out = scratch.folder("out");
    fs::path mark = scratch / "mark.png";

    folders() {
        save(solid(16, 16, {255, 0, 0, 128}), mark);
        save(quadrants(40, 30), base / "a.jpg");
        save(quadrants(40, 30), base / "b.png");
    }
};

mode_t modeOf(const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

TEST(newFiles, getTheUsualPermissionsOfANewFile) {
    struct row {
        mode_t mask;
        bool named;  // as where the file system refuses unnamed files: under a temporary name first
    };
    for (const row row : {row{022, false}, row{002, false}, row{027, false}, row{077, false}, row{022, true},
                          row{027, true}}) {
        const mode_t mask = row.mask;
        SCOPED_TRACE("umask " + std::to_string(mask) + (row.named ? ", named temporary files" : ""));
        const folders at;
        const bool named = row.named;
        const limitedCommandResult run =
            runCommandWithin({PELMORA_CLI_PATH, at.base.native(), at.mark.native(), at.out.native()}, runLimit, [=] {
                ::umask(mask);
                return !named || refuseUnnamedFiles();
            });
        if (run.exitCode == childSetupFailed) GTEST_SKIP() << "no seccomp filter here";
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(modeOf(at.base / "a.jpg.png"), 0666 & ~mask) << "the copy";
        EXPECT_EQ(modeOf(at.out / "a.jpg.png"), 0666 & ~mask) << "the copy's result";
        EXPECT_EQ(modeOf(at.out / "b.png"), 0666 & ~mask) << "the picture's result";
    }
}

// --- The order of sync and rename, from the system calls --------------------------------------------

struct call {
    std::string name;    // "fsync", "renameat2", ...
    std::string fdPath;  // the first argument's file, when it is a descriptor shown with -y
    std::string text;    // the whole call as traced
};

// strace -f -y output into calls in the order they finished; a call another thread interrupted
// ("<unfinished ...>") counts where it is resumed.
std::vector<call> tracedCalls(const std::string& trace) {
    static const std::regex started(R"(^(\d+)\s+([a-z0-9_]+)\((?:\d+<([^>]*)>)?(.*)$)");
    static const std::regex resumed(R"(^(\d+)\s+<\.\.\. ([a-z0-9_]+) resumed>(.*)$)");
    std::vector<call> calls;
    std::map<std::string, call> pending;
    std::istringstream lines(trace);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, resumed)) {
            const auto waiting = pending.find(match[1]);
            if (waiting == pending.end()) continue;
            waiting->second.text += match[3];
            calls.push_back(waiting->second);
            pending.erase(waiting);
        } else if (std::regex_match(line, match, started)) {
            call seen{match[2], match[3], line};
            if (line.find("<unfinished ...>") != std::string::npos)
                pending[match[1]] = seen;
            else
                calls.push_back(seen);
        }
    }
    return calls;
}

bool succeeded(const call& traced) { return traced.text.find(") = 0") != std::string::npos; }

TEST(replacedFiles, areSyncedAfterTheirLastWriteAndBeforeTheirRename) {
    if (runCommand({"strace", "-V"}).exitCode != 0) GTEST_SKIP() << "strace is not installed";
    const folders at;
    // An earlier result, which the new one replaces.
    save(solid(40, 30, {1, 2, 3}), at.out / "b.png");
    const fs::path traceFile = at.scratch / "trace";
    const limitedCommandResult run = runCommandWithin(
        // LeakSanitizer cannot work under a tracer; the sanitizer build's command would fail on it.
        {"strace", "-f", "-qq", "-y", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", traceFile.native(), "-e",
         "trace=write,pwrite64,writev,fsync,fdatasync,sync_file_range,rename,renameat,renameat2,linkat",
         PELMORA_CLI_PATH, at.base.native(), at.mark.native(), at.out.native()},
        runLimit);
    if (run.exitCode != 0 && run.err.find("PTRACE") != std::string::npos) GTEST_SKIP() << "cannot trace here: " << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<call> calls = tracedCalls(readBytes(traceFile));

    // The call that put the new file at the result's name.
    const std::string target = "\"" + (at.out / "b.png").native() + "\"";
    std::optional<std::size_t> placed;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if ((calls[i].name.rfind("rename", 0) == 0 || calls[i].name == "linkat") && succeeded(calls[i]) &&
            calls[i].text.find(target) != std::string::npos)
            placed = i;
    ASSERT_TRUE(placed) << "no rename onto " << target << " traced";

    // Before it: a sync of a file in the output folder, after every write to that file.
    const std::string outFolder = at.out.native() + "/";
    std::optional<std::size_t> synced;
    for (std::size_t i = 0; i < *placed; ++i)
        if ((calls[i].name == "fsync" || calls[i].name == "fdatasync") && succeeded(calls[i]) &&
            calls[i].fdPath.rfind(outFolder, 0) == 0)
            synced = i;
    ASSERT_TRUE(synced) << "the new b.png was not synced before its rename";
    std::size_t writes = 0;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name.find("write") != std::string::npos && calls[i].fdPath == calls[*synced].fdPath) {
            ++writes;
            EXPECT_LT(i, *synced) << "written after its sync: " << calls[i].text;
        }
    EXPECT_GT(writes, 0u) << "no write to the synced file " << calls[*synced].fdPath;
}

}  // namespace
}  // namespace pelmora::testing
