// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace pelmora {

// The eight bytes every PNG file starts with: written by the PNG writer, looked for by readers.
inline constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);

}  // namespace pelmora
