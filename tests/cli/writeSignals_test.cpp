// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A closed pipe or a file-size limit, as a shell gives them to pelmora-cli (SIGPIPE and SIGXFSZ at
// their default): the write fails with its cause named, exit status 1, and nothing half-written.
#include "support/fixtureBytes.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;
// 65536 bytes: a.png, at 16 by 16 pixels, stays below it, so only large.png runs into the limit.
constexpr rlim_t smallFileLimit = 64 * 1024;

// In the child: standard output a pipe whose reader has already gone, as with `| head -0`.
bool stdoutIntoAClosedPipe() {
    int ends[2];
    // The read end has to be closed here, or the pipe would still have a reader and a write to it
    // would succeed.
    if (::pipe(ends) != 0 || ::close(ends[0]) != 0) return false;
    return ::dup2(ends[1], STDOUT_FILENO) == STDOUT_FILENO;
}

// Soft and hard limit are set alike and carry over into the program started afterwards. A write
// past them raises SIGXFSZ, or fails with EFBIG where that signal is ignored.
bool fileSizeLimited() {
    const rlimit limit{smallFileLimit, smallFileLimit};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

class writeSignals : public ::testing::Test {
protected:
    void SetUp() override {
        save(solid(20, 10, {255, 255, 255, 128}), mark);
        save(solid(16, 16, {1, 2, 3}), base / "a.png");
        // Its result is well past the file-size limit.
        save(incompressibleNoise(300, 300), base / "large.png");
        // No picture, so it is the one entry skipped; its skip line is what meets the closed pipe.
        writeBytes(base / "notes.txt", "x");
    }
    limitedCommandResult run(const std::vector<std::string>& options, const std::function<bool()>& fault) const {
        std::vector<std::string> command{cli};
        command.insert(command.end(), options.begin(), options.end());
        command.insert(command.end(), {base, mark, out});
        return runCommandWithin(command, std::chrono::seconds(60), [fault] {
            // An ignored signal stays ignored across exec, so both are put back to their default
            // before the fault is set up. If either reset fails, the fault is not tried and the
            // setup counts as failed.
            return std::signal(SIGPIPE, SIG_DFL) != SIG_ERR && std::signal(SIGXFSZ, SIG_DFL) != SIG_ERR && fault();
        });
    }
    // Must stay declared before the paths below: members are initialised in this order, and each
    // path is made from dir.
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
};

TEST_F(writeSignals, aClosedPipeOnStandardOutputIsReportedAndTheBatchStillEnds) {
    const limitedCommandResult result = run({}, stdoutIntoAClosedPipe);
    // At its default SIGPIPE ends a process, so 0 here shows that the program itself deals with
    // the signal.
    EXPECT_EQ(result.signal, 0) << "ended by signal " << result.signal;
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("pelmora-cli: cannot write the skip lines to standard output: nothing reads it any "
                              "more (the pipe is closed)"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("2 pictures watermarked, 0 copies made, 1 entry skipped"), std::string::npos)
        << result.err;
    // The lost skip line changes the exit status only; both results are still written.
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.png", "large.png"}));
}

TEST_F(writeSignals, aFileSizeLimitIsAFailedWriteWithItsCauseAndLeavesNothing) {
    struct row {
        const char* label;
        bool unnamedRefused;  // named temporary files, as on a FUSE mount
    };
    for (const row& row : {row{"unnamed temporary files", false}, row{"named temporary files", true}}) {
        SCOPED_TRACE(row.label);
        // The second row must not find the a.png that the first one left.
        fs::remove_all(out);
        fs::create_directory(out);
        const bool unnamedRefused = row.unnamedRefused;
        const limitedCommandResult result =
            run({}, [unnamedRefused] { return fileSizeLimited() && (!unnamedRefused || refuseUnnamedFiles()); });
        // Skipping returns from the whole test, so no later row runs either.
        if (result.exitCode == childSetupFailed) GTEST_SKIP() << "no seccomp filter here";
        EXPECT_EQ(result.signal, 0) << "ended by signal " << result.signal;
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("pelmora-cli: cannot write " + (out / "large.png").native() +
                                  ": the file is too large for this disk or account"),
                  std::string::npos)
            << result.err;
        EXPECT_FALSE(fs::exists(out / "large.png"));
        // Looks for leftover temporary files, which the check on the final name would miss.
        EXPECT_EQ(temporaryNamesIn(out), std::vector<std::string>{});
        EXPECT_EQ(temporaryNamesIn(base), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace pelmora
