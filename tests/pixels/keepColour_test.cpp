// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// --keep-colour: a grey or black-and-white picture under a colour watermark becomes a colour
// result; without it, as before, the watermark turns grey on it.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

TEST(keepColour, aGreyPictureTakesTheWatermarksColours) {
    const tempDir dir;
    const fs::path mark = dir / "red.png", base = dir.folder("base");
    save(solid(16, 16, {255, 0, 0, 255}), mark);
    // Made by ImageMagick: 8- and 16-bit grey, and grey with alpha.
    ASSERT_TRUE(imageMagickConvert({"-size", "16x16", "xc:gray50", "-type", "Grayscale", (base / "g.png").native()}));
    ASSERT_TRUE(imageMagickConvert(
        {"-size", "16x16", "xc:gray50", "-type", "Grayscale", "-depth", "16", (base / "deep.png").native()}));
    ASSERT_TRUE(imageMagickConvert({"-size", "16x16", "xc:rgba(128,128,128,0.5)", "-type", "GrayscaleAlpha",
                                    (base / "alpha.png").native()}));
    struct row {
        const char* name;
        bool keepColour;
        int bands;
        double red, green;  // at (5, 5), in 8-bit levels; a grey result is only counted
    };
    const row rows[] = {
        {"g.png", false, 1, -1, -1},     {"g.png", true, 3, 255, 0},     {"deep.png", true, 3, 255, 0},
        {"alpha.png", false, 2, -1, -1}, {"alpha.png", true, 4, 255, 0},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.keepColour ? " --keep-colour" : ""));
        const fs::path out = dir / (std::string("out-") + (row.keepColour ? "colour" : "grey"));
        fs::create_directories(out);
        std::vector<std::string> command{cli};
        if (row.keepColour) command.emplace_back("--keep-colour");
        command.insert(command.end(), {base, mark, out});
        ASSERT_EQ(runCommand(command).exitCode, 0);
        const vips::VImage result = load(out / row.name);
        EXPECT_EQ(result.bands(), row.bands);
        const std::vector<double> pixel = pixelAt(result.format() == VIPS_FORMAT_USHORT ? result / 257 : result, 5, 5);
        if (row.red < 0) continue;
        EXPECT_NEAR(pixel[0], row.red, 2);
        EXPECT_NEAR(pixel[1], row.green, 2);
    }
}

}  // namespace
}  // namespace pelmora
