// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Marks that look alike on every picture: sized by a side, margins per axis, turned, tiled in a
// turned pattern, blended; each checked on a batch's written pixels against a reference worked out
// here, pixel by pixel, not with the engine's own geometry.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

struct pixels {
    int width = 0, height = 0, bands = 0;
    std::vector<std::uint8_t> bytes;

    const std::uint8_t* at(int x, int y) const {
        return bytes.data() + (static_cast<std::size_t>(y) * width + x) * bands;
    }
};

pixels pixelsOf(const VImage& image) {
    const VImage decoded = image.copy_memory();
    std::size_t size = 0;
    void* data = decoded.write_to_memory(&size);
    pixels out{decoded.width(), decoded.height(), decoded.bands(), {}};
    out.bytes.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    g_free(data);
    return out;
}

pixels watermarked(const VImage& picture, const VImage& mark, const watermarkPlacement& placement) {
    tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    save(picture, base / "p.png");
    save(mark, dir / "mark.png");
    directoryManager(base, dir / "mark.png", out, placement).runScript();
    return pixelsOf(load(out / "p.png"));
}

bool near(const std::uint8_t* pixel, const std::vector<int>& expected, int tolerance) {
    for (std::size_t b = 0; b < expected.size(); ++b)
        if (std::abs(pixel[b] - expected[b]) > tolerance) return false;
    return true;
}

struct box {
    int left, top, width, height;
    bool holds(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

// The bounding rectangle of the pixels that differ from the picture's flat colour.
box changedArea(const pixels& result, const std::vector<int>& picture) {
    int left = result.width, top = result.height, right = -1, bottom = -1;
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            if (!near(result.at(x, y), picture, 0)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return {left, top, right - left + 1, bottom - top + 1};
}

watermarkPlacement sizedBy(markSizeBy by, double size) {
    watermarkPlacement placement;
    placement.size = size;
    placement.sizeBy = by;
    placement.position = watermarkPosition::topLeft;
    placement.margin = 0;
    return placement;
}

const std::vector<int> red{220, 20, 20};
const std::vector<int> blue{20, 20, 220};
const std::vector<int> slate{40, 80, 120};

TEST(markLook, sizeBySideGivesTheMarkWorkedOutByHand) {
    using enum markSizeBy;
    struct row {
        markSizeBy by;
        double size;
        int width, height;  // the picture; the watermark is 300 x 100
        int markWidth, markHeight;
    };
    const row rows[] = {
        // fit: a box of 30 % by 30 %; the portrait picture gets a smaller mark.
        {fit, 30, 600, 400, 180, 60},
        {fit, 30, 400, 600, 120, 40},
        // shorter: the longer side is 30 % of 400 on both.
        {shorter, 30, 600, 400, 120, 40},
        {shorter, 30, 400, 600, 120, 40},
        {longer, 30, 600, 400, 180, 60},
        {longer, 30, 400, 600, 180, 60},
        {width, 30, 600, 400, 180, 60},
        {width, 30, 400, 600, 120, 40},
        {height, 30, 600, 400, 360, 120},
        // 30 % of 600 high would be 540 x 180, wider than the picture: shrunk to its width.
        {height, 30, 400, 600, 400, 133},
        // 100 % of the longer side never passes the picture.
        {longer, 100, 600, 400, 600, 200},
        {shorter, 100, 300, 900, 300, 100},
    };
    const VImage mark = solid(300, 100, {220, 20, 20, 255});
    for (const row& row : rows) {
        SCOPED_TRACE(std::string(sizeByName(row.by)) + " " + std::to_string(row.width) + "x" +
                     std::to_string(row.height));
        const pixels result = watermarked(solid(row.width, row.height, {40, 80, 120}), mark, sizedBy(row.by, row.size));
        const box changed = changedArea(result, slate);
        EXPECT_EQ(changed.width, row.markWidth);
        EXPECT_EQ(changed.height, row.markHeight);
        EXPECT_TRUE(near(result.at(row.markWidth / 2, row.markHeight / 2), red, 1));
    }
}

TEST(markLook, marginsPerAxisInPercentAndPixels) {
    using enum watermarkPosition;
    struct row {
        const char* name;
        watermarkPosition position;
        double x;
        bool xPixels;
        std::optional<double> y;
        bool yPixels;
        box expected;  // on 400 x 200 with a 40 x 20 mark (10 % by width)
    };
    const row rows[] = {
        {"one percentage", topLeft, 5, false, std::nullopt, false, {10, 10, 40, 20}},
        {"one in pixels", bottomRight, 7, true, std::nullopt, false, {353, 173, 40, 20}},
        {"pixels, pixels", topLeft, 40, true, 24, true, {40, 24, 40, 20}},
        {"percent, pixels", bottomRight, 10, false, 3, true, {340, 177, 40, 20}},
        {"pixels, percent", top, 30, true, 20, false, {180, 40, 40, 20}},
        {"only x counts on the left", left, 12, true, 0, true, {12, 90, 40, 20}},
        {"only y counts at the bottom", bottom, 0, true, 15, true, {180, 165, 40, 20}},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        watermarkPlacement placement = sizedBy(markSizeBy::width, 10);
        placement.position = row.position;
        placement.margin = row.x;
        placement.marginInPixels = row.xPixels;
        placement.marginY = row.y;
        placement.marginYInPixels = row.yPixels;
        const pixels result = watermarked(solid(400, 200, {40, 80, 120}), solid(40, 20, {220, 20, 20, 255}), placement);
        const box changed = changedArea(result, slate);
        EXPECT_EQ(changed.left, row.expected.left);
        EXPECT_EQ(changed.top, row.expected.top);
        EXPECT_EQ(changed.width, row.expected.width);
        EXPECT_EQ(changed.height, row.expected.height);
    }
}

// A 40 x 20 mark, red on its left half and blue on its right, so a turn shows which way it went.
VImage halvedMark() { return solid(20, 20, {220, 20, 20, 255}).join(solid(20, 20, {20, 20, 220, 255}), VIPS_DIRECTION_HORIZONTAL); }

// Where a point of the picture falls on a mark turned counter-clockwise by `degrees` about
// `centre`: the mark's own coordinates, its top-left at (0, 0).
struct markPoint {
    double u, v;
};

markPoint onMark(double x, double y, double centreX, double centreY, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const double dx = x - centreX, dy = y - centreY;
    // Undo the turn: on the screen (y down) counter-clockwise takes (1, 0) to (cos, -sin).
    return {20.0 + std::cos(radians) * dx - std::sin(radians) * dy, 10.0 + std::sin(radians) * dx + std::cos(radians) * dy};
}

// Every pixel well inside the turned mark shows its half's colour, every pixel well outside the
// picture's; the band near the edges and the middle, where the kernel rings, is left out.
void expectTurnedMark(const pixels& result, double centreX, double centreY, double degrees) {
    constexpr double clear = 3.5;
    int inside = 0, wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            const markPoint p = onMark(x + 0.5, y + 0.5, centreX, centreY, degrees);
            const bool within = p.u > clear && p.u < 40 - clear && p.v > clear && p.v < 20 - clear;
            const bool nearMiddle = std::abs(p.u - 20) < clear;
            const bool outside = p.u < -clear || p.u > 40 + clear || p.v < -clear || p.v > 20 + clear;
            if (within && !nearMiddle) {
                ++inside;
                if (!near(result.at(x, y), p.u < 20 ? red : blue, 2)) ++wrongInside;
            }
            if (outside && !near(result.at(x, y), slate, 0)) ++wrongOutside;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(wrongInside, 0) << "pixels inside the turned mark that do not show the right half";
    EXPECT_EQ(wrongOutside, 0) << "pixels outside the turned mark that changed";
}

TEST(markLook, turnedMarksLandInTheirBoxesTheRightWayRound) {
    struct row {
        double degrees;
        int boxWidth, boxHeight;  // the turned 40 x 20 mark's box, sides rounded up
    };
    // 30: 40 cos 30 + 20 sin 30 = 44.6 by 40 sin 30 + 20 cos 30 = 37.3; 45: 42.4 by 42.4.
    const row rows[] = {{0, 40, 20}, {30, 45, 38}, {90, 20, 40}, {-45, 43, 43}, {180, 40, 20}};
    for (const row& row : rows) {
        SCOPED_TRACE(row.degrees);
        watermarkPlacement placement = sizedBy(markSizeBy::width, 10);  // 40 of 400: the mark's own size
        placement.position = watermarkPosition::bottomRight;
        placement.margin = 10;
        placement.marginInPixels = true;
        placement.marginY = 4;
        placement.marginYInPixels = true;
        placement.rotation = row.degrees;
        const pixels result = watermarked(solid(400, 200, {40, 80, 120}), halvedMark(), placement);
        // The box's right and bottom edges sit at the margins.
        const double centreX = 400 - 10 - row.boxWidth / 2.0, centreY = 200 - 4 - row.boxHeight / 2.0;
        expectTurnedMark(result, centreX, centreY, row.degrees);
    }
}

TEST(markLook, aQuarterTurnCounterClockwisePutsTheRightHalfOnTop) {
    watermarkPlacement placement = sizedBy(markSizeBy::width, 10);
    placement.position = watermarkPosition::center;
    placement.rotation = 90;
    const pixels result = watermarked(solid(400, 200, {40, 80, 120}), halvedMark(), placement);
    // The 20 x 40 box is centred at (200, 100).
    EXPECT_TRUE(near(result.at(200, 88), blue, 2));
    EXPECT_TRUE(near(result.at(200, 112), red, 2));
}

TEST(markLook, aTurnedMarkIsShrunkUntilItsBoxFitsThePicture) {
    watermarkPlacement placement = sizedBy(markSizeBy::width, 100);
    placement.position = watermarkPosition::center;
    placement.rotation = 90;
    // Turned upright, the full-width mark would be 400 high on a 200-high picture.
    const pixels result = watermarked(solid(400, 200, {40, 80, 120}), halvedMark(), placement);
    const box changed = changedArea(result, slate);
    EXPECT_LE(changed.height, 200);
    EXPECT_EQ(changed.width, 100);
}

// The share of pixels in `area` that differ from the picture's flat colour.
double changedShare(const pixels& result, const box& area) {
    int changed = 0;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x) changed += !near(result.at(x, y), slate, 0);
    return double(changed) / (area.width * area.height);
}

watermarkPlacement tiled(double rotation, bool stagger, std::optional<double> gap) {
    watermarkPlacement placement = sizedBy(markSizeBy::width, 10);
    placement.tile = true;
    placement.margin = 0;
    placement.rotation = rotation;
    placement.tileStagger = stagger;
    placement.tileGap = gap;
    return placement;
}

TEST(markLook, staggeredGappedTilesSitWhereWorkedOut) {
    // 20 % of 200 wide: 40 x 20 tiles; gaps of 50 % are 20 across and 10 down, so steps of 60 and
    // 30; odd rows start half a step (30) further right, the first of them cut at the left edge.
    watermarkPlacement placement = tiled(0, true, 50);
    placement.size = 20;
    std::vector<box> tiles;
    for (int row = 0; row * 30 < 100; ++row)
        for (int left = row % 2 == 0 ? 0 : -30; left < 200; left += 60) tiles.push_back({left, row * 30, 40, 20});
    const pixels result = watermarked(solid(200, 100, {40, 80, 120}), solid(40, 20, {220, 20, 20, 255}), placement);
    int wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool in = std::any_of(tiles.begin(), tiles.end(), [&](const box& b) { return b.holds(x, y); });
            if (in && !near(result.at(x, y), red, 1)) ++wrongInside;
            if (!in && !near(result.at(x, y), slate, 0)) ++wrongOutside;
        }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
}

// A turned pattern is the whole pattern turned: every corner of the picture gets about as much of
// it as the picture as a whole, where turning a grid of tiles that starts at the top-left would
// leave corners bare.
TEST(markLook, turnedStaggeredAndGappedTilesCoverEveryCorner) {
    struct row {
        double rotation;
        bool stagger;
        std::optional<double> gap;
    };
    const row rows[] = {{30, false, 50}, {-45, true, 100}, {0, true, 100}, {90, false, std::nullopt}, {180, true, 20}};
    for (const row& row : rows) {
        SCOPED_TRACE(std::to_string(row.rotation) + (row.stagger ? " staggered" : "") +
                     (row.gap ? " gap " + std::to_string(*row.gap) : ""));
        watermarkPlacement placement = tiled(row.rotation, row.stagger, row.gap);
        placement.margin = 2;
        const pixels result = watermarked(solid(300, 200, {40, 80, 120}), solid(40, 20, {220, 20, 20, 255}), placement);
        const double overall = changedShare(result, {0, 0, 300, 200});
        EXPECT_GT(overall, 0.15);
        for (const box corner : {box{0, 0, 75, 50}, box{225, 0, 75, 50}, box{0, 150, 75, 50}, box{225, 150, 75, 50}}) {
            SCOPED_TRACE(std::to_string(corner.left) + "," + std::to_string(corner.top));
            EXPECT_NEAR(changedShare(result, corner), overall, overall / 2);
        }
    }
}

// --- Blend modes ------------------------------------------------------------------------------------

double blendedChannel(blendMode mode, double mark, double picture) {
    switch (mode) {
        case blendMode::normal: return mark;
        case blendMode::multiply: return mark * picture;
        case blendMode::screen: return 1 - (1 - mark) * (1 - picture);
        case blendMode::overlay: return picture <= 0.5 ? 2 * mark * picture : 1 - 2 * (1 - mark) * (1 - picture);
    }
    return mark;
}

// A strip of picture colours, each one pixel wide.
VImage strip(const std::vector<std::vector<double>>& colours) {
    VImage out = solid(1, 1, colours.front());
    for (std::size_t i = 1; i < colours.size(); ++i) out = out.join(solid(1, 1, colours[i]), VIPS_DIRECTION_HORIZONTAL);
    return out;
}

TEST(markLook, everyBlendModeFollowsItsFormula) {
    const std::vector<std::vector<double>> picture{{0, 0, 0}, {255, 255, 255}, {40, 128, 200}, {129, 127, 90}};
    struct markRow {
        std::vector<double> colour;  // R, G, B, A
        double opacity;
    };
    const markRow marks[] = {{{200, 100, 30, 255}, 100}, {{200, 100, 30, 128}, 100}, {{10, 240, 128, 255}, 60}};
    for (const blendMode mode : allBlendModes)
        for (const markRow& mark : marks) {
            SCOPED_TRACE(std::string(blendModeName(mode)) + " alpha " + std::to_string(mark.colour[3]) + " opacity " +
                         std::to_string(mark.opacity));
            watermarkPlacement placement;
            placement.blend = mode;
            placement.opacity = mark.opacity;
            const pixels result = watermarked(strip(picture), solid(4, 1, mark.colour), placement);
            const double m = mark.colour[3] / 255.0 * mark.opacity / 100.0;
            for (std::size_t x = 0; x < picture.size(); ++x)
                for (int b = 0; b < 3; ++b) {
                    const double cb = picture[x][b] / 255.0, cs = mark.colour[b] / 255.0;
                    const double expected = ((1 - m) * cb + m * blendedChannel(mode, cs, cb)) * 255.0;
                    EXPECT_NEAR(result.at(int(x), 0)[b], expected, 1.0) << "pixel " << x << " band " << b;
                }
        }
}

TEST(markLook, blendModesOnAPictureWithAlphaFollowTheCompositingRule) {
    // Half-transparent picture pixels: the mark's colour there is (1 - ab) Cs + ab B, then "over".
    const std::vector<std::vector<double>> picture{{40, 128, 200, 128}, {200, 50, 90, 255}, {10, 10, 10, 0}};
    for (const blendMode mode : allBlendModes) {
        SCOPED_TRACE(blendModeName(mode));
        watermarkPlacement placement;
        placement.blend = mode;
        const std::vector<double> mark{200, 100, 30, 153};
        const pixels result = watermarked(strip(picture), solid(3, 1, mark), placement);
        const double m = mark[3] / 255.0;
        for (std::size_t x = 0; x < picture.size(); ++x) {
            const double ab = picture[x][3] / 255.0;
            const double alpha = m + ab * (1 - m);
            EXPECT_NEAR(result.at(int(x), 0)[3], alpha * 255.0, 1.0);
            for (int b = 0; b < 3; ++b) {
                const double cb = picture[x][b] / 255.0, cs = mark[b] / 255.0;
                const double source = (1 - ab) * cs + ab * blendedChannel(mode, cs, cb);
                const double expected = (source * m + cb * ab * (1 - m)) / alpha * 255.0;
                EXPECT_NEAR(result.at(int(x), 0)[b], expected, 1.0) << "pixel " << x << " band " << b;
            }
        }
    }
}

// A black-on-white logo saved without transparency: in normal it is its own mask and whitens the
// picture; multiplied, its white leaves the picture as it is and its black darkens it.
TEST(markLook, aLogoWithoutTransparencyMultipliesIn) {
    const VImage logo = solid(40, 20, {255}).insert(solid(20, 10, {0}), 10, 5);
    watermarkPlacement placement;
    const pixels normal = watermarked(solid(40, 20, {40, 80, 120}), logo, placement);
    EXPECT_TRUE(near(normal.at(2, 2), {255, 255, 255}, 0));
    placement.blend = blendMode::multiply;
    const pixels multiplied = watermarked(solid(40, 20, {40, 80, 120}), logo, placement);
    EXPECT_TRUE(near(multiplied.at(2, 2), slate, 0));
    EXPECT_TRUE(near(multiplied.at(20, 10), {0, 0, 0}, 0));
    placement.blend = blendMode::screen;
    const pixels screened = watermarked(solid(40, 20, {40, 80, 120}), logo, placement);
    EXPECT_TRUE(near(screened.at(2, 2), {255, 255, 255}, 0));
    EXPECT_TRUE(near(screened.at(20, 10), slate, 0));
}

TEST(markLook, aColourLogoWithoutAlphaServesOnlyInTheOtherModes) {
    tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {40, 80, 120}), base / "p.png");
    save(solid(20, 10, {255, 255, 0}), dir / "logo.jpg");
    watermarkPlacement placement;
    EXPECT_THROW(directoryManager(base, dir / "logo.jpg", out, placement).runScript(), pelmoraError);
    placement.blend = blendMode::multiply;
    directoryManager(base, dir / "logo.jpg", out, placement).runScript();
    // slate times yellow: the blue goes.
    EXPECT_TRUE(near(pixelsOf(load(out / "p.png")).at(5, 5), {40, 80, 0}, 1));
}

}  // namespace
}  // namespace pelmora
