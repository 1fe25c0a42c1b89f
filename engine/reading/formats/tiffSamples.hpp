// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <vips/vips8>

namespace pelmora {

// A TIFF picture whose samples are 32-bit integers or floats, scaled to 16 bits per sample the
// way other readers show it: unsigned integers over their whole range (0 to 2^32 - 1), signed
// ones from 0 to 2^31 - 1 (below 0 is black), floats from 0.0 to 1.0, each rounded to the
// nearest 16-bit step and clipped. 8- and 16-bit pictures come back unchanged. libvips hands such
// samples over as they are, and a plain cast to 16 bits would clip nearly all of them.
vips::VImage withSixteenBitSamples(const vips::VImage& tiff);

}  // namespace pelmora
