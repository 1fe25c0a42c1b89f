// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include <vips/vips8>

namespace pelmora {

using iccProfile = std::vector<unsigned char>;

// The colour profile of an RGB picture when it is one that makes its numbers mean other colours
// than sRGB's (ProPhoto, Adobe RGB, Display P3, ...); nothing for an untagged picture, an sRGB
// one, a grey one, or a profile that cannot be read.
std::optional<iccProfile> nonSrgbProfileOf(const vips::VImage& picture);

// `colour` (RGB in [0, 1], float) taken from `source` (sRGB when empty) into `target`, relative
// colorimetric, through 16 bits: 16-bit RGB in memory. Throws pelmoraError when a profile cannot be used.
vips::VImage intoProfile(const vips::VImage& colour, const iccProfile& source, const iccProfile& target);

// The profile attached to `image`, or empty.
iccProfile attachedProfile(const vips::VImage& image);

}  // namespace pelmora
