#pragma once

#include "batchObserver.hpp"
#include "batch/conversionPass.hpp"
#include "batch/keptFile.hpp"
#include "pixels/watermarkImage.hpp"
#include "watermarkPlacement.hpp"

#include <filesystem>

namespace pelmora {

// Watermarks every PNG-named picture of `dir` and writes it under the same name into
// `outputdir`, the watermark placed as `placement` says. A picture whose target is `watermarkFile`
// gets a skip line instead. The first failure ends the pass with pelmoraError; pictures already
// written stay. The pixels of `copies` just made are decoded again from their sources, which is
// quicker than reading the copies back and gives the same pixels.
void runWatermarkPass(const std::filesystem::path& dir, const std::filesystem::path& outputdir,
                      const watermarkImage& watermark, const watermarkPlacement& placement,
                      const keptFile& watermarkFile, const madeCopies& copies,
                      batchObserver& observer);

}  // namespace pelmora
