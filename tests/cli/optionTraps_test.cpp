// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Options that were read otherwise than typed, or passed over in silence: each is now taken as
// typed or refused with a usage error that names it, before anything is written.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

class optionTraps : public ::testing::Test {
protected:
    void SetUp() override {
        save(solid(20, 10, {255, 255, 255, 128}), mark);
        save(quadrants(32, 32), base / "a.png");
    }
    // The text form (BASE OUTPUT) where the options give --text.
    commandResult run(const std::vector<std::string>& options, const fs::path& into) const {
        std::vector<std::string> command{cli};
        command.insert(command.end(), options.begin(), options.end());
        const bool text = std::find(options.begin(), options.end(), "--text") != options.end();
        if (text)
            command.insert(command.end(), {base, into});
        else
            command.insert(command.end(), {base, mark, into});
        return runCommand(command);
    }
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path mark = dir / "logo.png";
};

TEST_F(optionTraps, eachIsTakenAsTypedOrRefusedByName) {
    struct row {
        std::vector<std::string> options;
        int exitCode;
        const char* inStderr;
        std::vector<std::string> sameAs{};  // where accepted: the spelling that writes the same file
    };
    const std::string noBreakSpace = "\u00a0", ideographicSpace = "\u3000", byteOrderMark = "\ufeff",
                      zeroWidthJoiner = "\u200d", softHyphen = "\u00ad";
    const row rows[] = {
        // Integers are decimal, whole and bare.
        {{"--format", "jpeg", "--quality", "010"}, 0, "", {"--format", "jpeg", "--quality", "10"}},
        {{"--format", "jpeg", "--quality", "0x32"}, 2, "--quality: expects a whole number from 1 to 100, not \"0x32\""},
        {{"--format", "jpeg", "--quality", " 50"}, 2, "--quality: expects a whole number from 1 to 100, not \" 50\""},
        {{"--format", "jpeg", "--quality", "+50"}, 2, "not \"+50\""},
        {{"--threads", "010"}, 0, "", {"--threads", "10"}},
        // Every option once, flags too.
        {{"--keep-metadata=no-gps", "--keep-metadata"}, 2, "--keep-metadata: At Most 1 required but received 2"},
        {{"--size", "5", "--tile", "--tile"}, 2, "--tile: At Most 1 required but received 2"},
        {{"--no-copies", "--no-copies"}, 2, "--no-copies: At Most 1"},
        // Flags take no value.
        {{"--size", "10", "--tile=no"}, 2, "--tile: takes no value: give --tile alone, not \"--tile=no\""},
        {{"--size", "10", "--tile=2"}, 2, "--tile: takes no value"},
        {{"--no-copies=no"}, 2, "--no-copies: takes no value: give --no-copies alone, not \"--no-copies=no\""},
        {{"--recursive=1"}, 2, "--recursive: takes no value"},
        {{"--keep-metadata=no-gps"}, 0, ""},
        // What only a size, a text or a lossy format uses.
        {{"--position", "top"}, 2, "--position: needs --size"},
        {{"--margin", "5"}, 2, "--margin: needs --size"},
        {{"--size", "10", "--tile", "--position", "top"}, 2, "--position: has no effect with --tile"},
        {{"--quality", "50"}, 2, "--quality: is only for --format jpeg, webp, avif or same"},
        {{"--format", "png", "--quality", "50"}, 2, "--quality: is only for"},
        {{"--format", "same", "--quality", "50"}, 0, ""},
        {{"--text", "x", "--position", "top", "--margin", "5"}, 0, ""},
        // Text that draws nothing, and fonts with a size that is never used.
        {{"--text", noBreakSpace}, 2, "--text: expects a text with at least one visible character"},
        {{"--text", ideographicSpace}, 2, "--text: expects a text with at least one visible character"},
        {{"--text", byteOrderMark}, 2, "--text: expects a text with at least one visible character"},
        {{"--text", zeroWidthJoiner + " " + softHyphen}, 2, "--text: expects a text with at least one visible"},
        {{"--text", "x" + zeroWidthJoiner}, 0, ""},
        {{"--text", "x", "--font", "Sans 0"}, 2, "--font: takes no size, the text is sized by --size: not \"Sans 0\""},
        {{"--text", "x", "--font", "Sans 100000"}, 2, "--font: takes no size"},
        // A character no font has is drawn as a box: said, not refused.
        {{"--text", "x\U0010FFFD"}, 0, "pelmora-cli: warning: no installed font has U+10FFFD of the text"},
    };
    const auto before = snapshot(base);
    int n = 0;
    for (const row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.options));
        const fs::path out = dir.folder("out" + std::to_string(n++));
        const commandResult result = run(row.options, out);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        EXPECT_NE(result.err.find(row.inStderr), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("Pango"), std::string::npos) << result.err;
        if (row.exitCode == 2) {
            EXPECT_TRUE(namesIn(out).empty());
            EXPECT_EQ(snapshot(base), before);
        }
        if (row.sameAs.empty()) continue;
        const fs::path other = dir.folder("out" + std::to_string(n++));
        ASSERT_EQ(run(row.sameAs, other).exitCode, 0);
        EXPECT_EQ(snapshot(out), snapshot(other));
    }
}

}  // namespace
}  // namespace pelmora
