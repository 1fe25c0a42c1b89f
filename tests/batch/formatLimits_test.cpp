// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A picture larger than its result's format holds is refused beforehand with that format's own
// limit, and the batch goes on, instead of failing in the encoder after the picture is computed.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

TEST(formatLimits, aPictureWiderThanWebpHoldsIsSkippedWithTheLimit) {
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    save(solid(16383, 8, {9, 9, 9}), base / "widest.png");
    save(solid(8, 16384, {9, 9, 9}), base / "tall.png");
    const commandResult run = runCommand({cli, "--format", "webp", base, mark, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "This is not an image, but a folder, ignore this.\n");
    EXPECT_NE(run.err.find("skipped: not watermarked: " + (base / "tall.png").native() +
                           " is 8 x 16384 pixels, larger than the 16383 a side a WebP file holds"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(namesIn(out), std::set<std::string>{"widest.webp"});
}

}  // namespace
}  // namespace pelmora
