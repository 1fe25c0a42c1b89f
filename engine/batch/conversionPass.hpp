#pragma once

#include "batch/copiesMade.hpp"
#include "batch/folderWalk.hpp"
#include "batch/keptFile.hpp"
#include "batch/skipLine.hpp"
#include "batchObserver.hpp"
#include "outputSettings.hpp"

#include <filesystem>

namespace pelmora {

// Writes a PNG copy, beside it, of every entry of `dir` whose name is not a PNG name and that
// opens as a picture, except over `watermark`. Absorbs every failure: each gives one skip line
// and the pass goes on.
copiesMade runConversionPass(const std::filesystem::path& dir, const keptFile& watermark, batchObserver& observer);

// The same over every folder of `walk`, each copy beside its source, keeping `metadata`.
copiesMade runConversionPass(const std::filesystem::path& dir, const folderWalk& walk, metadataKeeping metadata,
                             const keptFile& watermark, batchObserver& observer);

}  // namespace pelmora
