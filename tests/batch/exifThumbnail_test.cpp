// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A result that keeps its source's EXIF carries a thumbnail made again from the marked picture,
// never the camera's preview of the unmarked one. Thumbnails are taken out by exiftool and
// decoded by ImageMagick.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

// The mean difference, 0 to 255, between two pictures brought to the same size by ImageMagick.
double differenceOf(const fs::path& a, const fs::path& b, const std::string& size) {
    const commandResult compared =
        runCommand({"sh", "-c",
                    "convert \"$1\" -resize '" + size + "!' -colorspace sRGB \"$2\" -resize '" + size +
                        "!' -colorspace sRGB -compose difference -composite -colorspace gray -format '%[fx:mean*255]' "
                        "info:",
                    "sh", a.string(), b.string()});
    return compared.exitCode == 0 ? std::stod(compared.out) : 999;
}

TEST(exifThumbnail, resultsCarryAThumbnailOfTheMarkedPicture) {
    tempDir dir;
    const fs::path base = dir.folder("Pictures"), out = dir.folder("Marked");
    save(quadrants(640, 480), base / "photo.jpg");
    save(solid(160, 120, {255, 0, 0}), dir / "camera.jpg");  // the camera's preview, all red
    ASSERT_EQ(runCommand({"exiftool", "-q", "-overwrite_original", "-Artist=Jane Roe",
                          "-ThumbnailImage<=" + (dir / "camera.jpg").string(), base / "photo.jpg"})
                  .exitCode,
              0);
    // A black mark over the top-left half, which the unmarked preview has not.
    save(solid(20, 20, {0, 0, 0, 255}), dir / "mark.png");
    watermarkPlacement placement;
    placement.size = 50;
    placement.position = watermarkPosition::topLeft;
    placement.margin = 0;
    for (const outputFormat format : {outputFormat::png, outputFormat::jpeg, outputFormat::webp}) {
        outputSettings output;
        output.format = format;
        output.copies = false;
        output.metadata = metadataKeeping::all;
        ASSERT_FALSE(captureBatch([&] {
                         directoryManager(base, dir / "mark.png", out, placement, output).runScript();
                     }).error);
        const fs::path result = out / (format == outputFormat::png    ? "photo.jpg.png"
                                       : format == outputFormat::jpeg ? "photo.jpg"
                                                                      : "photo.webp");
        const fs::path thumbnail = dir / "thumbnail.jpg";
        const commandResult taken = runCommand({"sh", "-c", "exiftool -b -ThumbnailImage \"$1\" > \"$2\"", "sh",
                                                result.string(), thumbnail.string()});
        ASSERT_EQ(taken.exitCode, 0) << taken.err;
        EXPECT_EQ(runCommand({"identify", "-format", "%wx%h", thumbnail}).out, "160x120") << result;
        EXPECT_LT(differenceOf(thumbnail, result, "160x120"), 8) << result;
        EXPECT_GT(differenceOf(thumbnail, dir / "camera.jpg", "160x120"), 60) << result;
        EXPECT_EQ(runCommand({"exiftool", "-s3", "-Artist", result}).out, "Jane Roe\n") << result;
    }
}

}  // namespace
}  // namespace pelmora
