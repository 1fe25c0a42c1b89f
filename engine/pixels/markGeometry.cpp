// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/markGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelmora {

namespace {

int roundedSide(double side) { return std::max(1, static_cast<int>(std::lround(side))); }

// Offset along one axis: 0 = the near edge, 1 = the middle, 2 = the far edge.
int offsetAlong(int place, int pictureSide, int markSide, int margin) {
    switch (place) {
        case 0:
            return margin;
        case 1:
            // Floor, not integer division, keeps rounding in one direction when the mark is
            // larger: picture 100, mark 103 gives -2, not -1.
            return static_cast<int>(std::floor((pictureSide - markSide) / 2.0));
        default:
            return pictureSide - markSide - margin;
    }
}

// Tiles finer than this show as grain, and more of them than this take minutes and gigabytes (a
// 100-megapixel picture tiled at 0.01 % would hold over a billion).
constexpr int smallestTileSide = 8;
constexpr double mostTiles = 100'000;

double tilesAlong(int pictureSide, double markSide, int margin) {
    return std::ceil(std::max(0, pictureSide - margin) / (markSide + margin));
}

// How much a tile of width x height (before rounding) grows, keeping its shape, so that its
// shorter side is at least 8 pixels and the picture holds at most 100,000 of it.
double tileGrowth(markSize picture, double width, double height, int margin) {
    double scale = std::max(1.0, double(smallestTileSide) / std::min(width, height));
    for (;;) {
        const double tiles =
            tilesAlong(picture.width, width * scale, margin) * tilesAlong(picture.height, height * scale, margin);
        if (tiles <= mostTiles) return scale;
        scale *= std::max(1.01, std::sqrt(tiles / mostTiles));
    }
}

// The scale that makes the watermark P % (`share`) of the side `by` names.
double scaleBy(markSizeBy by, double share, markSize picture, markSize watermark) {
    const double longerSide = std::max(watermark.width, watermark.height);
    switch (by) {
        case markSizeBy::fit:
            return std::min(picture.width * share / watermark.width, picture.height * share / watermark.height);
        case markSizeBy::shorter:
            return std::min(picture.width, picture.height) * share / longerSide;
        case markSizeBy::longer:
            return std::max(picture.width, picture.height) * share / longerSide;
        case markSizeBy::width:
            return picture.width * share / watermark.width;
        case markSizeBy::height:
            return picture.height * share / watermark.height;
    }
    return 1;
}

double turnedWidth(double width, double height, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return std::abs(std::cos(radians)) * width + std::abs(std::sin(radians)) * height;
}

// The watermark's scale for a share of the picture: within a box of the share of both sides, or
// by the side `sizeBy` names, shrunk where a single turned mark's box would pass the picture.
double scaleOnPicture(const watermarkPlacement& placement, double share, markSize picture, markSize watermark) {
    if (placement.sizeBy == markSizeBy::fit && placement.rotation == 0) {
        const double boxWidth = picture.width * share;
        const double boxHeight = picture.height * share;
        return std::min(boxWidth / watermark.width, boxHeight / watermark.height);
    }
    const double turn = placement.tile ? 0.0 : placement.rotation;
    const double widest = turnedWidth(watermark.width, watermark.height, turn);
    const double tallest = turnedWidth(watermark.height, watermark.width, turn);
    return std::min({scaleBy(placement.sizeBy, share, picture, watermark), picture.width / widest,
                     picture.height / tallest});
}

}  // namespace

markSize sizeOnPicture(const watermarkPlacement& placement, markSize picture, markSize watermark) {
    const auto size = placement.sizeInEffect();
    if (!size) return picture;
    const double scale = scaleOnPicture(placement, *size / 100.0, picture, watermark);
    const double width = watermark.width * scale, height = watermark.height * scale;
    const double growth = placement.tile ? tileGrowth(picture, width, height, marginOnPicture(placement, picture)) : 1;
    return {roundedSide(width * growth), roundedSide(height * growth)};
}

markSize turnedBox(markSize mark, double degrees) {
    if (degrees == 0) return mark;
    // A hair under a whole pixel is float noise, not a pixel more (90 degrees stays exact).
    const auto side = [](double length) { return std::max(1, static_cast<int>(std::ceil(length - 1e-6))); };
    return {side(turnedWidth(mark.width, mark.height, degrees)), side(turnedWidth(mark.height, mark.width, degrees))};
}

int marginOnPicture(const watermarkPlacement& placement, markSize picture) {
    return static_cast<int>(std::lround(placement.margin / 100.0 * std::min(picture.width, picture.height)));
}

markMargins marginsOnPicture(const watermarkPlacement& placement, markSize picture) {
    const auto inPixels = [&](double value, bool pixels) {
        const double shorter = std::min(picture.width, picture.height);
        return static_cast<int>(std::lround(pixels ? value : value / 100.0 * shorter));
    };
    const int x = inPixels(placement.margin, placement.marginInPixels);
    return {x, placement.marginY ? inPixels(*placement.marginY, placement.marginYInPixels) : x};
}

markRect rectAt(watermarkPosition position, markSize picture, markSize mark, int margin) {
    return rectAt(position, picture, mark, markMargins{margin, margin});
}

markRect rectAt(watermarkPosition position, markSize picture, markSize mark, markMargins margins) {
    const int index = static_cast<int>(position);  // row-major over the 3 x 3 grid of positions
    const int column = index % 3;
    const int row = index / 3;
    return {offsetAlong(column, picture.width, mark.width, margins.x),
            offsetAlong(row, picture.height, mark.height, margins.y), mark.width, mark.height};
}

std::vector<markRect> tileRects(markSize picture, markSize mark, int margin) {
    std::vector<markRect> tiles;
    // Ends only while mark side plus margin is positive.
    for (int top = margin; top < picture.height; top += mark.height + margin)
        for (int left = margin; left < picture.width; left += mark.width + margin)
            tiles.push_back({left, top, mark.width, mark.height});
    return tiles;
}

}  // namespace pelmora
