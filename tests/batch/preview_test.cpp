// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The preview through the door: the batch's own pixels at preview size.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

// Compares what picturePreview renders with the output of a real batch, and with pixels and
// rectangles worked out by hand. Each test saves small pictures and a half red, half clear mark in
// a tempDir, opens a preview with a box size, and calls render with a mark file and a placement.
// The result carries its width and height, the RGBA bytes and the outlines of the placed marks.
// One preview can render repeatedly, which the tests of outlines and of changed mark files rely
// on.
std::vector<double> rgbaAt(const previewPixels& preview, int x, int y) {
    // Rows follow each other without padding, four bytes to a pixel. In a preview 400 wide, the
    // pixel at 250, 250 starts at (250 * 400 + 250) * 4 = 401000. Widening y first keeps the
    // product out of int.
    const std::size_t at = (std::size_t(y) * preview.width + x) * 4;
    return {double(preview.rgba[at]), double(preview.rgba[at + 1]), double(preview.rgba[at + 2]),
            double(preview.rgba[at + 3])};
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    // A failed ASSERT leaves this helper, not the calling test, and so keeps the loop from reading
    // past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "band " << i;
}

// Opaque red over the left half, clear on the right.
void saveHalfRedMark(const fs::path& file) {
    // Two 4 x 4 squares side by side make an 8 x 4 mark, and the 2:1 shape is what the expected
    // rectangles below build on.
    save(solid(4, 4, {255, 0, 0, 255}).join(solid(4, 4, {0, 0, 0, 0}), VIPS_DIRECTION_HORIZONTAL), file);
}

// The extension in file chooses the format the picture is saved in, and also decides the name of
// the batch's result.
struct previewCase {
    const char* name;
    VImage picture;
    const char* file;
};

// A written result as the preview shows pixels: 8-bit sRGB with alpha.
std::vector<std::uint8_t> asRgba8(const VImage& written) {
    VImage rgb = written.colourspace(VIPS_INTERPRETATION_sRGB);
    // Three bands mean there is no alpha. An opaque one is added after the colour conversion, so
    // that 255 means full opacity on the 8-bit scale.
    if (rgb.bands() == 3) rgb = rgb.bandjoin_const({255});
    std::size_t size = 0;
    void* bytes = rgb.cast(VIPS_FORMAT_UCHAR).write_to_memory(&size);
    std::vector<std::uint8_t> pixels(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + size);
    // The caller owns the buffer from write_to_memory, which comes from GLib's allocator. It can
    // go now because the vector holds its own copy.
    g_free(bytes);
    return pixels;
}

watermarkPlacement sizedAt(double size, watermarkPosition position, double opacity = 100, bool tile = false) {
    watermarkPlacement placement;
    placement.size = size;
    placement.position = position;
    placement.opacity = opacity;
    placement.tile = tile;
    return placement;
}

// Small enough not to be shrunk, the preview is the batch's result, pixel for pixel, whatever the
// placement.
TEST(picturePreviewTest, unshrunkPreviewIsTheBatchResult) {
    const std::vector<previewCase> pictures{
        {"colour", quadrants(40, 30), "colour.png"},
        {"grey 16-bit", solid(30, 20, {30000}, VIPS_FORMAT_USHORT).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16)), "grey.png"},
        {"with alpha", solid(20, 20, {0, 0, 255, 100}), "alpha.png"},
        {"jpeg", quadrants(48, 32), "photo.jpg"},
    };
    // The empty placement has no size, so its mark is stretched over the picture; the other three
    // are sized.
    const std::vector<std::pair<const char*, watermarkPlacement>> placements{
        {"stretched", {}},
        {"bottom right, see-through", sizedAt(40, watermarkPosition::bottomRight, 60)},
        {"quietest corner", sizedAt(30, watermarkPosition::automatic)},
        {"tiles", sizedAt(20, watermarkPosition::center, 100, true)},
    };
    for (const auto& [name, image, file] : pictures) {
        for (const auto& [placementName, placement] : placements) {
            SCOPED_TRACE(std::string(name) + ", " + placementName);
            tempDir dir;
            const fs::path base = dir.folder("base"), output = dir.folder("out");
            save(image, base / file);
            saveHalfRedMark(dir / "mark.png");
            directoryManager(base, dir / "mark.png", output, placement).runScript();
            // A PNG keeps its name, while another format gets .png added: photo.jpg becomes
            // photo.jpg.png.
            const std::string written = fs::path(file).extension() == ".png" ? file : std::string(file) + ".png";
            const VImage batch = load(output / written);

            // The largest picture is 48 x 32, well inside this box, so no shrinking can blur the
            // comparison.
            picturePreview preview(base / file, 400, 300);
            const previewPixels shown = preview.render(dir / "mark.png", placement);

            ASSERT_EQ(shown.width, batch.width());
            ASSERT_EQ(shown.height, batch.height());
            // Every byte has to match, with no tolerance. The sizes are asserted first, so a wrong
            // size is reported as such.
            EXPECT_TRUE(shown.rgba == asRgba8(batch));
            // Outlines belong to sized marks; a stretched one reports none.
            EXPECT_EQ(shown.marks.empty(), !placement.size);
        }
    }
}

TEST(picturePreviewTest, sizedWatermarksAreOutlined) {
    tempDir dir;
    save(solid(400, 300, {0, 0, 255}), dir / "p.png");
    saveHalfRedMark(dir / "mark.png");
    picturePreview preview(dir / "p.png", 400, 300);
    watermarkPlacement corner = sizedAt(50, watermarkPosition::bottomRight);
    // With no margin the mark ends at the picture's edges, so its corner lies at 400 - 200 = 200
    // across and 300 - 100 = 200 down.
    corner.margin = 0;
    watermarkPlacement tiles = sizedAt(20, watermarkPosition::center, 100, true);
    watermarkPlacement text;
    text.text = "Ann";

    // The 2:1 mark fits 200 x 150 as 200 x 100, flush with the corner.
    const previewPixels inCorner = preview.render(dir / "mark.png", corner);
    EXPECT_EQ(inCorner.marks, (std::vector<pixelRectangle>{{200, 200, 200, 100}}));
    // Inside: the upscaled mark, red half then clear half (Lanczos rings a little on 4 pixels).
    expectNear(rgbaAt(inCorner, 250, 250), {255, 0, 0, 255}, 10);
    // The mark's clear half covers 300 to 400 across, so the picture's blue shows through.
    expectNear(rgbaAt(inCorner, 350, 250), {0, 0, 255, 255}, 10);
    EXPECT_EQ(rgbaAt(inCorner, 100, 100), (std::vector<double>{0, 0, 255, 255}));
    // One pixel left of the mark, the blue must be exact: resampling may not spill over the
    // outline.
    EXPECT_EQ(rgbaAt(inCorner, 199, 250), (std::vector<double>{0, 0, 255, 255}));

    // Tiles are cut at the picture's edges.
    const previewPixels tiled = preview.render(dir / "mark.png", tiles);
    EXPECT_GT(tiled.marks.size(), 4u);
    for (const pixelRectangle& mark : tiled.marks) {
        EXPECT_TRUE(mark.x >= 0 && mark.y >= 0 && mark.x + mark.width <= 400 && mark.y + mark.height <= 300);
    }

    // Text needs no watermark file, and is sized by default.
    const previewPixels written = preview.render({}, text);
    ASSERT_EQ(written.marks.size(), 1u);
    // The limit of 120 is 30 percent of the picture's 400 pixels.
    EXPECT_LE(written.marks[0].width, 120);
}

TEST(picturePreviewTest, largePicturesAreShrunkToFitTheBox) {
    const struct {
        // The smaller of the two ratios decides, and it is capped at 1. For 600 x 900 in 400 x 300
        // they are 0.67 and 0.33, giving 200 x 300; for 100 x 50 they are 4 and 6, so the size
        // stays.
        int width, height, boxWidth, boxHeight, shownWidth, shownHeight;
    } cases[] = {
        {800, 600, 400, 300, 400, 300},  // same aspect
        {600, 900, 400, 300, 200, 300},  // portrait: the height decides
        {1000, 100, 400, 300, 400, 40},  // panorama: the width decides
        {100, 50, 400, 300, 100, 50},    // never enlarged
    };
    for (const auto& c : cases) {
        tempDir dir;
        save(solid(c.width, c.height, {0, 0, 255}), dir / "p.png");
        saveHalfRedMark(dir / "mark.png");
        picturePreview preview(dir / "p.png", c.boxWidth, c.boxHeight);
        const previewPixels shown = preview.render(dir / "mark.png", {});
        EXPECT_EQ(shown.width, c.shownWidth);
        EXPECT_EQ(shown.height, c.shownHeight);
        // Stretched over the whole picture: red on the left, the picture's blue on the right.
        EXPECT_EQ(rgbaAt(shown, 1, shown.height / 2), (std::vector<double>{255, 0, 0, 255}));
        // Both samples sit near the outer edges, away from the middle where resampling mixes red
        // and clear, so exact values can be expected.
        EXPECT_EQ(rgbaAt(shown, shown.width - 2, shown.height / 2), (std::vector<double>{0, 0, 255, 255}));
    }
}

TEST(picturePreviewTest, aChangedWatermarkFileIsOpenedAgain) {
    tempDir dir;
    save(solid(40, 40, {0, 0, 255}), dir / "p.png");
    saveHalfRedMark(dir / "mark.png");
    // The same preview serves both renders. A new one would open the mark afresh and prove nothing
    // about noticing the change.
    picturePreview preview(dir / "p.png", 100, 100);
    EXPECT_EQ(rgbaAt(preview.render(dir / "mark.png", {}), 1, 20), (std::vector<double>{255, 0, 0, 255}));

    // A new file of another colour, with another time stamp.
    save(solid(8, 4, {0, 255, 0, 255}), dir / "mark.png");
    // Both saves can fall within one tick of the file system's clock, so the time is pushed two
    // seconds ahead to make the change visible.
    fs::last_write_time(dir / "mark.png", fs::last_write_time(dir / "mark.png") + std::chrono::seconds(2));

    EXPECT_EQ(rgbaAt(preview.render(dir / "mark.png", {}), 1, 20), (std::vector<double>{0, 255, 0, 255}));
}

TEST(picturePreviewTest, badFilesAreRefusedWithTheirName) {
    tempDir dir;
    writeBytes(dir / "notes.txt", "not a picture");
    save(solid(10, 10, {0, 0, 255}), dir / "p.png");
    // Three bands and no alpha: a readable picture, but not usable as a mark.
    save(solid(10, 10, {0, 0, 255}), dir / "opaque.png");

    try {
        picturePreview preview(dir / "notes.txt", 100, 100);
        ADD_FAILURE() << "a text file made a preview";
    } catch (const pelmoraError& error) {
        EXPECT_NE(std::string(error.what()).find("notes.txt"), std::string::npos) << error.what();
    }
    // Opened outside the try block, so an error about the good picture fails the test instead of
    // being taken for the expected one.
    picturePreview preview(dir / "p.png", 100, 100);
    try {
        // The mark is first named here, so its refusal comes from render and not from the
        // constructor.
        preview.render(dir / "opaque.png", {});
        ADD_FAILURE() << "a watermark without transparency was used";
    } catch (const pelmoraError& error) {
        EXPECT_NE(std::string(error.what()).find("opaque.png"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace pelmora
