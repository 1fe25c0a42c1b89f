#include "batch/batch.hpp"

#include "batch/conversionPass.hpp"
#include "batch/folderWalk.hpp"
#include "batch/keptFile.hpp"
#include "batch/watermarkPass.hpp"
#include "pelmoraError.hpp"
#include "pixels/textWatermark.hpp"
#include "pixels/watermarkImage.hpp"
#include "png/workerPool.hpp"

namespace pelmora {

namespace fs = std::filesystem;

void runBatch(const fs::path& dir, const fs::path& watermarkdir, const fs::path& outputdir,
              const watermarkPlacement& placement, const outputSettings& output, batchObserver& observer) {
    checkOutputSettings(output);
    checkPlacement(placement);
    if (!placement.isText() && watermarkdir.empty()) throw pelmoraError("no watermark given");
    const watermarkImage mark =
        placement.isText() ? renderTextWatermark(placement) : watermarkImage::open(watermarkdir);
    // An empty output text would name the file-system root; refuse it before anything is written.
    if (outputdir.empty()) throw pelmoraError("no output directory given");
    // Neither pass ever writes over the watermark, whatever name leads to it.
    const keptFile watermarkFile = placement.isText() ? keptFile() : keptFile(watermarkdir);
    const folderWalk walk = walkFolders(dir, outputdir, output.recursive);
    // Threads made once for the batch: no picture pays for starting them.
    workerPool pool;
    const poolScope usePool(pool);
    if (!output.makesCopies()) {
        runDirectPass(dir, outputdir, walk, mark, placement, watermarkFile, output, observer);
        return;
    }
    const copiesMade copies = runConversionPass(dir, walk, output.metadata, watermarkFile, observer);
    if (observer.stopRequested()) return;
    runWatermarkPass(dir, outputdir, walk, mark, placement, watermarkFile, output, copies, observer);
}

}  // namespace pelmora
