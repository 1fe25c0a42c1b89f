// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A kept XMP packet no longer turns pixels that are already upright: its tiff:Orientation is set
// as the EXIF one is.
#include "support/testSupport.hpp"

#include "saving/xmpOrientation.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

// Checks at two levels that the orientation in an XMP packet ends up as 1, upright. The first test
// hands packet strings to withXmpOrientation and compares the whole text that comes back. The
// second runs the command line program on a JPEG tagged as turned and lets exiftool read the tags
// of the pictures it leaves; without exiftool on the path it is skipped.
const std::string cli = PELMORA_CLI_PATH;

TEST(xmpOrientation, everyFormOfTheFieldIsSetAndNothingElseChanges) {
    struct row {
        const char* what;
        const char* packet;
        const char* expected;
    };
    const row rows[] = {
        {"attribute", R"(<rdf:Description tiff:Orientation="6" tiff:Make="X"/>)",
         R"(<rdf:Description tiff:Orientation="1" tiff:Make="X"/>)"},
        {"attribute, single quotes and spaces", "<d tiff:Orientation = ' 8'/>", "<d tiff:Orientation = ' 1'/>"},
        {"element", "<tiff:Orientation>6</tiff:Orientation>", "<tiff:Orientation>1</tiff:Orientation>"},
        {"another prefix for the TIFF namespace",
         R"(<d xmlns:t="http://ns.adobe.com/tiff/1.0/" t:Orientation="3"><t:Orientation>3</t:Orientation></d>)",
         R"(<d xmlns:t="http://ns.adobe.com/tiff/1.0/" t:Orientation="1"><t:Orientation>1</t:Orientation></d>)"},
        {"twice", R"(<a tiff:Orientation="5"/><b tiff:Orientation="7"/>)",
         R"(<a tiff:Orientation="1"/><b tiff:Orientation="1"/>)"},
        {"another namespace's orientation stays", R"(<d exif:Orientation="6" crs:Orientation="6"/>)",
         R"(<d exif:Orientation="6" crs:Orientation="6"/>)"},
        {"no orientation", "<x:xmpmeta/>", "<x:xmpmeta/>"},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.what);
        // Comparing whole strings makes a change of quotes, spacing or a neighbouring attribute
        // fail as well: ' 8' has to come back as ' 1', its inner space kept.
        EXPECT_EQ(withXmpOrientation(row.packet, 1), row.expected);
    }
}

// Tags written and read by exiftool, not by libvips or our code.
TEST(xmpOrientation, aKeptPacketSaysUprightInEveryFormatThatHoldsIt) {
    if (runCommand({"sh", "-c", "command -v exiftool"}).exitCode != 0) GTEST_SKIP() << "exiftool is not installed";
    const tempDir dir;
    const fs::path mark = dir / "logo.png";
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    const fs::path source = dir / "turned.jpg";
    save(quadrants(64, 48), source);
    // The # after a tag name makes exiftool take 6 as the raw number, not as a description to look
    // up. Both tags start at 6, so neither can read 1 afterwards unless the run set it.
    const commandResult tagged = runCommand(
        {"exiftool", "-q", "-overwrite_original", "-EXIF:Orientation#=6", "-XMP-tiff:Orientation#=6", source});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err;
    struct row {
        std::vector<std::string> options;
        const char* file;  // under the base folder or the output folder
        bool inBase;
    };
    const row rows[] = {
        {{"--keep-metadata"}, "p.jpg.png", true},
        {{"--keep-metadata"}, "p.jpg.png", false},
        {{"--keep-metadata", "--format", "jpeg"}, "p.jpg", false},
        {{"--keep-metadata", "--format", "webp"}, "p.webp", false},
        {{"--keep-metadata=no-gps", "--format", "same"}, "p.jpg", false},
    };
    int n = 0;
    for (const row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.options) + " " + row.file);
        // Each row gets folders of its own: the first two rows use the same options and file name,
        // and a result left by an earlier run would hide a missing one.
        const fs::path base = dir.folder("base" + std::to_string(n)), out = dir.folder("out" + std::to_string(n));
        ++n;
        fs::copy_file(source, base / "p.jpg");
        std::vector<std::string> command{cli};
        command.insert(command.end(), row.options.begin(), row.options.end());
        command.insert(command.end(), {base, mark, out});
        const commandResult run = runCommand(command);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // With -f a missing tag prints as -, so a lost EXIF or XMP orientation shows up in its
        // column; -n gives the number in place of its wording and -T parts the two by a tab.
        const commandResult tags = runCommand({"exiftool", "-T", "-n", "-f", "-EXIF:Orientation",
                                               "-XMP-tiff:Orientation", (row.inBase ? base : out) / row.file});
        EXPECT_EQ(tags.out, "1\t1\n");
    }
}

}  // namespace
}  // namespace pelmora
