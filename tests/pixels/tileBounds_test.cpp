// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Tiles are at least 8 pixels on their shorter side and at most 100,000 cover a picture, so that
// a tiny --size on a large picture takes seconds, not minutes and gigabytes.
#include "pixels/markGeometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace pelmora {
namespace {

TEST(tileBounds, finerTilesAreGrownKeepingTheirShape) {
    struct row {
        const char* what;
        markSize picture, watermark;
        double size, margin;
        bool tile;
        markSize expected;  // {0, 0}: only the bounds are checked
    };
    const row rows[] = {
        {"ordinary tiles are as before", {1000, 800}, {200, 100}, 10, 3, true, {100, 50}},
        {"a single mark may be small", {1000, 800}, {200, 100}, 0.1, 3, false, {1, 1}},
        {"tiny tiles reach 8 pixels", {1000, 800}, {200, 100}, 0.5, 3, true, {16, 8}},
        {"too many tiles on 100 megapixels", {10000, 10000}, {20, 10}, 0.01, 0, true, {0, 0}},
        {"too many tiles, a wide picture", {60000, 2000}, {100, 100}, 0.02, 0, true, {0, 0}},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.what);
        watermarkPlacement placement;
        placement.size = row.size;
        placement.margin = row.margin;
        placement.tile = row.tile;
        const markSize mark = sizeOnPicture(placement, row.picture, row.watermark);
        if (row.expected.width != 0) {
            EXPECT_EQ(mark, row.expected);
            continue;
        }
        EXPECT_GE(std::min(mark.width, mark.height), 8);
        const int margin = marginOnPicture(placement, row.picture);
        const auto tiles = tileRects(row.picture, mark, margin).size();
        EXPECT_LE(tiles, 100'000U);
        EXPECT_GE(tiles, 50'000U) << "grown more than needed: " << mark.width << "x" << mark.height;
        // Its shape kept, within a pixel's rounding.
        EXPECT_NEAR(double(mark.width) / mark.height, double(row.watermark.width) / row.watermark.height, 0.1);
    }
}

}  // namespace
}  // namespace pelmora
