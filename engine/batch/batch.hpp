#pragma once

#include "batchObserver.hpp"
#include "outputSettings.hpp"
#include "watermarkPlacement.hpp"

#include <filesystem>

namespace pelmora {

// One whole batch: open the watermark, make the PNG copies, watermark every PNG picture of `dir`
// into `outputdir`, the watermark placed as `placement` says and the files written as `output`
// says. Throws pelmoraError on the first failure that ends it.
void runBatch(const std::filesystem::path& dir, const std::filesystem::path& watermarkdir,
              const std::filesystem::path& outputdir, const watermarkPlacement& placement, const outputSettings& output,
              batchObserver& observer);

}  // namespace pelmora
