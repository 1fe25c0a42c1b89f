// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "markLookOptions.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace pelmora {

namespace {

// Registers the mark's look options with a CLI11 parser and, after parsing, turns the typed
// strings into fields of a watermarkPlacement. Parsing fills markLookOptions through the
// references bound here; applyMarkLook then reads it, while applyMargins takes the text of
// --margin directly. The low-level readers report bad text as an empty optional, and the functions
// that know the option's name turn that into a CLI::ValidationError. Size and tiling must be in
// the placement before applyMarkLook runs, as some options are refused without them.
std::string quoted(const std::string& value) { return "\"" + value + "\""; }

std::optional<double> numberIn(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so 3x is refused by the end check and
    // not read as 3. It also accepts inf and nan; a nan would get past the callers' range tests,
    // since each of their comparisons with it is false.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

template <typename Choices, typename Name>
std::string wordsOf(const Choices& choices, Name name) {
    std::string words;
    for (const auto choice : choices) words += (words.empty() ? "" : ", ") + std::string(name(choice));
    return words;
}

std::string sizeByWords() { return wordsOf(allSizeBys, sizeByName); }
std::string blendWords() { return wordsOf(allBlendModes, blendModeName); }

// Both ends are included: -180 and 180 pass for --rotate. `accepts` is only wording and is not
// derived from the bounds, so the two have to be changed together.
double numberWithin(const char* option, const std::string& text, double lowest, double highest,
                    const std::string& accepts) {
    const auto value = numberIn(text);
    if (!value || *value < lowest || *value > highest)
        throw CLI::ValidationError(option, "expects " + accepts + ", not " + quoted(text));
    return *value;
}

// `pixels` gives the unit of `value`; when it is false the value is a percentage.
struct length {
    double value;
    bool pixels;
};

// "3", "3%" or "40px".
std::optional<length> lengthIn(std::string_view text) {
    bool pixels = false;
    if (text.ends_with("px")) {
        text.remove_suffix(2);
        pixels = true;
    } else if (text.ends_with("%")) {
        text.remove_suffix(1);
    }
    // At most one suffix has been cut, so 3%% still ends in % here and is refused, as is a bare
    // px, which leaves no digits.
    const auto value = numberIn(text);
    if (!value || *value < 0 || *value > (pixels ? largestMarginPixels : largestMarginPercent)) return std::nullopt;
    return length{*value, pixels};
}

}  // namespace

void addMarkLookOptions(CLI::App& app, markLookOptions& options) {
    app.add_option("--size-by", options.sizeBy,
                   "which side --size is a percentage of: fit (a box of P % of the width and height, the default), "
                   "shorter or longer (the mark's longer side is P % of the picture's shorter or longer side, alike "
                   "on landscape and portrait pictures), width, height")
        ->type_name("SIDE");
    app.add_option("--rotate", options.rotate,
                   "turn the sized watermark by DEG degrees counter-clockwise (-180..180); tiles turn as one pattern")
        ->type_name("DEG");
    app.add_option("--tile-gap", options.tileGap,
                   "gap between tiles in % of the mark's width across and of its height down (default one margin)")
        ->type_name("G");
    app.add_flag("--tile-stagger", options.tileStagger, "shift every other row of tiles by half a tile");
    app.add_option("--blend", options.blend,
                   "how the mark's colours meet the picture's: normal (default), multiply (darkens; white leaves it "
                   "as it is), screen (lightens; black leaves it), overlay; a mark without alpha is opaque in all "
                   "but normal")
        ->type_name("MODE");
}

void applyMarkLook(const markLookOptions& options, watermarkPlacement& placement) {
    if (options.sizeBy) {
        const auto by = sizeByNamed(*options.sizeBy);
        if (!by)
            throw CLI::ValidationError("--size-by",
                                       "expects one of " + sizeByWords() + "; not " + quoted(*options.sizeBy));
        placement.sizeBy = *by;
        // placementFrom has already put in the size from --size or a preset, so a preset's size is
        // enough here.
        if (!placement.sizeInEffect())
            throw CLI::ValidationError("--size-by",
                                       "needs --size: a watermark stretched over the picture has no side to follow");
    }
    if (options.blend) {
        const auto mode = blendModeNamed(*options.blend);
        if (!mode)
            throw CLI::ValidationError("--blend", "expects one of " + blendWords() + "; not " + quoted(*options.blend));
        placement.blend = *mode;
    }
    if (options.rotate) {
        placement.rotation = numberWithin("--rotate", *options.rotate, -largestRotationDegrees, largestRotationDegrees,
                                          "degrees from -180 to 180");
        // A turn of 0 needs no size, so --rotate 0 can cancel a preset's turn even on a stretched
        // mark.
        if (placement.rotation != 0 && !placement.sizeInEffect())
            throw CLI::ValidationError("--rotate", "needs --size, the size of the turned watermark");
    }
    // If both are given without tiling, the message names --tile-gap.
    if ((options.tileGap || options.tileStagger) && !placement.tile)
        throw CLI::ValidationError(options.tileGap ? "--tile-gap" : "--tile-stagger", "is only for tiles (--tile)");
    if (options.tileGap)
        placement.tileGap =
            numberWithin("--tile-gap", *options.tileGap, 0, largestTileGapPercent, "a percentage from 0 to 1000");
    // The flag can only switch staggering on; leaving it out keeps a preset's choice.
    placement.tileStagger = placement.tileStagger || options.tileStagger;
}

void applyMargins(const std::string& text, watermarkPlacement& placement) {
    const std::size_t comma = text.find(',');
    const std::string_view all(text);
    // Without a comma, `comma` is npos and substr takes the whole text. For 40px,24px it is 4,
    // giving 40px and 24px; 1,2,3 leaves 2,3 for the second half, which numberIn refuses.
    const auto x = lengthIn(all.substr(0, comma));
    const auto y = comma == std::string::npos ? x : lengthIn(all.substr(comma + 1));
    // Both halves are checked before the placement is touched.
    if (!x || !y)
        throw CLI::ValidationError("--margin",
                                   "expects a percentage from 0 to 50 of the picture's shorter side, or pixels from 0 "
                                   "to 100000 such as 40px; one for every side or X,Y; not " +
                                       quoted(text));
    placement.margin = x->value;
    placement.marginInPixels = x->pixels;
    if (comma == std::string::npos) return;
    placement.marginY = y->value;
    placement.marginYInPixels = y->pixels;
}

}  // namespace pelmora
