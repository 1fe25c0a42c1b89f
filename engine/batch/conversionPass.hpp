#pragma once

#include "batch/folderWalk.hpp"
#include "batch/keptFile.hpp"
#include "batchObserver.hpp"
#include "outputSettings.hpp"

#include <filesystem>
#include <map>

namespace pelmora {

// The line written to standard output for every entry the conversion pass passes over.
inline constexpr const char* skipLine = "This is not an image, but a folder, ignore this.";

// Writes the skip line to standard output.
void writeSkipLine();

// The copies a pass wrote: copy name -> source name, both relative to the base.
using madeCopies = std::map<std::filesystem::path, std::filesystem::path>;

// Writes a PNG copy, beside it, of every entry of `dir` whose name is not a PNG name and that
// opens as a picture, except over `watermark`. Absorbs every failure: each gives one skip line
// and the pass goes on.
madeCopies runConversionPass(const std::filesystem::path& dir, const keptFile& watermark, batchObserver& observer);

// The same over every folder of `walk`, each copy beside its source, keeping `metadata`.
madeCopies runConversionPass(const std::filesystem::path& dir, const folderWalk& walk, metadataKeeping metadata,
                             const keptFile& watermark, batchObserver& observer);

}  // namespace pelmora
