// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// The one rule for whether a watermark text draws something, for the engine, the command line and
// the window alike: it holds a character that leaves ink. Spaces of every kind (no-break, ideographic),
// controls, format characters (soft hyphen, zero-width joiner, byte-order mark, direction marks),
// marks that combine with nothing, blank letters (Hangul fillers) and code points with no character
// draw nothing. `text` is UTF-8; text that is not draws nothing.
bool drawsSomething(std::string_view text);

bool isUtf8(std::string_view text);

// The characters of `text` that leave ink but that no installed font has, in the order they first
// come: Pango draws each as a box. `font` is a Pango font name ("DejaVu Serif Bold"); empty: the
// bold sans a text watermark is drawn in.
std::vector<char32_t> charactersNoFontHas(std::string_view text, const std::string& font);

// Whether a Pango font name carries a size ("Sans 12", "Sans 0"): the text is drawn at a size of
// its own and then sized as the placement says, so a size there would be passed over, or draw
// nothing (0) or fail in FreeType (100000).
bool fontNameGivesSize(const std::string& font);

// "U+4E2D, U+1F600": code points as a user looks them up.
std::string codePointList(const std::vector<char32_t>& characters);

}  // namespace pelmora
