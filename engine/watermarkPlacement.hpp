// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "placementModes.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// How a text's colour is chosen: as given, or per picture by the light under the mark.
enum class colourChoice {
    fixed,             // `colour` on every picture
    blackOrWhite,      // white on dark pictures, black on light ones
    givenOrComplement  // `colour` or its complement, whichever stands out more
};

// How the lines of a text of several lines line up; a text of one line looks the same in each.
enum class textAlign { left, center, right };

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
    // Percent (0..50) of the picture's shorter side kept free at the edges and between tiles (or
    // pixels, with `marginInPixels`; at the top and bottom `marginY` where given).
    double margin = 3;
    // Percent (0..100) the mask is multiplied by.
    double opacity = 100;
    // The sized watermark repeated over the whole picture; needs a size, ignores `position`.
    bool tile = false;
    // Not empty: the watermark is this text (UTF-8), and the watermark file is not used.
    std::string text;
    // A font name as fontconfig knows it ("DejaVu Serif Italic") for `text`; empty: a bold sans.
    std::string font;
    // The glyphs' colour for `text`: red, green, blue.
    std::array<std::uint8_t, 3> colour{255, 255, 255};
    // A grey or one-bit picture becomes a colour one under a colour watermark, instead of the
    // watermark turning grey.
    bool keepColour = false;

    // Which of the picture's sides `size` is a percentage of.
    markSizeBy sizeBy = markSizeBy::fit;
    // `margin` counts pixels (0..100000) instead of percent.
    bool marginInPixels = false;
    // The margin at the top and bottom when it differs from the one at the sides (`margin`), in
    // percent of the shorter side or, with `marginYInPixels`, in pixels.
    std::optional<double> marginY;
    bool marginYInPixels = false;
    // Degrees (-180..180) the mark turns about its centre, counter-clockwise; needs a size. Tiles
    // turn as one pattern.
    double rotation = 0;
    // Percent (0..1000) of the mark's width across and of its height down left between tiles;
    // none: one margin.
    std::optional<double> tileGap;
    // Every other row of tiles shifted by half a tile.
    bool tileStagger = false;
    blendMode blend = blendMode::normal;

    // Per picture, the text's colour chosen so that it stands out from the light under the mark
    // (a WCAG contrast ratio of at least 3:1 against its average).
    colourChoice colouring = colourChoice::fixed;
    // Percent (0..20) of a line's height the text's outline is wide; 0: none; none: the thin
    // outline of a fortieth of the glyphs' drawn height.
    std::optional<double> outline;
    // A soft drop shadow beneath the mark, its offset and blur following the mark's size.
    bool shadow = false;
    // A rounded, half-transparent plate behind the mark.
    bool plate = false;
    // How several lines line up; none: after the side `position` puts the mark on.
    std::optional<textAlign> align;

    bool isText() const { return !text.empty(); }
    // The size in effect: the given one, or the text's default for text.
    std::optional<double> sizeInEffect() const {
        if (!size && isText()) return textSizePercent;
        return size;
    }
    // Whether a picture's own light decides the text's colour.
    bool colourFollowsPicture() const { return isText() && colouring != colourChoice::fixed; }
    bool operator==(const watermarkPlacement&) const = default;
};

// One mark among several of a batch: a watermark file, or a text (`placement.text`), placed as
// its placement says. The batch lays them on one after another.
struct markRequest {
    std::filesystem::path watermarkdir;  // unused for text
    watermarkPlacement placement;
    bool operator==(const markRequest&) const = default;
};

// What each setting accepts, for the checks and for whoever offers the choices.
inline constexpr double smallestSizePercent = 0;  // exclusive
inline constexpr double largestSizePercent = 100;
inline constexpr double largestMarginPercent = 50;
inline constexpr double largestOpacityPercent = 100;
inline constexpr double largestOutlinePercent = 20;

// The line up a text has: the given one, or the side of the picture its position is on.
textAlign alignInEffect(const watermarkPlacement& placement);

constexpr std::string_view textAlignName(textAlign align) {
    switch (align) {
        case textAlign::left:
            return "left";
        case textAlign::center:
            return "center";
        case textAlign::right:
            return "right";
    }
    return "center";
}

inline constexpr std::array<textAlign, 3> allTextAligns{textAlign::left, textAlign::center, textAlign::right};

constexpr std::optional<textAlign> textAlignNamed(std::string_view name) {
    for (const textAlign align : allTextAligns)
        if (textAlignName(align) == name) return align;
    return std::nullopt;
}

// The word a user types for a position ("top-left", ..., "center", ..., "auto").
constexpr std::string_view watermarkPositionName(watermarkPosition position) {
    switch (position) {
        case watermarkPosition::topLeft:
            return "top-left";
        case watermarkPosition::top:
            return "top";
        case watermarkPosition::topRight:
            return "top-right";
        case watermarkPosition::left:
            return "left";
        case watermarkPosition::center:
            return "center";
        case watermarkPosition::right:
            return "right";
        case watermarkPosition::bottomLeft:
            return "bottom-left";
        case watermarkPosition::bottom:
            return "bottom";
        case watermarkPosition::bottomRight:
            return "bottom-right";
        case watermarkPosition::automatic:
            return "auto";
    }
    return "center";
}

inline constexpr std::array<watermarkPosition, 10> allWatermarkPositions{
    watermarkPosition::topLeft,    watermarkPosition::top,    watermarkPosition::topRight,
    watermarkPosition::left,       watermarkPosition::center, watermarkPosition::right,
    watermarkPosition::bottomLeft, watermarkPosition::bottom, watermarkPosition::bottomRight,
    watermarkPosition::automatic};

// The position a word names, or nothing when it names none.
constexpr std::optional<watermarkPosition> watermarkPositionNamed(std::string_view name) {
    for (const watermarkPosition position : allWatermarkPositions)
        if (watermarkPositionName(position) == name) return position;
    return std::nullopt;
}

// Throws pelmoraError naming the setting and what it accepts when `placement` cannot be run: a
// size, margin or opacity out of range, tiling without a size, text that is not UTF-8 or shows
// nothing or names an unknown field (textTemplate.hpp), a font that is not installed.
void checkPlacement(const watermarkPlacement& placement);

// Whether fontconfig has the family that the font name ("DejaVu Serif Bold") asks for, or the
// name is a generic one (sans, serif, monospace); otherwise text would silently come out in
// another font.
bool isInstalledFont(const std::string& name);

}  // namespace pelmora
