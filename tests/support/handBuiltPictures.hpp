// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

// Picture files written byte by byte from a format's description, for the formats the reader
// takes through ImageMagick: a check against ImageMagick's own writer would only prove that
// ImageMagick agrees with itself. Each takes an 8-bit, three-band picture.
#include <string>

#include <vips/vips8>

namespace pelmora::testing {

// A 24-bit BMP whose negative height says its rows run top to bottom; writers rarely make one.
std::string bmpTopDown(const vips::VImage& picture);
// An uncompressed true-colour Targa whose descriptor says its rows run from the top left.
std::string tgaTopLeft(const vips::VImage& picture);
// A Photoshop file with no layers and raw (uncompressed) planes.
std::string psdRaw(const vips::VImage& picture);
// An uncompressed 24-bit DirectDraw surface, red, green and blue named by their bit masks.
std::string ddsUncompressed(const vips::VImage& picture);
// A DXT1-compressed DirectDraw surface of a picture whose 4 x 4 blocks are each of one colour
// that 5-6-5 bits hold exactly (the quadrants' primaries and white).
std::string ddsDxt1(const vips::VImage& picture);
// A Photoshop file whose planes are run-length coded (PackBits), every row one run per colour.
std::string psdRunLength(const vips::VImage& picture);
// A run-length coded true-colour Targa, rows from the top left, one run per colour in a row.
std::string tgaTopLeftRunLength(const vips::VImage& picture);

}  // namespace pelmora::testing
