// The preview through the door: the batch's own pixels at preview size.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

std::vector<double> rgbaAt(const previewPixels& preview, int x, int y) {
    const std::size_t at = (std::size_t(y) * preview.width + x) * 4;
    return {double(preview.rgba[at]), double(preview.rgba[at + 1]), double(preview.rgba[at + 2]),
            double(preview.rgba[at + 3])};
}

// Opaque red over the left half, clear on the right.
void saveHalfRedMark(const fs::path& file) {
    save(solid(4, 4, {255, 0, 0, 255}).join(solid(4, 4, {0, 0, 0, 0}), VIPS_DIRECTION_HORIZONTAL), file);
}

struct previewCase {
    const char* name;
    VImage picture;
    const char* file;
};


// Small enough not to be shrunk, the preview is the batch's result, pixel for pixel.
TEST(picturePreviewTest, unshrunkPreviewIsTheBatchResult) {
    const std::vector<previewCase> cases{
        {"colour", quadrants(40, 30), "colour.png"},
        {"grey 16-bit", solid(30, 20, {30000}, VIPS_FORMAT_USHORT).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16)), "grey.png"},
        {"with alpha", solid(20, 20, {0, 0, 255, 100}), "alpha.png"},
        {"jpeg", quadrants(48, 32), "photo.jpg"},
    };
    for (const auto& [name, image, file] : cases) {
        SCOPED_TRACE(name);
        tempDir dir;
        const fs::path base = dir.folder("base"), output = dir.folder("out");
        save(image, base / file);
        saveHalfRedMark(dir / "mark.png");
        directoryManager(base, dir / "mark.png", output).runScript();
        const std::string written = fs::path(file).extension() == ".png" ? file : std::string(file) + ".png";
        const VImage batch = load(output / written).colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_UCHAR);

        picturePreview preview(base / file, 400, 300);
        const previewPixels shown = preview.render(dir / "mark.png", {});

        ASSERT_EQ(shown.width, batch.width());
        ASSERT_EQ(shown.height, batch.height());
        ASSERT_EQ(shown.rgba.size(), std::size_t(shown.width) * shown.height * 4);
        EXPECT_TRUE(shown.marks.empty());
        for (const auto& [x, y] : {std::pair{0, 0}, {shown.width - 1, 0}, {1, shown.height - 1}, {shown.width / 2, shown.height / 2}}) {
            std::vector<double> expected = pixelAt(batch, x, y);
            if (expected.size() == 1) expected = {expected[0], expected[0], expected[0]};
            if (expected.size() == 3) expected.push_back(255);
            EXPECT_EQ(rgbaAt(shown, x, y), expected) << "at " << x << ", " << y;
        }
    }
}

TEST(picturePreviewTest, largePicturesAreShrunkToFitTheBox) {
    const struct {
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
        EXPECT_EQ(rgbaAt(shown, shown.width - 2, shown.height / 2), (std::vector<double>{0, 0, 255, 255}));
    }
}

TEST(picturePreviewTest, aChangedWatermarkFileIsOpenedAgain) {
    tempDir dir;
    save(solid(40, 40, {0, 0, 255}), dir / "p.png");
    saveHalfRedMark(dir / "mark.png");
    picturePreview preview(dir / "p.png", 100, 100);
    EXPECT_EQ(rgbaAt(preview.render(dir / "mark.png", {}), 1, 20), (std::vector<double>{255, 0, 0, 255}));

    // A new file of another colour, with another time stamp.
    save(solid(8, 4, {0, 255, 0, 255}), dir / "mark.png");
    fs::last_write_time(dir / "mark.png", fs::last_write_time(dir / "mark.png") + std::chrono::seconds(2));

    EXPECT_EQ(rgbaAt(preview.render(dir / "mark.png", {}), 1, 20), (std::vector<double>{0, 255, 0, 255}));
}

TEST(picturePreviewTest, badFilesAreRefusedWithTheirName) {
    tempDir dir;
    writeBytes(dir / "notes.txt", "not a picture");
    save(solid(10, 10, {0, 0, 255}), dir / "p.png");
    save(solid(10, 10, {0, 0, 255}), dir / "opaque.png");

    try {
        picturePreview preview(dir / "notes.txt", 100, 100);
        ADD_FAILURE() << "a text file made a preview";
    } catch (const pelmoraError& error) {
        EXPECT_NE(std::string(error.what()).find("notes.txt"), std::string::npos) << error.what();
    }
    picturePreview preview(dir / "p.png", 100, 100);
    try {
        preview.render(dir / "opaque.png", {});
        ADD_FAILURE() << "a watermark without transparency was used";
    } catch (const pelmoraError& error) {
        EXPECT_NE(std::string(error.what()).find("opaque.png"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace pelmora
