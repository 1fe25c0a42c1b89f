// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A file of several frames or pages is never replaced by a result of its first frame alone.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

TEST(framesInPlace, aMultiFrameSourceIsKeptWithItsReason) {
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    // Made by ImageMagick: an animation of three frames, a TIFF of two pages, a GIF of one frame.
    ASSERT_TRUE(imageMagickConvert({"-delay", "20", "-size", "16x16", "xc:red", "xc:green", "xc:blue",
                                    (base / "moving.gif").native()}));
    ASSERT_TRUE(imageMagickConvert({"-size", "16x16", "xc:red", "xc:green", (base / "pages.tif").native()}));
    ASSERT_TRUE(imageMagickConvert({"-size", "16x16", "xc:red", (base / "still.gif").native()}));
    const auto before = snapshot(base);

    const commandResult inPlace = runCommand({cli, "--format", "same", base, mark, base});
    EXPECT_EQ(inPlace.exitCode, 0) << inPlace.err;
    EXPECT_EQ(inPlace.out, "This is not an image, but a folder, ignore this.\n"
                           "This is not an image, but a folder, ignore this.\n");
    for (const auto& [name, frames] : {std::pair{"moving.gif", "3"}, std::pair{"pages.tif", "2"}}) {
        EXPECT_EQ(readBytes(base / name), before.at(name)) << name << " lost its frames";
        EXPECT_NE(inPlace.err.find("skipped: not watermarked: " + (base / name).native() + " has " + frames +
                                   " frames, and its result, of the first alone, would replace it"),
                  std::string::npos)
            << inPlace.err;
    }
    EXPECT_NE(readBytes(base / "still.gif"), before.at("still.gif")) << "a single frame is watermarked in place";

    // Into another folder the sources stay whatever is written.
    const commandResult beside = runCommand({cli, "--format", "same", base, mark, out});
    EXPECT_EQ(beside.exitCode, 0) << beside.err;
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"moving.gif", "pages.tif", "still.gif"}));
}

}  // namespace
}  // namespace pelmora
