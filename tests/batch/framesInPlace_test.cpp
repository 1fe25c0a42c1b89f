// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Where the result's format holds frames (GIF and WebP animations, TIFF pages), every frame is
// watermarked, each alone, with the animation's timing and loop count; a file whose frames cannot
// all be kept is never replaced by a result of its first frame alone. The results are read back by
// ImageMagick, not by the library that wrote them.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

// One frame as ImageMagick shows it: the whole animation composed up to it.
struct shownFrame {
    std::string centre;  // where the mark lies, half white over the frame's colour
    std::string corner;  // outside the mark: the frame's own colour
    std::string delay;   // in hundredths of a second
};

std::vector<shownFrame> framesShown(const fs::path& file) {
    const commandResult shown =
        runCommand({"convert", file, "-coalesce", "-format", "%[pixel:p{32,24}] %[pixel:p{2,2}] %T\n", "info:"});
    std::vector<shownFrame> frames;
    std::istringstream lines(shown.out);
    for (shownFrame frame; lines >> frame.centre >> frame.corner >> frame.delay;) frames.push_back(frame);
    return frames;
}

std::string iterationsOf(const fs::path& file) {
    const std::string verbose = runCommand({"identify", "-verbose", file}).out;
    const std::size_t at = verbose.find("Iterations: ");
    return at == std::string::npos ? "" : verbose.substr(at + 12, verbose.find('\n', at) - at - 12);
}

struct framesRow {
    const char* label;
    std::vector<std::string> make;  // ImageMagick's arguments before the file it writes
    const char* source;
    std::vector<std::string> options;
    bool inPlace;
    const char* result;
    std::vector<shownFrame> frames;
    const char* iterations;  // "": the format has none
};

void PrintTo(const framesRow& row, std::ostream* out) { *out << row.label; }

// Red, green and blue frames under a mark of 30 % in the middle, half-transparent white: its centre
// pixel mixes halfway to white, its corner stays. GIF's palette and WebP's lossy coding move the
// values a little, so each is compared within a few levels.
const std::vector<std::string> threeFrames{"-size", "64x48", "xc:red", "xc:lime", "xc:blue"};

class framesKept : public ::testing::TestWithParam<framesRow> {};

bool near(const std::string& shown, const std::string& expected) {
    // "srgb(255,128,128)" or "srgba(255,128,128,1)": the first three numbers within 6 levels.
    const auto numbers = [](const std::string& text) {
        std::vector<int> values;
        std::string digits;
        for (const char c : text.substr(text.find('(') + 1)) {
            if (std::isdigit(static_cast<unsigned char>(c))) {
                digits += c;
            } else if (!digits.empty()) {
                values.push_back(std::stoi(digits));
                digits.clear();
            }
        }
        return values;
    };
    const std::vector<int> a = numbers(shown), b = numbers(expected);
    if (a.size() < 3 || b.size() < 3) return false;
    for (std::size_t channel = 0; channel < 3; ++channel)
        if (std::abs(a[channel] - b[channel]) > 6) return false;
    return true;
}

TEST_P(framesKept, everyFrameIsMarkedWithItsTiming) {
    const framesRow& row = GetParam();
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base");
    const fs::path out = row.inPlace ? base : dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    std::vector<std::string> make = row.make;
    make.push_back(base / row.source);
    ASSERT_TRUE(imageMagickConvert(make));

    std::vector<std::string> command{cli, "--size", "30"};
    command.insert(command.end(), row.options.begin(), row.options.end());
    command.insert(command.end(), {base, mark, out});
    const commandResult run = runCommand(command);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "") << run.err;

    const std::vector<shownFrame> frames = framesShown(out / row.result);
    ASSERT_EQ(frames.size(), row.frames.size()) << row.result;
    for (std::size_t at = 0; at < frames.size(); ++at) {
        SCOPED_TRACE("frame " + std::to_string(at));
        EXPECT_TRUE(near(frames[at].centre, row.frames[at].centre)) << frames[at].centre;
        EXPECT_TRUE(near(frames[at].corner, row.frames[at].corner)) << frames[at].corner;
        EXPECT_EQ(frames[at].delay, row.frames[at].delay);
    }
    if (*row.iterations != '\0') {
        EXPECT_EQ(iterationsOf(out / row.result), row.iterations);
    }
}

std::vector<shownFrame> markedRgb(const char* delay) {
    return {{"srgb(255,128,128)", "srgb(255,0,0)", delay},
            {"srgb(128,255,128)", "srgb(0,255,0)", delay},
            {"srgb(128,128,255)", "srgb(0,0,255)", delay}};
}

std::vector<std::string> animation(const char* delay, const char* loop) {
    std::vector<std::string> make{"-delay", delay, "-loop", loop};
    make.insert(make.end(), threeFrames.begin(), threeFrames.end());
    return make;
}

INSTANTIATE_TEST_SUITE_P(
    formatsWithFrames, framesKept,
    ::testing::Values(
        framesRow{"gifIntoAnotherFolder", animation("20", "3"), "moving.gif", {"--format", "same"}, false, "moving.gif",
                  markedRgb("20"), "3"},
        framesRow{"gifInPlace", animation("20", "3"), "moving.gif", {"--format", "same"}, true, "moving.gif",
                  markedRgb("20"), "3"},
        framesRow{"webpAnimation", animation("15", "0"), "moving.webp", {"--format", "same"}, false, "moving.webp",
                  markedRgb("15"), "0"},
        framesRow{"gifToWebp", animation("7", "2"), "moving.gif", {"--format", "webp"}, false, "moving.webp",
                  markedRgb("7"), "2"},
        framesRow{"tiffPagesInPlace",
                  {"-size", "64x48", "xc:red", "xc:lime"},
                  "pages.tif",
                  {"--format", "same"},
                  true,
                  "pages.tif",
                  {{"srgb(255,128,128)", "srgb(255,0,0)", "0"}, {"srgb(128,255,128)", "srgb(0,255,0)", "0"}},
                  ""},
        // A format without frames takes the first alone, as before.
        framesRow{"gifToJpeg", animation("20", "3"), "moving.gif", {"--format", "jpeg"}, false, "moving.jpg",
                  {{"srgb(255,128,128)", "srgb(255,0,0)", "0"}}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(framesInPlace, aFileWhoseFramesCannotAllBeKeptIsKeptWithItsReason) {
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    // Pages of two sizes cannot be read one under the other; a GIF of one frame is a picture.
    ASSERT_TRUE(imageMagickConvert({"-size", "16x16", "xc:red", "-size", "24x8", "xc:green", (base / "pages.tif").native()}));
    ASSERT_TRUE(imageMagickConvert({"-size", "16x16", "xc:red", (base / "still.gif").native()}));
    const auto before = snapshot(base);

    const commandResult inPlace = runCommand({cli, "--format", "same", base, mark, base});
    EXPECT_EQ(inPlace.exitCode, 0) << inPlace.err;
    EXPECT_EQ(inPlace.out, "This is not an image, but a folder, ignore this.\n");
    EXPECT_EQ(readBytes(base / "pages.tif"), before.at("pages.tif")) << "pages.tif lost its second page";
    EXPECT_NE(inPlace.err.find("skipped: not watermarked: " + (base / "pages.tif").native() +
                               " has 2 frames, and its result, of the first alone, would replace it"),
              std::string::npos)
        << inPlace.err;
    EXPECT_NE(readBytes(base / "still.gif"), before.at("still.gif")) << "a single frame is watermarked in place";

    // Into another folder the sources stay whatever is written.
    const commandResult beside = runCommand({cli, "--format", "same", base, mark, out});
    EXPECT_EQ(beside.exitCode, 0) << beside.err;
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"pages.tif", "still.gif"}));
}

}  // namespace
}  // namespace pelmora
