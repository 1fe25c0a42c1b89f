#pragma once

#include "batchObserver.hpp"
#include "watermarkPlacement.hpp"

#include <filesystem>

namespace pelmora {

// One whole batch: open the watermark, make the PNG copies, watermark every PNG picture of `dir`
// into `outputdir` with the watermark placed as `placement` says. Throws pelmoraError on the first failure that ends
// it.
void runBatch(const std::filesystem::path& dir, const std::filesystem::path& watermarkdir,
              const std::filesystem::path& outputdir, const watermarkPlacement& placement, batchObserver& observer);

}  // namespace pelmora
