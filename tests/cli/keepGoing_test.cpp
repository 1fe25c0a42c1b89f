// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// --keep-going: a PNG picture that cannot be read is passed over with its reason, the pictures
// after it are still written, and the batch fails at its end naming it. Without it, as before,
// the first such picture ends the batch.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

TEST(keepGoing, passesOverUnreadablePicturesAndFailsAtTheEnd) {
    struct row {
        std::vector<std::string> options;
        bool damaged;
        int exitCode;
        std::set<std::string> written;
        const char* inStderr;
    };
    const row rows[] = {
        {{}, true, 1, {"a.png"}, "pelmora-cli: cannot read "},
        {{"--keep-going"}, true, 1, {"a.png", "c.png", "d.jpg.png"},
         "pelmora-cli: 1 picture could not be read and was passed over: bad.png (cannot read "},
        {{"--keep-going", "--no-copies"}, true, 1, {"a.png", "c.png", "d.jpg.png"}, "could not be read and was passed over"},
        {{"--keep-going", "--format", "jpeg"}, true, 1, {"a.jpg", "c.jpg", "d.jpg"}, "passed over: bad.png"},
        {{"--keep-going"}, false, 0, {"a.png", "c.png", "d.jpg.png"}, "3 pictures watermarked"},
    };
    const tempDir dir;
    const fs::path mark = dir / "logo.png";
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    int n = 0;
    for (const row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.options));
        const fs::path base = dir.folder("base" + std::to_string(n)), out = dir.folder("out" + std::to_string(n));
        ++n;
        save(solid(16, 16, {1, 2, 3}), base / "a.png");
        if (row.damaged) writeBytes(base / "bad.png", "\x89PNG\r\n\x1a\n garbage");
        save(solid(16, 16, {4, 5, 6}), base / "c.png");
        save(quadrants(16, 16), base / "d.jpg");
        std::vector<std::string> command{cli};
        command.insert(command.end(), row.options.begin(), row.options.end());
        command.insert(command.end(), {base, mark, out});
        const commandResult run = runCommand(command);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_EQ(namesIn(out), row.written) << run.err;
        EXPECT_NE(run.err.find(row.inStderr), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace pelmora
