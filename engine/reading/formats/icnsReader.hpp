// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <vips/vips8>

#include <cstddef>

namespace pelmora {

// True when the bytes start like an ICNS file ("icns" magic + plausible length).
bool isIcns(const void* data, std::size_t size);

// Decodes the largest picture element of an ICNS file into an 8-bit sRGB RGBA image held in
// memory (it does not reference `data` after return). Throws pelmoraError("damaged ICNS file:
// <why>") on anything malformed, truncated, or holding no element we can read.
vips::VImage decodeIcns(const void* data, std::size_t size);

}  // namespace pelmora
