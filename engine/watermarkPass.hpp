#pragma once

#include "batchObserver.hpp"
#include "watermarkImage.hpp"

#include <filesystem>

namespace pelmora {

// Watermarks every PNG-named picture of `dir` and writes it under the same name into
// `outputdir`. The first failure ends the pass with pelmoraError; pictures already written stay.
void runWatermarkPass(const std::filesystem::path& dir, const std::filesystem::path& outputdir,
                      const watermarkImage& watermark, batchObserver& observer);

}  // namespace pelmora
