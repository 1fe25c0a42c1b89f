// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace pelmora {

// A file format a result or copy is written in.
enum class savedFormat { png, jpeg, webp, avif, heic, tiff, gif, jpegxl };

// The extension a result of `format` is named with (".jpg", ".webp", ...).
std::string_view extensionOf(savedFormat format);

// Whether this build of libvips can write `format`; asked of the library once per format.
bool canWrite(savedFormat format);

}  // namespace pelmora
