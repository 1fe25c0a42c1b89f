// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "saving/savedFormat.hpp"

namespace pelmora {

// libvips's encoders always write a resolution, inventing one (72 or 25.4 dpi) for a picture whose
// file held none. This marks the written file's own resolution fields as holding none, in place:
// JFIF density unit 0 at 1:1, and EXIF or TIFF resolution 1/1 with unit "none" (JPEG, WebP, TIFF).
// The file is `fd`, complete; false when reading or writing it failed (errno says why).
bool markNoResolution(int fd, savedFormat format);

}  // namespace pelmora
