// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelmora {

// Which side of the picture a watermark size is a percentage of.
//   fit:     the mark fits a box of P % of the picture's width by P % of its height
//   shorter: the mark's longer side is P % of the picture's shorter side
//   longer:  the mark's longer side is P % of the picture's longer side
//   width:   the mark's width is P % of the picture's width
//   height:  the mark's height is P % of the picture's height
// Whichever it is, a mark never grows past the picture: it is shrunk to fit, its shape kept.
enum class markSizeBy { fit, shorter, longer, width, height };

// How the mark's colour Cs meets the picture's colour Cb (each channel in [0, 1]) before it is
// mixed in through the mark's mask m (its alpha times the opacity): result = (1 - m) Cb + m B.
//   normal:   B = Cs
//   multiply: B = Cs Cb                      (white leaves the picture as it is, black darkens)
//   screen:   B = Cs + Cb - Cs Cb            (black leaves it as it is, white lightens)
//   overlay:  B = 2 Cs Cb where Cb <= 1/2, else 1 - 2 (1 - Cs)(1 - Cb)
// A mark without alpha is its own mask only in `normal`; the others take it as opaque, since
// each has a colour of its own that changes nothing.
enum class blendMode { normal, multiply, screen, overlay };

inline constexpr std::array<markSizeBy, 5> allSizeBys{markSizeBy::fit, markSizeBy::shorter, markSizeBy::longer,
                                                      markSizeBy::width, markSizeBy::height};
inline constexpr std::array<blendMode, 4> allBlendModes{blendMode::normal, blendMode::multiply, blendMode::screen,
                                                        blendMode::overlay};

// The words a user types for them.
constexpr std::string_view sizeByName(markSizeBy by) {
    constexpr std::array<std::string_view, 5> names{"fit", "shorter", "longer", "width", "height"};
    return names[static_cast<std::size_t>(by)];
}

constexpr std::string_view blendModeName(blendMode mode) {
    constexpr std::array<std::string_view, 4> names{"normal", "multiply", "screen", "overlay"};
    return names[static_cast<std::size_t>(mode)];
}

constexpr std::optional<markSizeBy> sizeByNamed(std::string_view name) {
    for (const markSizeBy by : allSizeBys)
        if (sizeByName(by) == name) return by;
    return std::nullopt;
}

constexpr std::optional<blendMode> blendModeNamed(std::string_view name) {
    for (const blendMode mode : allBlendModes)
        if (blendModeName(mode) == name) return mode;
    return std::nullopt;
}

// The widest turn either way, in degrees.
inline constexpr double largestRotationDegrees = 180;
// Pixel margins and tile gaps beyond these only push every mark off any picture.
inline constexpr double largestMarginPixels = 100000;
inline constexpr double largestTileGapPercent = 1000;

}  // namespace pelmora
