#pragma once

#include "batch/copiesMade.hpp"
#include "batchObserver.hpp"

#include <filesystem>

namespace pelmora {

// The line written to standard output for every entry the conversion pass passes over.
inline constexpr const char* skipLine = "This is not an image, but a folder, ignore this.";

// Writes a PNG copy, beside it, of every entry of `dir` whose name is not a PNG name and that
// opens as a picture. Absorbs every failure: each gives one skip line and the pass goes on.
copiesMade runConversionPass(const std::filesystem::path& dir, batchObserver& observer);

}  // namespace pelmora
