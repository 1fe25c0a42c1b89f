// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// libvips 8.14's PNM reader misreads a header holding two comment lines in a row (GIMP writes
// them): a 320x200 PGM comes out 1x320. The header is handed to it without its comments.

// True when the header at the start of `head` (a PNM file's first bytes) holds a comment.
bool pnmHeaderHasComments(std::string_view head);

// `file` (a whole PNM file) with its header's comments left out, or nothing when it holds none or
// the header does not end.
std::optional<std::string> pnmWithoutComments(std::string_view file);

}  // namespace pelmora
