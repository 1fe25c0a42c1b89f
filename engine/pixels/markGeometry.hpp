#pragma once

#include "watermarkPlacement.hpp"

#include <vector>

namespace pelmora {

// A rectangle in a picture's pixels; it may reach past the picture's edges, where it is cut.
struct markRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const markRect&) const = default;
};

struct markSize {
    int width = 0;
    int height = 0;

    bool operator==(const markSize&) const = default;
};

// The watermark's size on a width x height picture: the picture's own size without a size
// setting; otherwise the largest size keeping the watermark's aspect ratio that fits a box of
// P % of the picture's width by P % of its height, each side rounded to the nearest pixel, at
// least 1. A tile is at least 8 pixels on its shorter side, and at most 100,000 of them cover the
// picture: a smaller one is grown, keeping its shape.
markSize sizeOnPicture(const watermarkPlacement& placement, markSize picture, markSize watermark);

// The margin in pixels: M % of the picture's shorter side, rounded to the nearest pixel.
int marginOnPicture(const watermarkPlacement& placement, markSize picture);

// Where a mark of `mark` size goes for one fixed position (not `automatic`): left edge x = m,
// centre x = floor((W - w) / 2), right x = W - w - m; the same for y.
markRect rectAt(watermarkPosition position, markSize picture, markSize mark, int margin);

// The four corners `automatic` chooses among, bottom-right first (it wins ties).
inline constexpr std::array<watermarkPosition, 4> cornerChoices{
    watermarkPosition::bottomRight, watermarkPosition::bottomLeft, watermarkPosition::topRight,
    watermarkPosition::topLeft};

// Tiles from (m, m) with gaps of m pixels, as many as start inside the picture.
std::vector<markRect> tileRects(markSize picture, markSize mark, int margin);

}  // namespace pelmora
