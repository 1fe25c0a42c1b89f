// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Several marks in one batch through pelmora-cli (a logo and text marks, each with its own
// placement) give what the same marks laid on in batches one after another give; lines, their
// alignment and the text look options, and the words --mark refuses.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using arguments = std::vector<std::string>;

const std::string cli = PELMORA_CLI_PATH;

class severalMarks : public ::testing::Test {
protected:
    void SetUp() override {
        base = dir.folder("base");
        save(quadrants(300, 200), base / "photo.png");
        save(solid(160, 120, {90}), base / "grey.png");
        save(solid(60, 30, {250, 40, 40, 200}), dir / "logo.png");
        save(solid(40, 40, {30, 30, 200, 255}).embed(10, 10, 60, 60), dir / "second.png");
        logo = dir / "logo.png";
        second = dir / "second.png";
    }

    // The batch's results by name; the run must succeed.
    std::map<std::string, std::string> run(const fs::path& from, arguments options, const std::string& into) {
        const fs::path out = dir.folder(into);
        arguments all{cli};
        all.insert(all.end(), options.begin(), options.end());
        all.push_back(from);
        if (!watermark.empty()) all.push_back(watermark);
        all.push_back(out);
        const commandResult ran = runCommand(all);
        EXPECT_EQ(ran.exitCode, 0) << ran.err;
        return snapshot(out);
    }

    tempDir dir;
    fs::path base, logo, second;
    std::string watermark;  // the positional WATERMARK of the next run, if any
};

// Each mark as its own batch would take it: the options, and whether a WATERMARK path leads them.
struct mark {
    arguments options;
    std::string file;  // the picture of a logo mark; empty for text
};

TEST_F(severalMarks, marksAtOnceEqualMarksOneAfterAnother) {
    const mark corner{{"--size", "30", "--position", "bottom-right", "--opacity", "80"}, "logo"};
    const mark credit{{"--text", "{stem} © Ana", "--size", "20", "--position", "top-left", "--rotate", "10",
                       "--margin", "12px,6px", "--color", "auto", "--shadow"},
                      ""};
    const mark plate{{"--text", "line one\\nsecond", "--size", "25", "--position", "left", "--plate", "--outline",
                      "0", "--align", "right"},
                     ""};
    const mark pattern{{"--size", "15", "--tile", "--opacity", "30", "--shadow"}, "second"};
    const std::vector<std::vector<mark>> cases{{corner, credit}, {credit, corner}, {corner, credit, pattern},
                                               {plate, pattern, credit}};
    int row = 0;
    for (const std::vector<mark>& marks : cases) {
        const std::string name = std::to_string(row++);
        const auto fileOf = [&](const mark& each) { return each.file == "logo" ? logo : second; };
        // One after another: each batch reads the results of the one before.
        fs::path from = base;
        std::map<std::string, std::string> oneByOne;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            watermark = marks[i].file.empty() ? "" : fileOf(marks[i]).string();
            const std::string into = "step" + name + "-" + std::to_string(i);
            oneByOne = run(from, marks[i].options, into);
            from = dir / into;
        }
        // At once: the first mark's WATERMARK is the positional one, the others' --logo.
        arguments together = marks[0].options;
        for (std::size_t i = 1; i < marks.size(); ++i) {
            together.push_back("--mark");
            if (!marks[i].file.empty()) together.insert(together.end(), {"--logo", fileOf(marks[i]).string()});
            together.insert(together.end(), marks[i].options.begin(), marks[i].options.end());
        }
        watermark = marks[0].file.empty() ? "" : fileOf(marks[0]).string();
        const std::map<std::string, std::string> atOnce = run(base, together, "once" + name);
        ASSERT_EQ(atOnce.size(), 2u) << name;
        for (const auto& [file, bytes] : atOnce) EXPECT_TRUE(bytes == oneByOne[file]) << "case " << name << ": " << file;
    }
}

// The paths may come after the last mark, as the manual's example has them, or before the first.
TEST_F(severalMarks, pathsMayFollowTheLastMark) {
    watermark = logo.string();
    const auto after = run(base, {"--size", "20", "--position", "bottom-right", "--mark", "--text", "© Ana", "--size",
                                  "8", "--position", "bottom-left"},
                           "after");
    const fs::path out = dir.folder("before");
    const commandResult ran = runCommand({cli, "--size", "20", "--position", "bottom-right", base, logo, out, "--mark",
                                          "--text", "© Ana", "--size", "8", "--position", "bottom-left"});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(after.size(), 2u);
    EXPECT_TRUE(snapshot(out) == after);
}

TEST_F(severalMarks, linesBreakAtBackslashNAndLineUpAsAsked) {
    watermark = "";
    const auto typedEscape = run(base, {"--text", "© Ana\\nStudio", "--size", "40"}, "escape");
    const auto typedBreak = run(base, {"--text", "© Ana\nStudio", "--size", "40"}, "break");
    const auto left = run(base, {"--text", "© Ana\\nStudio", "--size", "40", "--align", "left"}, "left");
    const auto right = run(base, {"--text", "© Ana\\nStudio", "--size", "40", "--align", "right"}, "right");
    const auto doubled = run(base, {"--text", "a\\\\b", "--size", "40"}, "doubled");
    const auto lone = run(base, {"--text", "a\\b", "--size", "40"}, "lone");
    const auto escapedN = run(base, {"--text", "© Ana\\\\nStudio", "--size", "40"}, "escapedN");
    EXPECT_TRUE(typedEscape == typedBreak);
    EXPECT_FALSE(left == right);
    EXPECT_FALSE(left == typedEscape);
    // A doubled backslash is one, as a lone one is; before an n it breaks no line.
    EXPECT_TRUE(doubled == lone);
    EXPECT_FALSE(escapedN == typedEscape);
}

// A preset's [[mark]] tables give what the same marks typed give; marks typed win over them whole.
TEST_F(severalMarks, presetMarksEqualTypedMarks) {
    watermark = logo.string();
    writeBytes(dir / "credit.toml",
               "[placement]\nsize = 25.0\nposition = \"bottom-right\"\nshadow = true\n"
               "[[mark]]\ntext = \"{stem} \\\\n\u00a9 Ana\"\nsize = 12.0\nposition = \"top-left\"\ncolour = \"auto\"\n"
               "[[mark]]\nlogo = \"" + second.string() + "\"\nsize = 10.0\nplate = true\n");
    const auto fromPreset = run(base, {"--preset", (dir / "credit.toml").string()}, "preset");
    const auto typed = run(base, {"--size", "25", "--position", "bottom-right", "--shadow", "--mark", "--text",
                                  "{stem} \\n\u00a9 Ana", "--size", "12", "--position", "top-left", "--color", "auto",
                                  "--mark", "--logo", second.string(), "--size", "10", "--plate"},
                           "typed");
    EXPECT_EQ(fromPreset.size(), 2u);
    EXPECT_TRUE(fromPreset == typed);
    const auto overridden = run(base, {"--preset", (dir / "credit.toml").string(), "--mark", "--text", "x"}, "over");
    const auto oneMark = run(base, {"--size", "25", "--position", "bottom-right", "--shadow", "--mark", "--text", "x"},
                             "oneMark");
    EXPECT_TRUE(overridden == oneMark);
}

// A line break in a picture's field is no line break: it is drawn as U+FFFD, like every control.
TEST_F(severalMarks, aFieldNeverBreaksTheLine) {
    watermark = "";
    const fs::path withArtist = dir.folder("artist");
    save(quadrants(300, 200), withArtist / "photo.jpg");
    ASSERT_EQ(runCommand({"exiftool", "-q", "-overwrite_original", "-EXIF:Artist=Ana\nLima", withArtist / "photo.jpg"})
                  .exitCode,
              0);
    const fs::path plain = dir.folder("plain");
    save(quadrants(300, 200), plain / "photo.jpg");
    const auto filled = run(withArtist, {"--no-copies", "--text", "{exif:Artist}", "--size", "40"}, "filled");
    const auto typed = run(plain, {"--no-copies", "--text", "Ana\xEF\xBF\xBDLima", "--size", "40"}, "typed");
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_TRUE(filled == typed);
}

struct refusal {
    arguments options;  // before BASE [WATERMARK] OUTPUT
    bool withWatermark;
    const char* named;
};

TEST_F(severalMarks, badMarkOptionsAreUsageErrorsAndWriteNothing) {
    const std::vector<refusal> rows{
        {{"--size", "20", "--mark"}, true, "needs --text TEXT or --logo FILE"},
        {{"--size", "20", "--mark", "--text", "a", "--logo", "x.png"}, true, "--logo"},
        {{"--size", "20", "--mark", "--text", "a", "--format", "jpeg"}, true, "mark 2"},
        {{"--size", "20", "--mark", "--text", "{nope}"}, true, "unknown field {nope}"},
        {{"--size", "20", "--mark", "--text", "a", "--size", "0"}, true, "--size"},
        {{"--size", "20", "--mark", "--text", "a", "--size", "5", "--size", "6"}, true, "--size"},
        {{"--outline", "3"}, true, "--outline: is only for a text watermark"},
        {{"--align", "left"}, true, "--align: is only for a text watermark"},
        {{"--color", "auto"}, true, "--color: is only for a text watermark"},
        {{"--text", "a", "--align", "middle"}, false, "--align: expects left, center or right"},
        {{"--text", "a", "--outline", "25"}, false, "--outline"},
        {{"--text", "a", "--color", "auto:red"}, false, "--color"},
        {{"--text", "a", "--shadow=yes"}, false, "--shadow"},
    };
    const fs::path out = dir.folder("out");
    for (const refusal& row : rows) {
        arguments all{cli};
        all.insert(all.end(), row.options.begin(), row.options.end());
        all.push_back(base);
        if (row.withWatermark) all.push_back(logo);
        all.push_back(out);
        const commandResult ran = runCommand(all);
        EXPECT_EQ(ran.exitCode, 2) << row.named << ": " << ran.err;
        EXPECT_NE(ran.err.find(row.named), std::string::npos) << ran.err;
        EXPECT_EQ(namesIn(out), std::set<std::string>{}) << row.named;
    }
    // A further logo that cannot be read ends the batch before anything is written.
    const commandResult ran = runCommand({cli, "--size", "20", "--mark", "--logo", dir / "missing.png", base, logo, out});
    EXPECT_EQ(ran.exitCode, 1) << ran.err;
    EXPECT_NE(ran.err.find("missing.png"), std::string::npos) << ran.err;
    EXPECT_EQ(namesIn(out), std::set<std::string>{});
}

// A further mark's logo is never written over, as the first one is not.
TEST_F(severalMarks, aFurtherLogoIsNeverWrittenOver) {
    const fs::path inBase = base / "badge.png";
    save(solid(40, 40, {0, 0, 0, 255}), inBase);
    const std::string before = readBytes(inBase);
    const commandResult ran =
        runCommand({cli, "--size", "20", "--mark", "--logo", inBase, "--size", "10", base, logo, base});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_NE((ran.out + ran.err).find("badge.png is the watermark"), std::string::npos) << ran.out << ran.err;
    EXPECT_TRUE(readBytes(inBase) == before);
}

}  // namespace
}  // namespace pelmora
