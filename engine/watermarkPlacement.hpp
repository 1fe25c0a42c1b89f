#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pelmora {

// Where the watermark goes when it does not cover the whole picture. `automatic` picks, per
// picture, the corner whose covered rectangle holds the least detail.
enum class watermarkPosition {
    topLeft,
    top,
    topRight,
    left,
    center,
    right,
    bottomLeft,
    bottom,
    bottomRight,
    automatic
};

// How the watermark is sized, placed and mixed, and whether it is a line of text instead of a
// picture file. Every default is here; a default-made value gives the plain batch: the watermark
// stretched over the whole picture at full strength.
struct watermarkPlacement {
    // Used for `size` when the watermark is text and no size is given.
    static constexpr double textSizePercent = 30;

    // Percent (0 < P <= 100) of the picture's width and height that the watermark, keeping its
    // aspect ratio, fits into; none: stretched to exactly the picture's size.
    std::optional<double> size;
    watermarkPosition position = watermarkPosition::center;
    // Percent (0..50) of the picture's shorter side kept free at the edges and between tiles.
    double margin = 3;
    // Percent (0..100) the mask is multiplied by.
    double opacity = 100;
    // The sized watermark repeated over the whole picture; needs `size`, ignores `position`.
    bool tile = false;
    // Not empty: the watermark is this text, and the watermark file is not used.
    std::string text;
    // A fontconfig font name for `text`; empty: a bold sans.
    std::string font;
    // The glyphs' colour for `text`, red, green, blue.
    std::array<std::uint8_t, 3> colour{255, 255, 255};

    bool isText() const { return !text.empty(); }
    // The size in effect: the given one, or the text's default for text.
    std::optional<double> sizeInEffect() const {
        if (!size && isText()) return textSizePercent;
        return size;
    }
};

}  // namespace pelmora
