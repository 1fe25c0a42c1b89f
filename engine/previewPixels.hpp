// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace pelmora {

// A rectangle of a picture in pixels, x and y of its top-left corner.
struct pixelRectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const pixelRectangle&) const = default;
};

// A picture as plain pixels for a window to show: 8-bit sRGB with alpha, R G B A per pixel,
// rows top to bottom with no padding.
struct previewPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // Where the sized watermark lands (one rectangle, or one per tile); empty when it is
    // stretched over the whole picture.
    std::vector<pixelRectangle> marks;
};

}  // namespace pelmora
