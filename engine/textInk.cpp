// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "textInk.hpp"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pango-font.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace pelmora {

namespace {

// Letters by their category that are drawn blank.
constexpr std::array<char32_t, 6> blankLetters{0x115F, 0x1160, 0x3164, 0xFFA0, 0x2800, 0x180E};

// Ink needs three tests to agree: the category is not one listed here, GLib finds the character
// neither white space nor zero width, and it is not in `blankLetters`. Spacing combining marks are
// not listed, so the last two tests decide for them.
bool leavesInk(gunichar c) {
    switch (g_unichar_type(c)) {
        case G_UNICODE_CONTROL:
        case G_UNICODE_FORMAT:
        case G_UNICODE_UNASSIGNED:
        case G_UNICODE_SURROGATE:
        case G_UNICODE_SPACE_SEPARATOR:
        case G_UNICODE_LINE_SEPARATOR:
        case G_UNICODE_PARAGRAPH_SEPARATOR:
        case G_UNICODE_NON_SPACING_MARK:
        case G_UNICODE_ENCLOSING_MARK:
            return false;
        default:
            break;
    }
    return !g_unichar_isspace(c) && !g_unichar_iszerowidth(c) &&
           std::find(blankLetters.begin(), blankLetters.end(), char32_t(c)) == blankLetters.end();
}

// Needs valid UTF-8: the step to the next character trusts the lead byte for its length, so a
// cut-off sequence could carry `at` past the end. Both callers check isUtf8() first.
template <typename visit>
void eachCharacter(std::string_view text, visit&& each) {
    for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) each(g_utf8_get_char(at));
}

using patternOwner = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
using fontSetOwner = std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)>;
using charSetOwner = std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)>;

// The fonts Pango falls back on for `font`, as fontconfig sorts them: a character none of them
// has is drawn as a box.
patternOwner patternFor(const std::string& font) {
    const std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> description(
        pango_font_description_from_string(font.empty() ? "sans bold" : font.c_str()), &pango_font_description_free);
    const char* families = pango_font_description_get_family(description.get());
    patternOwner pattern(FcPatternCreate(), &FcPatternDestroy);
    // The family is null when the name holds only a style or a size, hence the second fallback to
    // "sans".
    const std::unique_ptr<gchar*, decltype(&g_strfreev)> each(g_strsplit(families ? families : "sans", ",", -1),
                                                              &g_strfreev);
    // Families are added in the order listed, which is their order of preference. Stripping edits
    // the split copy in place, and the pattern keeps its own copy of each string.
    for (gchar** family = each.get(); *family; ++family)
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(g_strstrip(*family)));
    // FcFontSort expects a pattern that has been through both substitutions, the configuration's
    // rules first and the defaults after.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

charSetOwner coverageOf(const std::string& font) {
    const patternOwner pattern = patternFor(font);
    FcCharSet* coverage = nullptr;
    FcResult result = FcResultNoMatch;
    // The sort also hands back the union of the sorted fonts' characters. That set belongs to the
    // caller, so it outlives the font list, which is freed on return.
    const fontSetOwner fonts(FcFontSort(nullptr, pattern.get(), FcTrue, &coverage, &result), &FcFontSetDestroy);
    return {coverage, &FcCharSetDestroy};
}

}  // namespace

bool isUtf8(std::string_view text) { return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr); }

bool drawsSomething(std::string_view text) {
    if (!isUtf8(text)) return false;
    bool ink = false;
    eachCharacter(text, [&](gunichar c) { ink = ink || leavesInk(c); });
    return ink;
}

std::vector<char32_t> charactersNoFontHas(std::string_view text, const std::string& font) {
    if (!isUtf8(text)) return {};
    const charSetOwner coverage = coverageOf(font);
    std::vector<char32_t> missing;
    eachCharacter(text, [&](gunichar c) {
        // Without a coverage set no character counts as covered, so each one that leaves ink is
        // reported.
        const bool covered = coverage && FcCharSetHasChar(coverage.get(), c);
        if (leavesInk(c) && !covered && std::find(missing.begin(), missing.end(), char32_t(c)) == missing.end())
            missing.push_back(char32_t(c));
    });
    return missing;
}

// Looks at whether a size was set and not at its value, so that a size of 0 counts too.
bool fontNameGivesSize(const std::string& font) {
    const std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> description(
        pango_font_description_from_string(font.c_str()), &pango_font_description_free);
    return (pango_font_description_get_set_fields(description.get()) & PANGO_FONT_MASK_SIZE) != 0;
}

std::string codePointList(const std::vector<char32_t>& characters) {
    std::string list;
    for (const char32_t c : characters) {
        std::array<char, 16> code{};
        // Pads to at least four digits and lets longer ones run on: 0x41 gives U+0041, 0x1F600
        // gives U+1F600.
        std::snprintf(code.data(), code.size(), "U+%04X", static_cast<unsigned>(c));
        list += (list.empty() ? "" : ", ") + std::string(code.data());
    }
    return list;
}

}  // namespace pelmora
