#include "batch/batch.hpp"

#include "batch/batchJob.hpp"
#include "batch/conversionPass.hpp"
#include "batch/watermarkPass.hpp"
#include "pelmoraError.hpp"
#include "pixels/textWatermark.hpp"
#include "pixels/watermarkImage.hpp"

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// The watermark picture, or the text drawn as one.
watermarkImage openedWatermark(const batchRequest& request) {
    if (request.placement.isText()) return renderTextWatermark(request.placement);
    if (request.watermarkdir.empty()) throw pelmoraError("no watermark given");
    return watermarkImage::open(request.watermarkdir, maskRuleFor(request.placement.blend));
}

}  // namespace

void runBatch(const batchRequest& request, batchObserver& observer) {
    checkOutputSettings(request.output);
    checkPlacement(request.placement);
    watermarkImage mark = openedWatermark(request);
    // An empty output text would name the file-system root; refuse it before anything is written.
    if (request.outputdir.empty()) throw pelmoraError("no output directory given");
    workerPool pool(poolThreads(request.output.threads));
    const batchJob job{.dir = request.dir,
                       .outputdir = request.outputdir,
                       .walk = walkFolders(request.dir, request.outputdir, request.output.recursive),
                       .watermark = std::move(mark),
                       .placement = request.placement,
                       // Neither pass ever writes over the watermark, whatever name leads to it.
                       .watermarkFile = request.placement.isText() ? keptFile() : keptFile(request.watermarkdir),
                       .output = request.output,
                       .observer = observer,
                       .pool = pool};
    if (!request.output.makesCopies()) {
        runDirectPass(job);
        return;
    }
    const copiesMade copies = runConversionPass(job);
    if (observer.stopRequested()) return;
    runWatermarkPass(job, copies);
}

}  // namespace pelmora
