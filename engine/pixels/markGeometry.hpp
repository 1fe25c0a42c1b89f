// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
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

// The margins in pixels at the sides (x) and at the top and bottom (y).
struct markMargins {
    int x = 0;
    int y = 0;

    bool operator==(const markMargins&) const = default;
};

// The watermark's size on a width x height picture: the picture's own size without a size
// setting; otherwise the largest size keeping the watermark's aspect ratio that fits a box of
// P % of the picture's width by P % of its height, each side rounded to the nearest pixel, at
// least 1. Sized by another side (`sizeBy`), or turned, it is shrunk where it would pass the
// picture: a single turned mark by its turned box, tiles by the mark itself. A tile is at least 8
// pixels on its shorter side, and at most 100,000 of them cover the picture: a smaller one is
// grown, keeping its shape.
markSize sizeOnPicture(const watermarkPlacement& placement, markSize picture, markSize watermark);

// The box a mark of `mark` size takes when turned by `degrees`: its sides rounded up.
markSize turnedBox(markSize mark, double degrees);

// The margin in pixels: M % of the picture's shorter side, rounded to the nearest pixel.
int marginOnPicture(const watermarkPlacement& placement, markSize picture);
// Both margins in pixels, each a percentage of the shorter side or a count of pixels, rounded.
markMargins marginsOnPicture(const watermarkPlacement& placement, markSize picture);

// Where a mark of `mark` size goes for one fixed position (not `automatic`): left edge x = m,
// centre x = floor((W - w) / 2), right x = W - w - m; the same for y.
markRect rectAt(watermarkPosition position, markSize picture, markSize mark, int margin);
markRect rectAt(watermarkPosition position, markSize picture, markSize mark, markMargins margins);

// The four corners `automatic` chooses among, bottom-right first (it wins ties).
inline constexpr std::array<watermarkPosition, 4> cornerChoices{
    watermarkPosition::bottomRight, watermarkPosition::bottomLeft, watermarkPosition::topRight,
    watermarkPosition::topLeft};

// Tiles from (m, m) with gaps of m pixels, as many as start inside the picture.
std::vector<markRect> tileRects(markSize picture, markSize mark, int margin);

}  // namespace pelmora
