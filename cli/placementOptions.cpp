// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "placementOptions.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace pelmora {

namespace {

// Declares the placement options of a mark and turns what was typed into a checked
// watermarkPlacement. placementFrom starts from a copy of the preset, or from the defaults, and
// overwrites only what was given, so a throw leaves the caller's preset untouched. The order
// matters: text is stored before the text-only options are tested, size and tiling before the
// options that need them, and the refusal of idle options comes near the end, followed by the
// engine's own check. Bad values are thrown as CLI::ValidationError with the option's name, which
// lets parseMark add the mark's number.
std::string quoted(const std::string& value) { return "\"" + value + "\""; }

std::optional<double> numberIn(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 1e999 comes back as a range error, 5x fails the end test, and isfinite drops the inf and nan
    // that from_chars accepts; without it nan would pass the comparisons in percentage.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The percentages an option takes, and how its message says so.
struct percentRange {
    double lowest;
    double highest;
    bool above;  // the lowest end is open
    const char* accepts;
};

// With `above` set, a value equal to the lowest is refused, as for --size; --opacity and --outline
// leave it unset, so 0 passes there.
double percentage(const std::string& option, const std::string& text, const percentRange& range) {
    const auto value = numberIn(text);
    if (!value || *value < range.lowest || *value > range.highest || (range.above && *value == range.lowest))
        throw CLI::ValidationError(option, "expects " + std::string(range.accepts) + ", not " + quoted(text));
    return *value;
}

// Serves both the help text and the error message, so the two name the same positions in the same
// order.
std::string positionWords() {
    std::string words;
    for (const watermarkPosition position : allWatermarkPositions)
        words += (words.empty() ? "" : ", ") + std::string(watermarkPositionName(position));
    return words;
}

// -1 marks a character that is no hexadecimal digit; c, for example, gives 'c' - 'a' + 10 = 12.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::array<std::uint8_t, 3> colourFrom(const std::string& text) {
    // One leading # is dropped. The view is made before substr so that `digits` points into
    // `text`; substr on the string itself would return a temporary, gone by the next line.
    const std::string_view digits = !text.empty() && text[0] == '#' ? std::string_view(text).substr(1) : text;
    std::array<std::uint8_t, 3> colour{};
    // The length is settled first, so the loop cannot index past the sixth character. FF8000 gives
    // 15 * 16 + 15 = 255, then 8 * 16 + 0 = 128, then 0.
    bool valid = digits.size() == 6;
    for (std::size_t i = 0; valid && i < 3; ++i) {
        const int high = hexDigit(digits[2 * i]);
        const int low = hexDigit(digits[2 * i + 1]);
        valid = high >= 0 && low >= 0;
        // A bad digit puts a meaningless byte here, but `valid` is then false: the loop stops and
        // the colour is not returned.
        colour[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    if (!valid)
        throw CLI::ValidationError(
            "--color", "expects a colour as RRGGBB in hexadecimal, such as FF0000 for red, not " + quoted(text));
    return colour;
}

// "auto", "auto:RRGGBB" or "RRGGBB".
void applyColour(const std::string& text, watermarkPlacement& placement) {
    if (text == "auto") {
        placement.colouring = colourChoice::blackOrWhite;
        return;
    }
    // The five characters of "auto:" are cut off below, so auto:FF0000 passes on FF0000; auto:
    // alone leaves nothing and fails the length test in colourFrom.
    const bool given = text.starts_with("auto:");
    placement.colouring = given ? colourChoice::givenOrComplement : colourChoice::fixed;
    placement.colour = colourFrom(given ? text.substr(5) : text);
}

// The text's outline and lines, and what lies beneath a mark.
void applyReadable(const placementOptions& options, watermarkPlacement& placement) {
    // The test asks the placement, not the options, so a preset's text also allows these.
    if ((options.outline || options.align) && !placement.isText())
        throw CLI::ValidationError(options.outline ? "--outline" : "--align", "is only for a text watermark (--text)");
    if (options.outline)
        placement.outline = percentage("--outline", *options.outline,
                                       {0, largestOutlinePercent, false,
                                        "a width from 0 (none) to 20 in % of a line's height"});
    if (options.align) {
        const auto align = textAlignNamed(*options.align);
        if (!align) throw CLI::ValidationError("--align", "expects left, center or right; not " + quoted(*options.align));
        placement.align = *align;
    }
    // Shadow and plate apply to picture marks too, so they stand outside the text test; the flags
    // can add them to a preset but not remove them.
    placement.shadow = placement.shadow || options.shadow;
    placement.plate = placement.plate || options.plate;
}

// A value the batch would pass over in silence is refused: it was given to change something.
void refuseUnusedPlacement(const placementOptions& options, const watermarkPlacement& placement) {
    // Only typed options are refused; an idle position or margin that came with a preset is let
    // through. --margin is not refused with --tile, because the gap between tiles is one margin by
    // default.
    const bool stretched = !placement.sizeInEffect();
    if (options.position && stretched)
        throw CLI::ValidationError("--position", "needs --size: a watermark stretched over the picture has no place");
    if (options.margin && stretched)
        throw CLI::ValidationError("--margin", "needs --size: a watermark stretched over the picture has no margin");
    if (options.position && placement.tile)
        throw CLI::ValidationError("--position", "has no effect with --tile, which covers the whole picture");
}

}  // namespace

// CLI11 keeps references to the members of `options`, including `look`, so it must outlive the
// parse. Numbers are bound as strings and left to placementFrom, whose messages then say what the
// option accepts.
void addPlacementOptions(CLI::App& app, placementOptions& options) {
    app.add_option("--size", options.size,
                   "the watermark keeps its aspect ratio and fits a box of P % of the picture's width and height "
                   "(0 < P <= 100); without it, it is stretched over the whole picture (30 with --text)")
        ->type_name("P");
    app.add_option("--position", options.position,
                   "where a sized watermark goes: " + positionWords() +
                       " (the corner with the least detail, per picture); default center")
        ->type_name("POS");
    app.add_option("--margin", options.margin,
                   "margin of M % of the picture's shorter side (0..50, default 3), or of pixels (40px); X,Y for "
                   "the sides and the top and bottom apart (40px,24px)")
        ->type_name("M");
    app.add_option("--opacity", options.opacity, "the watermark's opacity in % (0..100, default 100; 40 for tiled text)")
        ->type_name("O");
    // disable_flag_override makes --tile=false an error, which fits placementFrom, where the flag
    // can switch tiling on but not off.
    app.add_flag("--tile", options.tile, "repeat the sized watermark over the whole picture, gaps of one margin")
        ->disable_flag_override();
    app.add_flag("--keep-colour", options.keepColour,
                 "a grey or black-and-white picture becomes a colour one under a colour watermark (by "
                 "default the watermark turns grey on it)")
        ->disable_flag_override();
    app.add_option("--text", options.text, "draw this text as the watermark (then give only BASE and OUTPUT)")
        ->type_name("TEXT");
    app.add_option("--font", options.font, "the font for --text (default a bold sans)")->type_name("NAME");
    app.add_option("--color", options.colour,
                   "the colour of the text's glyphs (default FFFFFF); auto: white or black, whichever stands out "
                   "from each picture under the mark; auto:RRGGBB: that colour or its complement")
        ->type_name("RRGGBB");
    app.add_option("--outline", options.outline,
                   "the text's outline, W % of a line's height wide (0..20; 0: none; default a thin one)")
        ->type_name("W");
    app.add_flag("--shadow", options.shadow, "a soft drop shadow beneath the text or picture mark")
        ->disable_flag_override();
    app.add_flag("--plate", options.plate, "a rounded, half-transparent plate behind the text or picture mark")
        ->disable_flag_override();
    app.add_option("--align", options.align,
                   "how the lines of a text of several lines (\\n) line up: left, center, right (default the side "
                   "of --position)")
        ->type_name("SIDE");
    addMarkLookOptions(app, options.look);
}

watermarkPlacement placementFrom(const placementOptions& options, const std::optional<watermarkPlacement>& preset) {
    watermarkPlacement placement = preset.value_or(watermarkPlacement{});
    if (options.size)
        placement.size = percentage("--size", *options.size,
                                    {smallestSizePercent, largestSizePercent, true, "a percentage above 0 and at most 100"});
    if (options.position) {
        const auto position = watermarkPositionNamed(*options.position);
        if (!position)
            throw CLI::ValidationError("--position",
                                       "expects one of " + positionWords() + "; not " + quoted(*options.position));
        placement.position = *position;
    }
    if (options.margin) applyMargins(*options.margin, placement);
    if (options.opacity)
        placement.opacity =
            percentage("--opacity", *options.opacity, {0, largestOpacityPercent, false, "a percentage from 0 to 100"});
    if (options.text) {
        // Text that is not UTF-8 skips this test and is left to checkPlacement below.
        if (isUtf8(*options.text) && !drawsSomething(*options.text))
            throw CLI::ValidationError("--text", "expects a text with at least one visible character");
        placement.text = *options.text;
    }
    // Has to follow the text above, since --text may be what makes this a text mark. When both
    // options are given, the message names --font.
    if ((options.font || options.colour) && !placement.isText())
        throw CLI::ValidationError(options.font ? "--font" : "--color", "is only for a text watermark (--text)");
    if (options.font) {
        if (options.font->empty())
            throw CLI::ValidationError("--font", "expects a font name, such as \"DejaVu Serif\"");
        if (!isInstalledFont(*options.font))
            throw CLI::ValidationError(
                "--font", "no font named \"" + *options.font + "\" is installed (fc-list lists those that are)");
        if (fontNameGivesSize(*options.font))
            throw CLI::ValidationError("--font", "takes no size, the text is sized by --size: not \"" + *options.font +
                                                     "\"");
        placement.font = *options.font;
    }
    if (options.colour) applyColour(*options.colour, placement);
    applyReadable(options, placement);
    placement.tile = placement.tile || options.tile;
    placement.keepColour = placement.keepColour || options.keepColour;
    // Judged on preset and options together: --tile alone is enough if the preset has a size.
    if (placement.tile && !placement.sizeInEffect())
        throw CLI::ValidationError("--tile", "needs --size, the size of each tile");
    // Needs the final size and tiling, both set by now, because --rotate and --tile-gap are tested
    // against them.
    applyMarkLook(options.look, placement);
    // Tiled text at full strength buries the picture; a preset's opacity was chosen as it is.
    if (placement.tile && placement.isText() && !options.opacity && !preset) placement.opacity = 40;
    refuseUnusedPlacement(options, placement);
    // What is left for the engine's own check is the text's encoding.
    try {
        checkPlacement(placement);
    } catch (const pelmoraError& error) {
        // Thrown again as a CLI11 error so that parseMark, which catches CLI::ParseError, can name
        // the mark.
        throw CLI::ValidationError("--text", error.what());
    }
    return placement;
}

std::string uncoveredTextWarning(const watermarkPlacement& placement) {
    if (!placement.isText()) return "";
    // Asked with the chosen font; an empty result means that no character is left uncovered and no
    // warning is due.
    const std::vector<char32_t> missing = charactersNoFontHas(placement.text, placement.font);
    if (missing.empty()) return "";
    return "no installed font has " + codePointList(missing) +
           " of the text, which is drawn as a box (fonts-noto-cjk and fonts-noto-color-emoji cover most writing "
           "and emoji)";
}

}  // namespace pelmora
