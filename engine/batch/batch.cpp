#include "batch/batch.hpp"

#include "batch/batchJob.hpp"
#include "batch/conversionPass.hpp"
#include "batch/watermarkPass.hpp"
#include "pelmoraError.hpp"
#include "pixels/textWatermark.hpp"
#include "pixels/watermarkImage.hpp"

namespace pelmora {

namespace fs = std::filesystem;

void runBatch(const fs::path& dir, const fs::path& watermarkdir, const fs::path& outputdir,
              const watermarkPlacement& placement, const outputSettings& output, batchObserver& observer) {
    checkOutputSettings(output);
    checkPlacement(placement);
    if (!placement.isText() && watermarkdir.empty()) throw pelmoraError("no watermark given");
    watermarkImage mark = placement.isText() ? renderTextWatermark(placement) : watermarkImage::open(watermarkdir);
    // An empty output text would name the file-system root; refuse it before anything is written.
    if (outputdir.empty()) throw pelmoraError("no output directory given");
    workerPool pool(poolThreads(output.threads));
    const batchJob job{.dir = dir,
                       .outputdir = outputdir,
                       .walk = walkFolders(dir, outputdir, output.recursive),
                       .watermark = std::move(mark),
                       .placement = placement,
                       // Neither pass ever writes over the watermark, whatever name leads to it.
                       .watermarkFile = placement.isText() ? keptFile() : keptFile(watermarkdir),
                       .output = output,
                       .observer = observer,
                       .pool = pool};
    if (!output.makesCopies()) {
        runDirectPass(job);
        return;
    }
    const copiesMade copies = runConversionPass(job);
    if (observer.stopRequested()) return;
    runWatermarkPass(job, copies);
}

}  // namespace pelmora
