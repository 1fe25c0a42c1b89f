// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The output settings at the door: their defaults are the three-path job's batch, their names
// round-trip, and a setting that cannot run is refused before anything is written.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

TEST(outputSettingsTest, defaultsAreTheThreePathBatch) {
    const outputSettings defaults;
    EXPECT_TRUE(defaults.copies);
    EXPECT_TRUE(defaults.makesCopies());
    EXPECT_EQ(defaults.format, outputFormat::png);
    EXPECT_EQ(defaults.quality, 90);
    EXPECT_FALSE(defaults.recursive);
    EXPECT_EQ(defaults.metadata, metadataKeeping::off);
    EXPECT_EQ(defaults.threads, 0u);
    // Goes through the constructor that takes no settings, so the format a three-path batch really
    // ends up with is checked as well as the struct's own default.
    EXPECT_EQ(directoryManager("a", "b", "c").returnOutputSettings().format, outputFormat::png);
}

TEST(outputSettingsTest, formatNamesRoundTripAndOnlyPngMakesCopies) {
    struct row {
        const char* name;
        outputFormat format;
        bool copies;
    };
    const row rows[] = {
        {"png", outputFormat::png, true},   {"jpeg", outputFormat::jpeg, false}, {"webp", outputFormat::webp, false},
        {"avif", outputFormat::avif, false}, {"same", outputFormat::same, false},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outputFormatNamed(row.name), row.format);
        EXPECT_EQ(outputFormatName(row.format), row.name);
        // A fresh object keeps copies at its default of true, so the format alone decides the
        // answer: jpeg gives false even though copies is still set.
        outputSettings settings;
        settings.format = row.format;
        EXPECT_EQ(settings.makesCopies(), row.copies);
    }
    // Names match exactly, so upper case, a trailing space and the empty string each give an empty
    // result.
    for (const char* bad : {"bmp", "PNG", "jpg ", "", "tiff"}) EXPECT_FALSE(outputFormatNamed(bad)) << bad;
}

TEST(outputSettingsTest, settingsOutOfRangeAreRefusedBeforeAnythingIsWritten) {
    tempDir dir;
    const fs::path base = dir.folder("Pictures"), out = dir.folder("Marked");
    save(quadrants(16, 16), base / "a.jpg");
    save(solid(8, 8, {0, 0, 0, 128}), dir / "logo.png");
    // One baseline serves every row, because a refused batch must leave the folders as they were.
    const auto before = snapshot(base);
    struct row {
        int quality;
        unsigned threads;
        const char* named;  // looked for in the message
    };
    // Each row breaks one limit and keeps the other value valid, so the message must name the
    // right setting; 1025 must also appear in it as a number.
    const row rows[] = {
        {0, 0, "quality"}, {-5, 0, "quality"}, {101, 0, "quality"}, {90, 1025, "threads 1025"}, {90, 4000000000u, "threads"},
    };
    for (const row& row : rows) {
        // The parentheses build a std::string first; adding the two character pointers directly
        // would not compile.
        SCOPED_TRACE(row.named + (" " + std::to_string(row.quality)));
        outputSettings settings;
        settings.quality = row.quality;
        settings.threads = row.threads;
        try {
            directoryManager(base, dir / "logo.png", out, {}, settings).runScript();
            // Reached only when nothing was thrown. The failure is non-fatal, so the folder checks
            // and later rows still run.
            ADD_FAILURE() << "the batch ran";
        } catch (const pelmoraError& error) {
            EXPECT_NE(std::string(error.what()).find(row.named), std::string::npos) << error.what();
        }
        EXPECT_EQ(snapshot(base), before);
        EXPECT_TRUE(namesIn(out).empty());
    }
}

TEST(outputSettingsTest, threadsUpToTheMostAreAccepted) {
    // The upper limit is inclusive: mostThreads itself passes, while 1025 is refused in the test
    // above.
    for (const unsigned threads : {0u, 1u, mostThreads}) {
        outputSettings settings;
        settings.threads = threads;
        EXPECT_NO_THROW(checkOutputSettings(settings)) << threads;
    }
}

}  // namespace
}  // namespace pelmora
