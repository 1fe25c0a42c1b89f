// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// 16-bit pictures written by the 8-bit encoders (JPEG, WebP, AVIF, GIF): their values scaled to 8
// bits, never clipped, and JPEG's missing alpha filled with white. Read back by ImageMagick.
#include "saving/saveResult.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

// The 8-bit RGB samples of pixel (x, y) as ImageMagick decodes the file.
std::vector<int> rgbSeenByImageMagick(const fs::path& file, int x, int y) {
    const commandResult run = runCommand({"convert", file.native() + "[0]", "-crop",
                                          "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-colorspace", "sRGB",
                                          "-type", "TrueColor", "-depth", "8", "rgb:-"});
    if (run.exitCode != 0 || run.out.size() != 3) return {};
    return {std::uint8_t(run.out[0]), std::uint8_t(run.out[1]), std::uint8_t(run.out[2])};
}

void expectNear(const std::vector<int>& got, const std::vector<int>& expected, int tolerance, const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what << ": ImageMagick could not read it";
    for (std::size_t b = 0; b < expected.size(); ++b)
        EXPECT_NEAR(got[b], expected[b], tolerance) << what << " band " << b;
}

TEST(sixteenBitResults, areScaledToEightBitsNotClipped) {
    struct row {
        savedFormat format;
        int tolerance;  // the encoder's loss on a flat colour
    };
    const row rows[] = {{savedFormat::jpeg, 2}, {savedFormat::webp, 3}, {savedFormat::avif, 3}, {savedFormat::gif, 0}};
    struct picture {
        const char* kind;
        VImage pixels;
        std::vector<int> expected;  // the high bytes: 30000 / 256 is 117
    };
    const picture pictures[] = {
        {"grey", solid(32, 16, {30000}, VIPS_FORMAT_USHORT), {117, 117, 117}},
        {"rgb", solid(32, 16, {30000, 10000, 50000}, VIPS_FORMAT_USHORT), {117, 39, 195}},
    };
    const tempDir dir;
    for (const row& row : rows) {
        if (!canWrite(row.format)) continue;
        for (const picture& picture : pictures) {
            const std::string what = std::string(picture.kind) + std::string(extensionOf(row.format));
            SCOPED_TRACE(what);
            const fs::path file = dir / what;
            saveChoice choice;
            choice.format = row.format;
            saveResult(picture.pixels, file, dir / "source.png", choice);
            expectNear(rgbSeenByImageMagick(file, 16, 8), picture.expected, row.tolerance, what);
        }
    }
}

TEST(sixteenBitResults, transparentPartsAreLaidOnWhiteInJpeg) {
    // Clear on the left (its colour black, as under clear pixels it often is), opaque on the right.
    const VImage picture = solid(16, 16, {0, 0, 0, 0}, VIPS_FORMAT_USHORT)
                               .join(solid(16, 16, {30000, 10000, 50000, 65535}, VIPS_FORMAT_USHORT),
                                     VIPS_DIRECTION_HORIZONTAL)
                               .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    const tempDir dir;
    const fs::path file = dir / "rgba.jpg";
    saveChoice choice;
    choice.format = savedFormat::jpeg;
    saveResult(picture, file, dir / "source.png", choice);
    expectNear(rgbSeenByImageMagick(file, 4, 8), {255, 255, 255}, 2, "the clear half");
    expectNear(rgbSeenByImageMagick(file, 28, 8), {117, 39, 195}, 2, "the opaque half");
}

}  // namespace
}  // namespace pelmora
