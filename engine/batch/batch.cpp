#include "batch/batch.hpp"

#include "batch/conversionPass.hpp"
#include "batch/watermarkPass.hpp"
#include "pelmoraError.hpp"
#include "pixels/watermarkImage.hpp"

namespace pelmora {

namespace fs = std::filesystem;

void runBatch(const fs::path& dir, const fs::path& watermarkdir, const fs::path& outputdir,
              const watermarkPlacement& placement, const outputSettings& output, batchObserver& observer) {
    checkOutputSettings(output);
    const watermarkImage mark = watermarkImage::open(watermarkdir);
    // An empty output text would name the file-system root; refuse it before anything is written.
    if (outputdir.empty()) throw pelmoraError("no output directory given");
    const madeCopies copies = runConversionPass(dir, observer);
    if (observer.stopRequested()) return;
    runWatermarkPass(dir, outputdir, mark, placement, copies, observer);
}

}  // namespace pelmora
