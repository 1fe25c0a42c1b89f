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

}  // namespace pelmora::testing
