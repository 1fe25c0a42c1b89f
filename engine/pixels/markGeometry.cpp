/*
 * Turns percentages and grid positions into pixel rectangles by arithmetic alone, without touching
 * image data. The mark size and margin worked out by the first two functions feed either a single
 * placement or a tiling. Nothing here cuts a rectangle to the picture, so offsets may be negative.
 */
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
            // Floor, not integer division, keeps rounding in one direction when the mark is
            // larger: picture 100, mark 103 gives -2, not -1.
            return static_cast<int>(std::floor((pictureSide - markSide) / 2.0));
        default:
            return pictureSide - markSide - margin;
    }
}

}  // namespace

markSize sizeOnPicture(const watermarkPlacement& placement, markSize picture, markSize watermark) {
    const auto size = placement.sizeInEffect();
    if (!size) return picture;
    const double boxWidth = picture.width * *size / 100.0;
    const double boxHeight = picture.height * *size / 100.0;
    // The tighter side decides: a 400 x 100 watermark at 20 % of 1000 x 500 gets min(0.5, 1.0), so
    // 200 x 50.
    const double scale = std::min(boxWidth / watermark.width, boxHeight / watermark.height);
    return {roundedSide(watermark.width * scale), roundedSide(watermark.height * scale)};
}

int marginOnPicture(const watermarkPlacement& placement, markSize picture) {
    return static_cast<int>(std::lround(placement.margin / 100.0 * std::min(picture.width, picture.height)));
}

markRect rectAt(watermarkPosition position, markSize picture, markSize mark, int margin) {
    // Relies on the enumerator order: 5 means column 2, row 1.
    const int index = static_cast<int>(position);  // row-major over the 3 x 3 grid of positions
    const int column = index % 3;
    const int row = index / 3;
    return {offsetAlong(column, picture.width, mark.width, margin),
            offsetAlong(row, picture.height, mark.height, margin), mark.width, mark.height};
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
