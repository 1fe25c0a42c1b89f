// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Text marks filled in from each picture through pelmora-cli: the same bytes as the text typed
// out, notes for missing fields, unknown fields refused before anything is written.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

class templateMarks : public ::testing::Test {
protected:
    // A picture in its own folder, its EXIF Artist written by exiftool.
    fs::path pictureWithArtist(const std::string& folder, const std::string& artist) {
        const fs::path base = dir.folder(folder);
        save(quadrants(120, 80), base / "photo.jpg");
        if (!artist.empty()) {
            const std::vector<std::string> write{"exiftool", "-q", "-overwrite_original", "-EXIF:Artist=" + artist,
                                                 base / "photo.jpg"};
            EXPECT_EQ(runCommand(write).exitCode, 0);
        }
        return base;
    }
    // The one result of a --text batch over `base`.
    std::string markedWith(const fs::path& base, const std::string& text, commandResult* run = nullptr) {
        const fs::path out = dir.folder(base.filename().string() + "-out");
        const commandResult ran = runCommand({cli, "--no-copies", "--size", "60", "--text", text, base, out});
        EXPECT_EQ(ran.exitCode, 0) << ran.err;
        if (run) *run = ran;
        return readBytes(out / "photo.jpg.png");
    }
    tempDir dir;
};

// Fields drawn as typed text would be: markup, control characters and bytes that are not UTF-8
// are drawn, never read as markup (control characters and bad bytes as U+FFFD).
TEST_F(templateMarks, filledTextGivesTheBytesOfTheTextTypedOut) {
    struct row {
        std::string artist;
        std::string typed;
    };
    const std::vector<row> rows{
        {"Ana Lima", "© Ana Lima {{2026}}"},
        {"<b>Ana</b> & Co", "© <b>Ana</b> & Co {{2026}}"},
        {"Ana\x01\x07Lima\xe9", "© Ana\xEF\xBF\xBD\xEF\xBF\xBDLima\xEF\xBF\xBD {{2026}}"},
    };
    int i = 0;
    for (const row& each : rows) {
        const std::string name = std::to_string(i++);
        const std::string filled = markedWith(pictureWithArtist("t" + name, each.artist), "© {exif:Artist} {{2026}}");
        const std::string typed = markedWith(pictureWithArtist("l" + name, ""), each.typed);
        EXPECT_FALSE(filled.empty());
        EXPECT_TRUE(filled == typed) << "artist " << each.artist;
    }
}

TEST_F(templateMarks, aMissingFieldIsLeftEmptyWithANote) {
    commandResult run;
    const std::string filled = markedWith(pictureWithArtist("none", ""), "© {exif:Artist}by", &run);
    EXPECT_NE(run.err.find("note: photo.jpg has no {exif:Artist}: left empty"), std::string::npos) << run.err;
    EXPECT_TRUE(filled == markedWith(pictureWithArtist("typed", ""), "© by"));
    // A text with nothing left to draw leaves the picture unmarked, and says so.
    const std::string bare = markedWith(pictureWithArtist("bare", ""), "{exif:Artist}", &run);
    EXPECT_NE(run.err.find("the text came out empty"), std::string::npos) << run.err;
    EXPECT_FALSE(bare.empty());
}

// With a report the note is on standard error still, and in the picture's line of the report.
TEST_F(templateMarks, aMissingFieldIsNotedInTheReport) {
    const fs::path base = pictureWithArtist("reported", "");
    const fs::path out = dir.folder("reported-out");
    const commandResult run =
        runCommand({cli, "--no-copies", "--report", "-", "--text", "© {exif:Artist} {name}", base, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("photo.jpg has no {exif:Artist}: left empty"), std::string::npos) << run.err;
    const std::string line = run.out.substr(0, run.out.find('\n'));
    EXPECT_NE(line.find("\"kind\":\"result\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"notes\":[\"photo.jpg has no {exif:Artist}: left empty\"]"), std::string::npos) << line;
    // A picture that lacks nothing has no notes in its line.
    const fs::path full = pictureWithArtist("full", "Ana");
    const commandResult clean =
        runCommand({cli, "--no-copies", "--report", "-", "--text", "© {exif:Artist}", full, dir.folder("full-out")});
    EXPECT_EQ(clean.out.find("notes"), std::string::npos) << clean.out;
}

TEST_F(templateMarks, unknownFieldsAreUsageErrorsBeforeAnythingIsWritten) {
    const fs::path base = pictureWithArtist("base", "Ana");
    const fs::path out = dir.folder("out");
    for (const char* text : {"© {Artist}", "{exif:Artst}", "{name", "a } b"}) {
        const commandResult run = runCommand({cli, "--text", text, base, out});
        EXPECT_EQ(run.exitCode, 2) << text << ": " << run.err;
        EXPECT_NE(run.err.find("--text"), std::string::npos) << run.err;
        EXPECT_EQ(namesIn(out), std::set<std::string>{}) << text;
        EXPECT_EQ(namesIn(base), std::set<std::string>{"photo.jpg"}) << text;
    }
}

}  // namespace
}  // namespace pelmora
