// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/tilePattern.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelmora {

namespace {

// Lays out the repeated marks as an upright lattice and turns the lattice about the picture's
// centre. The picture's corners are first turned back into the lattice's own frame to find which
// rows and columns matter. Each tile's centre is then turned forward, and a rectangle the size of
// the turned mark is put around it. The range is deliberately generous, so a last test drops the
// tiles that miss the picture.
struct point {
    double x = 0;
    double y = 0;
};

// A turn about `centre`, counter-clockwise on the screen (y grows downwards).
struct turnAbout {
    point centre;
    double cosine = 1;
    double sine = 0;

    // With y growing downwards the sine signs are swapped from the textbook form: at 90 degrees a
    // point 1 right of the centre lands 1 above it.
    point apply(point p) const {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        return {centre.x + cosine * dx + sine * dy, centre.y - sine * dx + cosine * dy};
    }
    // The exact inverse of apply, as long as cosine and sine come from the same angle.
    point undo(point p) const {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        return {centre.x + cosine * dx - sine * dy, centre.y + sine * dx + cosine * dy};
    }
};

// The steps from one tile to the next, across and down, in pixels.
point stepsOf(const watermarkPlacement& placement, markSize mark, markMargins margins) {
    if (!placement.tileGap) return {double(mark.width + margins.x), double(mark.height + margins.y)};
    const double share = *placement.tileGap / 100.0;
    // The gap is rounded to whole pixels, so unturned tiles stay evenly spaced: 10 % of a width of
    // 45 gives 5, a step of 50.
    return {mark.width + std::round(share * mark.width), mark.height + std::round(share * mark.height)};
}

// The rows and columns of the unturned pattern that can reach the picture once turned: those
// meeting the picture's corners turned back, widened by a tile.
struct latticeRange {
    long firstRow, lastRow, firstColumn, lastColumn;
};

latticeRange rangeFor(const turnAbout& turn, markSize picture, markSize mark, markMargins margins, point step) {
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (const point corner : {point{0, 0}, point{double(picture.width), 0}, point{0, double(picture.height)},
                               point{double(picture.width), double(picture.height)}}) {
        const point back = turn.undo(corner);
        left = std::min(left, back.x), right = std::max(right, back.x);
        top = std::min(top, back.y), bottom = std::max(bottom, back.y);
    }
    // The mark's diagonal, the farthest a tile can extend at any angle.
    const double reach = std::hypot(mark.width, mark.height);
    const auto index = [](double at, double origin, double stride) { return std::floor((at - origin) / stride); };
    // The extra index on each side also covers the half-step shift of staggered rows, which this
    // range does not otherwise know of.
    return {long(index(top - reach, margins.y, step.y)) - 1, long(index(bottom + reach, margins.y, step.y)) + 1,
            long(index(left - reach, margins.x, step.x)) - 1, long(index(right + reach, margins.x, step.x)) + 1};
}

bool touches(const markRect& rect, markSize picture) {
    // Strict comparisons: a tile that only shares an edge with the picture is left out.
    return rect.left < picture.width && rect.top < picture.height && rect.left + rect.width > 0 &&
           rect.top + rect.height > 0;
}

}  // namespace

std::vector<markRect> tilePattern(const watermarkPlacement& placement, markSize picture, markSize mark,
                                  markMargins margins) {
    const bool plainGrid = placement.rotation == 0 && !placement.tileStagger && !placement.tileGap;
    if (plainGrid && margins.x == margins.y) return tileRects(picture, mark, margins.x);
    const double radians = placement.rotation * std::numbers::pi / 180.0;
    const turnAbout turn{{picture.width / 2.0, picture.height / 2.0}, std::cos(radians), std::sin(radians)};
    const point step = stepsOf(placement, mark, margins);
    const markSize box = turnedBox(mark, placement.rotation);
    const latticeRange range = rangeFor(turn, picture, mark, margins, step);
    std::vector<markRect> tiles;
    for (long row = range.firstRow; row <= range.lastRow; ++row) {
        // Comparing with 0 rather than 1 matters: row -1 % 2 is -1, and negative rows must stagger
        // too.
        const double shift = placement.tileStagger && row % 2 != 0 ? step.x / 2 : 0.0;
        for (long column = range.firstColumn; column <= range.lastColumn; ++column) {
            const point centre = turn.apply({margins.x + shift + double(column) * step.x + mark.width / 2.0,
                                             margins.y + double(row) * step.y + mark.height / 2.0});
            const markRect rect{int(std::lround(centre.x - box.width / 2.0)),
                                int(std::lround(centre.y - box.height / 2.0)), box.width, box.height};
            if (touches(rect, picture)) tiles.push_back(rect);
        }
    }
    return tiles;
}

}  // namespace pelmora
