// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Where a sized watermark lands and how strongly, seen on the written pixels of whole batches.
#include "pelmora.hpp"
#include "pixels/markGeometry.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

// A decoded 8-bit picture with its bytes at hand.
struct pixels {
    int width = 0, height = 0, bands = 0;
    // One byte per sample, row after row, with the bands of a pixel side by side.
    std::vector<std::uint8_t> bytes;

    // Points at the first band of the pixel; the others follow it. With 3 bands and a width of 10,
    // pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36. The range is not checked.
    const std::uint8_t* at(int x, int y) const {
        return bytes.data() + (static_cast<std::size_t>(y) * width + x) * bands;
    }
};

// Takes 8-bit images only: the buffer is copied byte for byte, and at() counts one byte per
// sample.
pixels pixelsOf(const VImage& image) {
    const VImage decoded = image.copy_memory();
    std::size_t size = 0;
    void* data = decoded.write_to_memory(&size);
    pixels out{decoded.width(), decoded.height(), decoded.bands(), {}};
    out.bytes.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    // libvips hands the buffer over to the caller, and it comes from GLib's allocator.
    g_free(data);
    return out;
}

// Runs one batch over `picture` with `mark` (or the placement's text) and returns the result.
pixels watermarked(const VImage& picture, const VImage& mark, const watermarkPlacement& placement) {
    // The folder must outlive the batch and the decoding. The returned pixels are a copy in memory
    // and no longer need the file.
    tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    save(picture, base / "p.png");
    // Written in text runs as well, where callers pass a single transparent pixel as the mark.
    save(mark, dir / "mark.png");
    directoryManager(base, dir / "mark.png", out, placement).runScript();
    return pixelsOf(load(out / "p.png"));
}

// The right and bottom edges are exclusive: left 6 and width 120 cover columns 6 to 125.
bool inside(const markRect& rect, int x, int y) {
    return x >= rect.left && x < rect.left + rect.width && y >= rect.top && y < rect.top + rect.height;
}

// Compares only as many bands as `expected` has, so an extra alpha band in the result is ignored.
// A difference equal to the tolerance still passes.
bool near(const std::uint8_t* pixel, const std::vector<int>& expected, int tolerance) {
    for (std::size_t b = 0; b < expected.size(); ++b)
        if (std::abs(pixel[b] - expected[b]) > tolerance) return false;
    return true;
}

// Every pixel inside one of `rects` shows `markColour`, every other one `pictureColour`.
void expectCovered(const pixels& result, const std::vector<markRect>& rects, const std::vector<int>& markColour,
                   const std::vector<int>& pictureColour) {
    // Counting first gives one failure with a total instead of one message for each wrong pixel.
    int wrongInside = 0, wrongOutside = 0, covered = 0;
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            // Only pixels of the result are visited, so a rectangle may reach past the picture;
            // the part outside is ignored. Tiles listed in full rely on this.
            const bool in = std::any_of(rects.begin(), rects.end(), [&](const markRect& r) { return inside(r, x, y); });
            covered += in;
            if (in && !near(result.at(x, y), markColour, 1)) ++wrongInside;
            // No tolerance here: a pixel the watermark does not cover must keep its exact value.
            if (!in && !near(result.at(x, y), pictureColour, 0)) ++wrongOutside;
        }
    // Without this, rectangles that miss the picture altogether would pass the inside check with
    // nothing compared.
    EXPECT_GT(covered, 0);
    EXPECT_EQ(wrongInside, 0) << "pixels inside the covered rectangle that do not show the watermark";
    EXPECT_EQ(wrongOutside, 0) << "pixels outside the covered rectangle that changed";
}

// The margin is a percentage of the picture's shorter side, and the size a percentage of both
// sides, which gives the box the watermark is fitted into.
watermarkPlacement sized(double size, watermarkPosition position, double margin = 3) {
    watermarkPlacement placement;
    placement.size = size;
    placement.position = position;
    placement.margin = margin;
    return placement;
}

// These two match the solid colours that the tests below give to the watermark and the picture.
const std::vector<int> red{220, 20, 20};
const std::vector<int> slate{40, 80, 120};

TEST(placement, theWatermarkCoversExactlyItsRectangle) {
    using enum watermarkPosition;
    struct row {
        const char* name;
        int width, height;  // the picture; the watermark is 60 x 20
        watermarkPlacement placement;
        markRect covered;  // worked out by hand from the rules, cut to the picture
    };
    // Its size stays unset, which is what selects stretching over the whole picture.
    watermarkPlacement stretched;
    stretched.position = topLeft;  // no effect without a size
    // Sizes and margins round to the nearest pixel, while a centred offset drops its half. For
    // bottom-right at 25 %, the 100 x 50 box takes 100 x 33, so left is 400 - 100 - 6 = 294 and
    // top is 200 - 33 - 6 = 161. Centred at 50 %, top is (200 - 67) / 2 = 66.5, which gives 66. On
    // the portrait picture a margin of 3 % is 4.5, which gives 5.
    const row rows[] = {
        // 50 % of 400 x 200 is a 200 x 100 box: 200 x 66.7 -> 200 x 67; margin 3 % of 200 = 6.
        {"landscape, center", 400, 200, sized(50, center), {100, 66, 200, 67}},
        {"landscape, bottom-right", 400, 200, sized(25, bottomRight), {294, 161, 100, 33}},
        {"landscape, top", 400, 200, sized(30, top), {140, 6, 120, 40}},
        {"landscape, left", 400, 200, sized(30, left), {6, 80, 120, 40}},
        {"landscape, no margin, top-left", 400, 200, sized(30, topLeft, 0), {0, 0, 120, 40}},
        // 150 x 300: a 40 % box is 60 x 120, the watermark's own size; margin 10 % of 150 = 15.
        {"portrait, top-left, margin 10", 150, 300, sized(40, topLeft, 10), {15, 15, 60, 20}},
        {"portrait, top-right", 150, 300, sized(50, topRight), {70, 5, 75, 25}},
        {"portrait, bottom-left", 150, 300, sized(50, bottomLeft), {5, 270, 75, 25}},
        {"portrait, whole width at the bottom", 150, 300, sized(100, bottom, 0), {0, 250, 150, 50}},
        // 150 wide with a margin of 5 on the right starts at x = -5: cut at the left edge.
        {"portrait, too wide for its margin", 150, 300, sized(100, right), {0, 125, 145, 50}},
        // 1 % of 150 x 300 is 1.5 x 3: 2 x 0.5 rounds to 2 x 1.
        {"portrait, tiny", 150, 300, sized(1, center), {74, 149, 2, 1}},
        {"no size: stretched over all", 150, 300, stretched, {0, 0, 150, 300}},
    };
    const VImage mark = solid(60, 20, {220, 20, 20, 255});
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const pixels result = watermarked(solid(row.width, row.height, {40, 80, 120}), mark, row.placement);
        expectCovered(result, {row.covered}, red, slate);
    }
}

TEST(placement, opacityScalesTheMask) {
    struct row {
        double opacity;
        int markAlpha;
        int expected;  // white over black: 255 * alpha / 255 * opacity / 100, rounded
    };
    // On a black picture a white mark shows its effective alpha directly. Opacity 50 gives 127.5,
    // rounded to 128; with a mark alpha of 128 as well it gives 64.
    const row rows[] = {{100, 255, 255}, {50, 255, 128}, {25, 255, 64}, {0, 255, 0}, {50, 128, 64}};
    for (const row& row : rows) {
        SCOPED_TRACE(row.opacity);
        watermarkPlacement placement = sized(50, watermarkPosition::center);
        placement.opacity = row.opacity;
        const pixels result =
            watermarked(solid(200, 100, {0, 0, 0}), solid(40, 20, {255, 255, 255, double(row.markAlpha)}), placement);
        // The 40 x 20 mark fills the 100 x 50 box, centred from (50, 25), so (100, 50) lies inside
        // it and (10, 10) outside.
        EXPECT_TRUE(near(result.at(100, 50), {row.expected, row.expected, row.expected}, 0))
            << int(result.at(100, 50)[0]);
        EXPECT_TRUE(near(result.at(10, 10), {0, 0, 0}, 0));
    }
}

TEST(placement, opacityAlsoAppliesToTheStretchedWatermark) {
    watermarkPlacement placement;
    placement.opacity = 50;
    // Without a size the 10 x 10 mark is stretched over 30 x 20, so two opposite corners must both
    // show the half-strength white: 127.5, rounded to 128.
    const pixels result = watermarked(solid(30, 20, {0, 0, 0}), solid(10, 10, {255, 255, 255, 255}), placement);
    EXPECT_TRUE(near(result.at(0, 0), {128, 128, 128}, 0));
    EXPECT_TRUE(near(result.at(29, 19), {128, 128, 128}, 0));
}

// The opacity weakens the watermark's colour alike on every kind of picture; a picture's alpha only
// decides how much of it shows beneath ("over": alpha o + a (1 - o), colour (100 a (1 - o) + 255 o)
// over that alpha, for white at opacity o over grey 100 of alpha a).
TEST(placement, opacityActsOnTheColourWithOrWithoutAnAlphaChannel) {
    struct row {
        const char* kind;
        std::vector<double> picture;
        double opacity;
        std::vector<int> expected;
    };
    const row rows[] = {
        {"RGB", {100, 100, 100}, 50, {178, 178, 178}},
        {"opaque RGBA", {100, 100, 100, 255}, 50, {178, 178, 178, 255}},
        {"grey", {100}, 50, {178}},
        {"opaque grey with alpha", {100, 255}, 50, {178, 255}},
        {"RGB, a quarter", {100, 100, 100}, 25, {139, 139, 139}},
        {"opaque RGBA, a quarter", {100, 100, 100, 255}, 25, {139, 139, 139, 255}},
        {"RGBA of alpha 0.6", {100, 100, 100, 153}, 50, {197, 197, 197, 204}},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.kind);
        watermarkPlacement placement = sized(50, watermarkPosition::center);
        placement.opacity = row.opacity;
        const pixels result = watermarked(solid(200, 100, row.picture), solid(40, 20, {255, 255, 255, 255}), placement);
        ASSERT_EQ(result.bands, int(row.expected.size()));
        const std::uint8_t* middle = result.at(100, 50);
        EXPECT_EQ(std::vector<int>(middle, middle + result.bands), row.expected);
    }
}

// Lanczos rings on both sides of a hard edge in the watermark's mask. The edge may soften, but
// no pixel may overshoot: each lies between the picture's grey 100 and the watermark's colour, with
// an alpha channel or without. Returns the pixels that overshoot.
int overshootsAtAHardEdge(double markGrey, const std::vector<double>& picture) {
    // 8 x 8, clear on the left, opaque on the right, stretched ten times as wide.
    const VImage mark = solid(4, 8, {markGrey, markGrey, markGrey, 0})
                            .join(solid(4, 8, {markGrey, markGrey, markGrey, 255}), VIPS_DIRECTION_HORIZONTAL)
                            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const pixels result = watermarked(solid(80, 40, picture), mark, watermarkPlacement{});
    const int lowest = int(std::min(markGrey, picture[0])), highest = int(std::max(markGrey, picture[0]));
    int overshooting = 0;
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            for (int b = 0; b < 3; ++b) overshooting += result.at(x, y)[b] < lowest || result.at(x, y)[b] > highest;
    EXPECT_EQ(int(result.at(79, 20)[0]), int(markGrey)) << "the opaque half shows the watermark";
    EXPECT_EQ(int(result.at(0, 20)[0]), int(picture[0])) << "far from the edge the picture shows";
    return overshooting;
}

// Where the mask's ringing dips below 0 beside the edge, the picture stays exactly itself.
TEST(placement, aHardEdgeOfADarkWatermarkLeavesNoHalo) {
    using pixel = std::vector<double>;
    for (const pixel& grey : {pixel{100, 100, 100}, pixel{100, 100, 100, 255}}) {
        SCOPED_TRACE(grey.size() == 4 ? "RGBA" : "RGB");
        EXPECT_EQ(overshootsAtAHardEdge(0, grey), 0);
    }
}

// Where the mask dips below 0 beside the edge, a light watermark leaves no dark line either: the
// premultiplied colour rings with its mask.
TEST(placement, aHardEdgeOfALightWatermarkLeavesNoHalo) {
    using pixel = std::vector<double>;
    for (const pixel& grey : {pixel{100, 100, 100}, pixel{100, 100, 100, 255}}) {
        SCOPED_TRACE(grey.size() == 4 ? "RGBA" : "RGB");
        EXPECT_EQ(overshootsAtAHardEdge(255, grey), 0);
    }
}

TEST(placement, tilesStartAtTheMarginWithGapsOfOneMargin) {
    // 400 x 200, 10 %: 40 x 13 tiles, margin 6, so tiles start every 46 across and every 19 down;
    // the last column and row are cut at the edges.
    watermarkPlacement placement = sized(10, watermarkPosition::bottomRight);  // the position has no effect
    placement.tile = true;
    std::vector<markRect> tiles;
    // Starts are 6 + 46 * n across and 6 + 19 * n down. The tile at 374 shows 26 of its 40 columns
    // and the one at 196 shows 4 of its 13 rows; the rectangles are listed in full because
    // expectCovered looks only at the picture's pixels.
    for (const int top : {6, 25, 44, 63, 82, 101, 120, 139, 158, 177, 196})
        for (const int left : {6, 52, 98, 144, 190, 236, 282, 328, 374}) tiles.push_back({left, top, 40, 13});
    const pixels result = watermarked(solid(400, 200, {40, 80, 120}), solid(60, 20, {220, 20, 20, 255}), placement);
    expectCovered(result, tiles, red, slate);
}

TEST(placement, tilesOnAPortraitPictureWithoutMargin) {
    watermarkPlacement placement = sized(50, watermarkPosition::center, 0);
    placement.tile = true;
    // 100 x 160, 50 %: a 50 x 80 box takes 50 x 17 tiles, edge to edge.
    std::vector<markRect> tiles;
    // The tile height 16.7 rounds to 17, so the last row starts at 153 and shows 7 of its 17 rows.
    // With no margin the tiles leave no picture pixel uncovered.
    for (int top = 0; top < 160; top += 17)
        for (const int left : {0, 50}) tiles.push_back({left, top, 50, 17});
    const pixels result = watermarked(solid(100, 160, {40, 80, 120}), solid(60, 20, {220, 20, 20, 255}), placement);
    expectCovered(result, tiles, red, slate);
}

// Pictures one or two pixels across: every side of the watermark is at least 1 pixel, margins may
// push it off the picture, and the quietest corner is still chosen when it covers a single pixel.
TEST(placement, tinyPicturesTakeEveryPlacement) {
    using enum watermarkPosition;
    struct row {
        const char* name;
        int width, height;
        watermarkPlacement placement;
        std::vector<markRect> covered;  // the watermark is 60 x 20; empty: off the picture
    };
    // The position is passed only because sized() needs one; tiling does not use it.
    const auto tiled = [](double size, double margin) {
        watermarkPlacement placement = sized(size, center, margin);
        placement.tile = true;
        return placement;
    };
    watermarkPlacement stretched;
    // Two rows worth tracing: with margin 50 on 2 x 2 the margin is 1 pixel, so the bottom-right
    // corner puts the 1 x 1 mark at 2 - 1 - 1 = 0 in both directions. At size 100 on 9 x 1 the
    // height is the limit, so the 3:1 mark becomes 3 x 1 and starts at 9 - 3 = 6.
    const row rows[] = {
        // 30 % of one pixel rounds the watermark to 0.3 x 0.1: it takes 1 x 1.
        {"1x1, auto", 1, 1, sized(30, automatic), {{0, 0, 1, 1}}},
        // Every corner covers one flat pixel: a tie, so bottom-right.
        {"1x320, auto", 1, 320, sized(30, automatic), {{0, 319, 1, 1}}},
        {"320x1, auto", 320, 1, sized(30, automatic), {{319, 0, 1, 1}}},
        {"2x2, auto, margin 50", 2, 2, sized(30, automatic, 50), {{0, 0, 1, 1}}},
        {"1x9, size 1, center", 1, 9, sized(1, center), {{0, 4, 1, 1}}},
        {"9x1, size 100, right", 9, 1, sized(100, right, 0), {{6, 0, 3, 1}}},
        // A margin of half a pixel rounds to 1 and pushes the watermark off a 1 x 1 picture.
        {"1x1, margin 50, bottom-right", 1, 1, sized(30, bottomRight, 50), {}},
        {"1x1, margin 50, auto", 1, 1, sized(30, automatic, 50), {}},
        {"1x1, tiles", 1, 1, tiled(1, 3), {{0, 0, 1, 1}}},
        {"9x1, tiles edge to edge", 9, 1, tiled(100, 0), {{0, 0, 3, 1}, {3, 0, 3, 1}, {6, 0, 3, 1}}},
        {"2x2, tiles, margin 50", 2, 2, tiled(100, 50), {{1, 1, 1, 1}}},
        {"1x320, stretched", 1, 320, stretched, {{0, 0, 1, 320}}},
    };
    const VImage mark = solid(60, 20, {220, 20, 20, 255});
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const pixels result = watermarked(solid(row.width, row.height, {40, 80, 120}), mark, row.placement);
        // The loops below run over the result's own size, so a wrong size has to stop the test
        // first.
        ASSERT_EQ(result.width, row.width);
        ASSERT_EQ(result.height, row.height);
        // An empty list cannot go through expectCovered, which demands at least one covered pixel.
        // Those rows are checked below for a picture left exactly as it was.
        if (!row.covered.empty()) {
            expectCovered(result, row.covered, red, slate);
            continue;
        }
        for (int y = 0; y < result.height; ++y)
            for (int x = 0; x < result.width; ++x) EXPECT_TRUE(near(result.at(x, y), slate, 0));
    }
}

// Text at 1 % on such pictures has next to no room, so the test asks only that the batch succeeds
// and the size stays the same, both for a single text and for tiles.
TEST(placement, textOnTinyPictures) {
    for (const auto& [width, height] : {std::pair{1, 1}, {1, 320}, {320, 1}, {2, 2}}) {
        for (const bool tile : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (tile ? " tiled" : ""));
            watermarkPlacement placement = sized(1, watermarkPosition::automatic);
            placement.text = "Pelmora";
            placement.tile = tile;
            const pixels result = watermarked(solid(width, height, {40, 80, 120}), solid(1, 1, {0, 0, 0, 0}), placement);
            EXPECT_EQ(result.width, width);
            EXPECT_EQ(result.height, height);
        }
    }
}

// A picture with grey noise everywhere but one corner.
VImage noisyExcept(int width, int height, const markRect& quiet, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> value(0, 255);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // One value goes into all three bands, so the noise is grey and differs only in
            // brightness. The quiet part is a flat mid-grey.
            const int v = inside(quiet, x, y) ? 128 : value(generator);
            for (int b = 0; b < 3; ++b) bytes[(static_cast<std::size_t>(y) * width + x) * 3 + b] = std::uint8_t(v);
        }
    // libvips copies the bytes, so the vector may go when the function returns.
    VipsImage* image = vips_image_new_from_memory_copy(bytes.data(), bytes.size(), width, height, 3, VIPS_FORMAT_UCHAR);
    if (!image) throw vips::VError();
    // Tags the raw bands as sRGB; the pixel values stay as they are.
    return VImage(image).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

TEST(placement, autoPicksTheQuietestCornerAndTiesGoBottomRight) {
    using enum watermarkPosition;
    // 320 x 200, 25 %: the box is 80 x 50, the watermark 80 x 27; margin 6.
    struct row {
        const char* name;
        markRect quiet;  // the flat part of the picture
        markRect covered;
    };
    // The mark starts 6 pixels from the near edges, or at 320 - 80 - 6 = 234 and 200 - 27 - 6 =
    // 167 from the far ones. Each 100 x 60 quiet area holds the mark with its margin, so that
    // corner has no noise under the mark while the other three do. In the last row all four
    // corners are equally flat.
    const row rows[] = {
        {"top-left is flat", {0, 0, 100, 60}, {6, 6, 80, 27}},
        {"top-right is flat", {220, 0, 100, 60}, {234, 6, 80, 27}},
        {"bottom-left is flat", {0, 140, 100, 60}, {6, 167, 80, 27}},
        {"bottom-right is flat", {220, 140, 100, 60}, {234, 167, 80, 27}},
        {"all is flat", {0, 0, 320, 200}, {234, 167, 80, 27}},
    };
    const VImage mark = solid(60, 20, {220, 20, 20, 255});
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const VImage picture = noisyExcept(320, 200, row.quiet, 7);
        // The noise has no single colour to compare with, so the untouched picture serves as the
        // reference for the pixels outside the mark.
        const pixels before = pixelsOf(picture);
        const pixels result = watermarked(picture, mark, sized(25, automatic));
        int changedOutside = 0, wrongInside = 0;
        for (int y = 0; y < result.height; ++y)
            for (int x = 0; x < result.width; ++x) {
                const bool in = inside(row.covered, x, y);
                if (in && !near(result.at(x, y), red, 1)) ++wrongInside;
                // PNG is lossless, so pixels the mark leaves alone must come back with the same
                // three bytes.
                if (!in && std::memcmp(result.at(x, y), before.at(x, y), 3) != 0) ++changedOutside;
            }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(changedOutside, 0);
    }
}

// The bounding box of the pixels that differ from `colour`; empty when none do.
markRect changedBox(const pixels& result, const std::vector<int>& colour) {
    // The edges start inverted, so the first differing pixel sets all four. If none differs,
    // `right` stays at -1 and the empty rectangle is returned.
    int left = result.width, top = result.height, right = -1, bottom = -1;
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            if (!near(result.at(x, y), colour, 0)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    // Both edges are inclusive, hence the 1: changed columns 210 to 389 give a width of 180.
    return {left, top, right - left + 1, bottom - top + 1};
}

struct shades {
    int light = 0, dark = 0, reddish = 0;
};

// Each condition adds 0 or 1. The mid-grey 128 of the text tests' pictures falls into none of the
// three groups, so the counts come from the text alone. It reads three bands, so the result needs
// at least that many.
shades shadesIn(const pixels& result) {
    shades found;
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            const std::uint8_t* p = result.at(x, y);
            found.light += p[0] > 220 && p[1] > 220 && p[2] > 220;
            found.dark += p[0] < 90 && p[1] < 90 && p[2] < 90;
            found.reddish += p[0] > 200 && p[1] < 60 && p[2] < 60;
        }
    return found;
}

TEST(placement, textIsDrawnOnlyInsideItsBoxWithLightGlyphsAndADarkOutline) {
    // 600 x 300 with the text's default size of 30 %: the text fits 180 x 90, centred.
    watermarkPlacement placement;
    placement.text = "Pelmora";
    const pixels result = watermarked(solid(600, 300, {128, 128, 128}), solid(1, 1, {0, 0, 0, 0}), placement);
    const markRect box = changedBox(result, {128, 128, 128});
    // The 180 x 90 box spans columns (600 - 180) / 2 = 210 to 390 and rows (300 - 90) / 2 = 105 to
    // 195. The outline has to stay inside it as well.
    EXPECT_GE(box.left, 210);
    EXPECT_LE(box.left + box.width, 390);
    EXPECT_GE(box.top, 105);
    EXPECT_LE(box.top + box.height, 195);
    EXPECT_GE(box.width, 170) << "a wide word fills the box's width";
    EXPECT_NEAR(box.left + box.width / 2.0, 300, 2) << "centred";
    // Glyph edges blend into shades between the limits, so only clearly light or dark pixels are
    // counted, against low minimums that do not depend on exact glyph shapes.
    const shades found = shadesIn(result);
    EXPECT_GT(found.light, 200) << "white glyphs";
    EXPECT_GT(found.dark, 50) << "a dark outline, darker than the grey picture";
}

// The outline sets the glyphs off from any picture: light glyphs get a dark one, dark glyphs a light one.
TEST(placement, textGetsAnOutlineOfTheOppositeLightness) {
    struct row {
        const char* name;
        std::array<std::uint8_t, 3> colour;
        bool darkOutline;
    };
    const row rows[] = {
        {"white", {255, 255, 255}, true},
        {"yellow", {255, 230, 0}, true},
        {"black", {0, 0, 0}, false},
        {"navy", {20, 20, 100}, false},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        watermarkPlacement placement;
        placement.text = "Pelmora";
        placement.colour = row.colour;
        const pixels result = watermarked(solid(600, 300, {128, 128, 128}), solid(1, 1, {0, 0, 0, 0}), placement);
        // Pixels well off the grey 128 the other way than the glyphs: the outline's. No glyph
        // colour here counts among them.
        int outline = 0;
        for (int y = 0; y < result.height; ++y)
            for (int x = 0; x < result.width; ++x) {
                const std::uint8_t* p = result.at(x, y);
                const bool dark = p[0] < 78 && p[1] < 78 && p[2] < 78, light = p[0] > 178 && p[1] > 178 && p[2] > 178;
                outline += row.darkOutline ? dark : light;
            }
        EXPECT_GT(outline, 100) << (row.darkOutline ? "no dark outline" : "no light outline");
    }
}

TEST(placement, textTakesItsColourFontAndPlacement) {
    // Inside this test the name hides the file's colour vector `red`.
    watermarkPlacement red;
    red.text = "Pelmora";
    red.colour = {255, 0, 0};
    red.position = watermarkPosition::bottomRight;
    red.size = 20;
    const pixels result = watermarked(solid(500, 250, {128, 128, 128}), solid(1, 1, {0, 0, 0, 0}), red);
    const markRect box = changedBox(result, {128, 128, 128});
    EXPECT_LE(box.left + box.width, 500 - 8 + 1) << "margin 3 % of 250 is 8, the outline may reach one pixel";
    // 20 % of 500 allows a width of 100, so the text starts no further left than 500 - 8 - 100 =
    // 392, less one pixel for the outline.
    EXPECT_GE(box.left, 500 - 8 - 100 - 1);
    EXPECT_GT(shadesIn(result).reddish, 100);

    // A copy that differs only in its font, so differing bytes come down to the font.
    watermarkPlacement serif = red;
    serif.font = "DejaVu Serif Bold";
    const pixels other = watermarked(solid(500, 250, {128, 128, 128}), solid(1, 1, {0, 0, 0, 0}), serif);
    EXPECT_NE(other.bytes, result.bytes) << "another font draws other glyphs";
}

TEST(placement, textNeedsNoWatermarkFileAndMarkupIsShownAsTyped) {
    tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    save(solid(300, 100, {128, 128, 128}), base / "p.png");
    watermarkPlacement placement;
    // Angle brackets and a bare ampersand are syntax to a markup parser, so this text would trip a
    // run that passed it on as markup.
    placement.text = "<b>A & B</b>";
    // The watermark path is empty: with a text set, the batch has to run without one.
    EXPECT_NO_THROW(directoryManager(base, "", out, placement).runScript());
    EXPECT_TRUE(fs::exists(out / "p.png"));
}

TEST(placement, badSettingsAreRefusedBeforeAnythingIsWritten) {
    struct row {
        const char* name;
        watermarkPlacement placement;
        const char* inMessage;
    };
    // Starts from a valid size, so each row breaks just the setting it names. The row for tiles
    // removes that size again.
    const auto with = [](auto change) {
        watermarkPlacement placement;
        placement.size = 10;
        change(placement);
        return placement;
    };
    // Comparisons with a NaN are false, so a check that only asks whether the size is below or
    // above its limits would let it through; it has a row of its own for that reason.
    const row rows[] = {
        {"size 0", with([](auto& p) { p.size = 0; }), "size"},
        {"size 101", with([](auto& p) { p.size = 101; }), "size"},
        {"size not a number", with([](auto& p) { p.size = std::nan(""); }), "size"},
        {"margin 51", with([](auto& p) { p.margin = 51; }), "margin"},
        {"opacity -1", with([](auto& p) { p.opacity = -1; }), "opacity"},
        {"tile without size", with([](auto& p) { p.size.reset(), p.tile = true; }), "size"},
        {"text of spaces", with([](auto& p) { p.text = "  \t"; }), "text"},
        {"text not UTF-8", with([](auto& p) { p.text = "\xff\xfe"; }), "UTF-8"},
        {"font not installed", with([](auto& p) { p.text = "x", p.font = "No Such Family"; }), "no font named"},
    };
    tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    save(solid(30, 20, {1, 2, 3}), base / "a.jpg");
    // The picture and the mark are both valid, which leaves the placement as the reason for a
    // refusal.
    save(solid(10, 10, {255, 255, 255, 128}), dir / "mark.png");
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            directoryManager(base, dir / "mark.png", out, row.placement).runScript();
            // Records the failure and goes on, so the folder checks and the remaining rows still
            // run.
            ADD_FAILURE() << "accepted";
        } catch (const pelmoraError& error) {
            // The fragment ties the error to the setting at fault, so a refusal for another reason
            // does not pass.
            EXPECT_NE(std::string(error.what()).find(row.inMessage), std::string::npos) << error.what();
        }
        EXPECT_EQ(namesIn(base), std::set<std::string>{"a.jpg"});
        // The rows share these folders, so a file left behind by one row would fail the later ones
        // too.
        EXPECT_TRUE(namesIn(out).empty());
    }
}

}  // namespace
}  // namespace pelmora
