#pragma once

#include "batchObserver.hpp"
#include "batch/keptFile.hpp"

#include <filesystem>
#include <map>

#include <vips/vips8>

namespace pelmora {

// The line written to standard output for every entry the conversion pass passes over.
inline constexpr const char* skipLine = "This is not an image, but a folder, ignore this.";

// The copies a pass wrote: copy name -> source name, both bare.
using madeCopies = std::map<std::filesystem::path, std::filesystem::path>;

// Writes the skip line to standard output.
void writeSkipLine();

// Writes a PNG copy, beside it, of every entry of `dir` whose name is not a PNG name and that
// opens as a picture, except over `watermark`. Absorbs every failure: each gives one skip line
// and the pass goes on.
madeCopies runConversionPass(const std::filesystem::path& dir, const keptFile& watermark, batchObserver& observer);

// The pixels a copy of `source` holds: upright, in a format PNG holds. Decoding is exact and
// repeatable, so the same call gives a copy's pixels again without reading the copy back.
vips::VImage copyPixels(const std::filesystem::path& source);

}  // namespace pelmora
