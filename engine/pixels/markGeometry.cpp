#include "pixels/markGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace pelmora {

namespace {

int roundedSide(double side) { return std::max(1, static_cast<int>(std::lround(side))); }

// Offset along one axis: 0 = the near edge, 1 = the middle, 2 = the far edge.
int offsetAlong(int place, int pictureSide, int markSide, int margin) {
    switch (place) {
        case 0:
            return margin;
        case 1:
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

}  // namespace

markSize sizeOnPicture(const watermarkPlacement& placement, markSize picture, markSize watermark) {
    const auto size = placement.sizeInEffect();
    if (!size) return picture;
    const double boxWidth = picture.width * *size / 100.0;
    const double boxHeight = picture.height * *size / 100.0;
    const double scale = std::min(boxWidth / watermark.width, boxHeight / watermark.height);
    const double width = watermark.width * scale, height = watermark.height * scale;
    const double growth = placement.tile ? tileGrowth(picture, width, height, marginOnPicture(placement, picture)) : 1;
    return {roundedSide(width * growth), roundedSide(height * growth)};
}

int marginOnPicture(const watermarkPlacement& placement, markSize picture) {
    return static_cast<int>(std::lround(placement.margin / 100.0 * std::min(picture.width, picture.height)));
}

markRect rectAt(watermarkPosition position, markSize picture, markSize mark, int margin) {
    const int index = static_cast<int>(position);  // row-major over the 3 x 3 grid of positions
    const int column = index % 3;
    const int row = index / 3;
    return {offsetAlong(column, picture.width, mark.width, margin),
            offsetAlong(row, picture.height, mark.height, margin), mark.width, mark.height};
}

std::vector<markRect> tileRects(markSize picture, markSize mark, int margin) {
    std::vector<markRect> tiles;
    for (int top = margin; top < picture.height; top += mark.height + margin)
        for (int left = margin; left < picture.width; left += mark.width + margin)
            tiles.push_back({left, top, mark.width, mark.height});
    return tiles;
}

}  // namespace pelmora
