// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A batch written into its own base, run twice: the second run makes each result again from its
// source, never stamps the first run's results a second time, and skips no real source.
#include "support/fixtureBytes.hpp"
#include "support/testSupport.hpp"

#include "batch/resultMark.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

commandResult runInPlace(const std::vector<std::string>& options, const fs::path& base, const fs::path& mark) {
    std::vector<std::string> command{cli};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {base, mark, base});
    return runCommand(command);
}

TEST(earlierResults, aSecondRunInPlaceMakesEachResultAgainFromItsSource) {
    struct row {
        std::vector<std::string> options;
        std::vector<std::string> results;  // written beside their sources
    };
    const row rows[] = {
        {{"--no-copies"}, {"j1.jpg.png", "sub/t.tif.png"}},
        // A JPEG source is never replaced by its own result: that goes beside it, marked as a copy is named.
        {{"--format", "jpeg"}, {"j1.jpg.jpg", "p1.jpg", "sub/t.jpg"}},
        {{"--format", "webp"}, {"j1.webp", "p1.webp", "sub/t.webp"}},
        {{"--format", "avif"}, {"j1.avif", "p1.avif", "sub/t.avif"}},
    };
    const tempDir dir;
    const fs::path mark = dir / "logo.png";
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    const fs::path sources = dir.folder("sources");
    save(quadrants(48, 32), sources / "j1.jpg");
    save(quadrants(40, 24), sources / "p1.png");
    save(quadrants(24, 24), dir.folder("sources/sub") / "t.tif");
    int n = 0;
    for (const row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.options));
        std::vector<std::string> options = row.options;
        options.emplace_back("--recursive");
        const fs::path once = dir / ("once" + std::to_string(n)), twice = dir / ("twice" + std::to_string(n));
        ++n;
        fs::copy(sources, once, fs::copy_options::recursive);
        fs::copy(sources, twice, fs::copy_options::recursive);
        ASSERT_EQ(runInPlace(options, once, mark).exitCode, 0);
        ASSERT_EQ(runInPlace(options, twice, mark).exitCode, 0);
        const commandResult second = runInPlace(options, twice, mark);
        EXPECT_EQ(second.exitCode, 0) << second.err;
        EXPECT_EQ(second.out, "") << second.err;
        EXPECT_EQ(second.err.find("skipped:"), std::string::npos) << second.err;
        for (const std::string& result : row.results) {
            ASSERT_TRUE(fs::exists(twice / result)) << result;
            // Deterministic encoders: made once from the source, the file is the first run's.
            EXPECT_EQ(readBytes(twice / result), readBytes(once / result)) << result << " was stamped twice";
        }
        // Only PNG results (the three-path job's way) replace their sources in place.
        if (row.options.front() == "--format")
            for (const auto& [name, bytes] : snapshot(sources))
                if (fs::is_regular_file(sources / name)) EXPECT_EQ(readBytes(twice / name), bytes) << name << " was replaced";
    }
}

// The default batch over a folder where results were written beside their sources: those results
// are neither copied nor watermarked again, whether the results go into the base or elsewhere.
TEST(earlierResults, theDefaultBatchTakesNoEarlierResultForAPicture) {
    struct row {
        const char* label;
        std::vector<std::string> earlier;  // the batch that wrote results in place
        bool inPlace;                      // the default batch's output folder is the base too
        std::vector<std::string> results;  // left as they are, each with its skip line
    };
    const row rows[] = {
        {"jpegIntoAnotherFolder", {"--format", "jpeg"}, false, {"j1.jpg.jpg", "p1.jpg"}},
        {"jpegInPlace", {"--format", "jpeg"}, true, {"j1.jpg.jpg", "p1.jpg"}},
        {"webpInPlace", {"--format", "webp"}, true, {"j1.webp", "p1.webp"}},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.label);
        const tempDir dir;
        const fs::path mark = dir / "logo.png", base = dir.folder("base");
        const fs::path out = row.inPlace ? base : dir.folder("out");
        save(solid(20, 10, {255, 255, 255, 128}), mark);
        save(quadrants(48, 32), base / "j1.jpg");
        save(quadrants(40, 24), base / "p1.png");
        ASSERT_EQ(runInPlace(row.earlier, base, mark).exitCode, 0);
        const auto before = snapshot(base);

        const commandResult run = runCommand({cli, base, mark, out});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string skipLines;
        for (const std::string& result : row.results) {
            skipLines += "This is not an image, but a folder, ignore this.\n";
            EXPECT_FALSE(fs::exists(base / (result + ".png"))) << result << " was copied";
            EXPECT_EQ(readBytes(base / result), before.at(result));
            EXPECT_NE(run.err.find("skipped: not copied: " + (base / result).native() + " is Pelmora's result of "),
                      std::string::npos)
                << run.err;
        }
        EXPECT_EQ(run.out, skipLines) << run.err;
        // The real sources: the JPEG copied and both watermarked.
        EXPECT_TRUE(fs::exists(base / "j1.jpg.png"));
        EXPECT_TRUE(fs::exists(out / "j1.jpg.png"));
        EXPECT_TRUE(fs::exists(out / "p1.png"));
        if (!row.inPlace) {
            EXPECT_EQ(namesIn(out), (std::set<std::string>{"j1.jpg.png", "p1.png"}));
        }
    }
}

TEST(earlierResults, aResultWhoseSourceIsGoneIsSkippedWithItsReason) {
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    save(quadrants(40, 24), base / "p1.png");
    ASSERT_EQ(runInPlace({"--format", "webp"}, base, mark).exitCode, 0);
    fs::remove(base / "p1.png");
    const std::string before = readBytes(base / "p1.webp");
    const commandResult second = runInPlace({"--format", "webp"}, base, mark);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("skipped: not watermarked: " + (base / "p1.webp").native() +
                              " is Pelmora's result of p1.png, not a picture to watermark again"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(readBytes(base / "p1.webp"), before);
}

// The mark read back by exiftool, not by our own reader.
TEST(earlierResults, theMarkIsAnXmpFieldOtherReadersSee) {
    if (runCommand({"sh", "-c", "command -v exiftool"}).exitCode != 0) GTEST_SKIP() << "exiftool is not installed";
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    save(quadrants(40, 24), base / "a&b.png");
    // Written elsewhere, a result is as it always was: no mark.
    ASSERT_EQ(runCommand({cli, "--format", "jpeg", base, mark, out}).exitCode, 0);
    EXPECT_EQ(readResultMark(out / "a&b.jpg"), std::nullopt);
    ASSERT_EQ(runCommand({cli, "--format", "jpeg", base, mark, base}).exitCode, 0);
    const commandResult tags = runCommand({"exiftool", "-XMP:all", base / "a&b.jpg"});
    EXPECT_NE(tags.out.find("Result Of                       : a%26b.png"), std::string::npos) << tags.out << tags.err;
    EXPECT_EQ(readResultMark(base / "a&b.jpg"), resultMarkFor("a&b.png"));
}

// EXIF with its thumbnail may fill a JPEG's first 64 KiB before the XMP packet begins; the quick
// look still finds the mark there, in a picture too large for its tail to hold it.
TEST(earlierResults, theQuickLookFindsAMarkBehindLargeSegments) {
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    save(incompressibleNoise(600, 400), base / "a.png");
    ASSERT_EQ(runCommand({cli, "--format", "jpeg", base, mark, base}).exitCode, 0);
    std::string bytes = readBytes(base / "a.jpg");
    ASSERT_GT(bytes.size(), std::size_t{3} << 16);
    constexpr std::size_t length = 65000;  // a comment segment as long as one may be, twice
    std::string comment = "\xff\xfe";
    comment += char(length >> 8);
    comment += char(length & 0xff);
    comment += std::string(length - 2, 'x');
    bytes.insert(2, comment + comment);
    writeBytes(base / "a.jpg", bytes);
    EXPECT_EQ(readResultMarkQuickly(base / "a.jpg"), resultMarkFor("a.png"));
}

}  // namespace
}  // namespace pelmora
