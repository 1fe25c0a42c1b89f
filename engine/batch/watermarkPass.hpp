#pragma once

#include "batch/copiesMade.hpp"
#include "batch/folderWalk.hpp"
#include "batch/keptFile.hpp"
#include "batchObserver.hpp"
#include "outputSettings.hpp"
#include "pixels/watermarkImage.hpp"
#include "watermarkPlacement.hpp"

#include <filesystem>

namespace pelmora {

// Watermarks every PNG-named picture of every folder of `walk` (in `dir`) and writes it under the
// same name at the same place under `outputdir`, the watermark placed as `placement` says and the
// metadata kept as `output` says. A picture whose target is `watermarkFile` gets a skip line
// instead. The first failure ends the pass with pelmoraError; pictures already written stay. The
// `copies` just made are decoded again from their sources.
void runWatermarkPass(const std::filesystem::path& dir, const std::filesystem::path& outputdir, const folderWalk& walk,
                      const watermarkImage& watermark, const watermarkPlacement& placement,
                      const keptFile& watermarkFile, const outputSettings& output, const copiesMade& copies,
                      batchObserver& observer);

// The batch without copies: every picture of every folder of `walk`, whatever its format, is
// watermarked straight into `outputdir` under the name and in the format `output` gives it.
// Entries that cannot be read as pictures give the skip line and the pass goes on; any other
// failure, a result that cannot be written above all, ends it with pelmoraError, and so does any
// failure of a PNG-named entry, as in the pass above. Nothing is written over `watermarkFile`.
void runDirectPass(const std::filesystem::path& dir, const std::filesystem::path& outputdir, const folderWalk& walk,
                   const watermarkImage& watermark, const watermarkPlacement& placement, const keptFile& watermarkFile,
                   const outputSettings& output, batchObserver& observer);

}  // namespace pelmora
