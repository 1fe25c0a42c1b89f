// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "watermarkPlacement.hpp"

#include "pelmoraError.hpp"
#include "textTemplate.hpp"
#include "textInk.hpp"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pango-font.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>

namespace pelmora {

namespace {

// Checks the settings of a watermark placement, and works out a text's alignment and whether its
// font can be found. checkPlacement() runs the tests in a fixed order and throws at the first that
// fails, so a placement with several faults reports only one. It hands the turn, the tile gap and
// part of the margins to checkTurnAndRepeat(), and what only a text may have to checkTextLook().
// The numeric ranges go through within(), which includes both ends and refuses NaN and infinities.
// The text and its font come last, where isInstalledFont() asks fontconfig about each family in
// turn.
bool within(double value, double lowest, double highest) {
    return std::isfinite(value) && value >= lowest && value <= highest;
}

bool isGenericFamily(std::string_view family) {
    constexpr std::array<std::string_view, 8> generic{"sans", "sans-serif", "serif",   "monospace",
                                                      "mono", "cursive",    "fantasy", "system-ui"};
    return std::any_of(generic.begin(), generic.end(), [&](std::string_view name) {
        // The lengths are compared first because the comparison covers only the name's length:
        // without that, "sans" would match the start of "sans-serif" or of any longer family.
        return name.size() == family.size() && g_ascii_strncasecmp(name.data(), family.data(), name.size()) == 0;
    });
}

// fontconfig's best match for `family` carries that family among its names.
bool fontconfigHas(const char* family) {
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> wanted(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    // fontconfig answers with the nearest font it has even when the family is absent, so a match
    // alone proves nothing and its names must be compared.
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> found(FcFontMatch(nullptr, wanted.get(), &result),
                                                                        &FcPatternDestroy);
    if (!found) return false;
    FcChar8* name = nullptr;
    // A font can carry several family names, for instance in different languages, so all are tried
    // until the index runs out. `name` points into `found` and is valid only as long as that is.
    for (int i = 0; FcPatternGetString(found.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (g_ascii_strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
    return false;
}

// The margins in pixels, the turn and the tiles' spacing.
void checkTurnAndRepeat(const watermarkPlacement& placement) {
    // Only a margin in pixels is checked here; checkPlacement() has already dealt with one in
    // percent.
    if (placement.marginInPixels && !within(placement.margin, 0, largestMarginPixels))
        throw pelmoraError("the watermark margin must be from 0 to 100000 pixels");
    // The limit follows the vertical margin's own unit, not that of `margin`: 60 passes in pixels
    // and fails in percent. A margin that is not set passes.
    if (placement.marginY && !within(*placement.marginY, 0,
                                     placement.marginYInPixels ? largestMarginPixels : largestMarginPercent))
        throw pelmoraError(placement.marginYInPixels
                               ? "the watermark's vertical margin must be from 0 to 100000 pixels"
                               : "the watermark's vertical margin must be a percentage from 0 to 50");
    if (!within(placement.rotation, -largestRotationDegrees, largestRotationDegrees))
        throw pelmoraError("the watermark's rotation must be from -180 to 180 degrees");
    // A text passes without a given size, because sizeInEffect() falls back on its default of 30
    // percent.
    if (placement.rotation != 0 && !placement.sizeInEffect())
        throw pelmoraError("rotating the watermark needs a watermark size");
    if (placement.tileGap && !within(*placement.tileGap, 0, largestTileGapPercent))
        throw pelmoraError("the gap between tiles must be a percentage from 0 to 1000");
}

// What only a text has: its colour's choice, its outline and its lines' alignment.
void checkTextLook(const watermarkPlacement& placement) {
    if (placement.outline && !within(*placement.outline, 0, largestOutlinePercent))
        throw pelmoraError("the text's outline must be a percentage from 0 to 20 of a line's height");
    // The settings below are refused for a picture file. An outline of 0 is refused too, since it
    // counts as set.
    if (placement.isText()) return;
    if (placement.colouring != colourChoice::fixed) throw pelmoraError("an automatic colour is only for a text mark");
    if (placement.outline) throw pelmoraError("an outline is only for a text mark");
    if (placement.align) throw pelmoraError("aligning lines is only for a text mark");
}

}  // namespace

textAlign alignInEffect(const watermarkPlacement& placement) {
    if (placement.align) return *placement.align;
    switch (placement.position) {
        case watermarkPosition::topLeft:
        case watermarkPosition::left:
        case watermarkPosition::bottomLeft:
            return textAlign::left;
        case watermarkPosition::topRight:
        case watermarkPosition::right:
        case watermarkPosition::bottomRight:
            return textAlign::right;
        // Top, center and bottom come here, and so does `automatic`, whose corner is not known
        // from the placement alone.
        default:
            return textAlign::center;
    }
}

bool isInstalledFont(const std::string& name) {
    const std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> description(
        pango_font_description_from_string(name.c_str()), &pango_font_description_free);
    const char* families = pango_font_description_get_family(description.get());
    if (!families || !*families) return true;  // only a style or a size: the default family
    // Pango takes a comma-separated list of families; any one installed will do.
    const std::unique_ptr<gchar*, decltype(&g_strfreev)> each(g_strsplit(families, ",", -1), &g_strfreev);
    for (gchar** family = each.get(); *family; ++family) {
        // A list such as "DejaVu Sans, Serif" leaves a space before the second family, which would
        // spoil both comparisons.
        g_strstrip(*family);
        // Generic names are tested first because fontconfig answers them with a real font, whose
        // own family names need not include the generic one.
        if (isGenericFamily(*family) || fontconfigHas(*family)) return true;
    }
    return false;
}

void checkPlacement(const watermarkPlacement& placement) {
    // within() would let the lower end through, so it is shut out separately: 0 fails, while 0.1
    // and 100 pass.
    if (placement.size &&
        (!within(*placement.size, smallestSizePercent, largestSizePercent) || *placement.size == smallestSizePercent))
        throw pelmoraError("the watermark size must be a percentage above 0 and at most 100");
    if (!placement.marginInPixels && !within(placement.margin, 0, largestMarginPercent))
        throw pelmoraError("the watermark margin must be a percentage from 0 to 50");
    checkTurnAndRepeat(placement);
    if (!within(placement.opacity, 0, largestOpacityPercent))
        throw pelmoraError("the watermark opacity must be a percentage from 0 to 100");
    if (placement.tile && !placement.sizeInEffect()) throw pelmoraError("tiling the watermark needs a watermark size");
    checkTextLook(placement);
    // Has to come before drawsSomething(), which is also false for invalid UTF-8 and would lead to
    // the wrong message.
    if (placement.isText() &&
        !g_utf8_validate(placement.text.data(), static_cast<gssize>(placement.text.size()), nullptr))
        throw pelmoraError("the watermark text is not valid UTF-8");
    // Tests the template as written, before any field is filled: "{name}" passes because its
    // braces and letters leave ink, whatever the value turns out to be.
    if (placement.isText() && !drawsSomething(placement.text))
        throw pelmoraError("the watermark text has nothing to draw: give it a visible character");
    if (placement.isText()) checkTextTemplate(placement.text);
    // An empty font name means the default bold sans and is not looked up.
    if (placement.isText() && !placement.font.empty() && !isInstalledFont(placement.font))
        throw pelmoraError("no font named \"" + placement.font + "\" is installed (fc-list lists those that are)");
    // Needs a test of its own: the lookup above compares families only, so "Sans 12" passes it.
    if (placement.isText() && fontNameGivesSize(placement.font))
        throw pelmoraError("the font \"" + placement.font + "\" is given with a size: give it without one, the text's "
                           "size is the watermark size");
}

}  // namespace pelmora
