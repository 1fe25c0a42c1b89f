#include "pelmora.hpp"

#include "batch/batch.hpp"
#include "batch/filledTextMarks.hpp"
#include "batch/heldTargets.hpp"
#include "batch/preview.hpp"
#include "batch/watchedBatch.hpp"
#include "imageLibrary.hpp"
#include "temporaryFiles.hpp"

#include <iostream>

namespace pelmora {

namespace fs = std::filesystem;

directoryManager::directoryManager(fs::path dir, fs::path watermarkdir, fs::path outputdir,
                                   watermarkPlacement placement, outputSettings output)
    : dir(std::move(dir)),
      watermarkdir(std::move(watermarkdir)),
      outputdir(std::move(outputdir)),
      placement(std::move(placement)),
      output(std::move(output)) {}

void directoryManager::displayDirs() const { std::cout << dir.native() << '\n' << watermarkdir.native() << std::endl; }

namespace {

void runWith(const batchRequest& request, batchObserver* observer) {
    startImageLibrary();
    batchObserver silent;
    if (request.scope.watch)
        runWatchedBatch(request, observer ? *observer : silent);
    else
        runBatch(request, observer ? *observer : silent);
}

}  // namespace

void directoryManager::runScript(batchObserver* observer) const {
    runWith({dir, watermarkdir, outputdir, placement, output, scope}, observer);
}

std::size_t directoryManager::heldTargets() const {
    startImageLibrary();
    return heldTargetCount({dir, watermarkdir, outputdir, placement, output, scope});
}

void removeTemporaryFilesOnSignals() { installTemporaryFileRemoval(); }

void stopBatchesOnSignals() { installStopOnFirstSignal(); }

int stopSignalReceived() { return recordedStopSignal(); }

void imageManager::watermark(const fs::path& dir, const fs::path& watermarkdir, const fs::path& outputdir,
                             batchObserver* observer) {
    runWith({dir, watermarkdir, outputdir, {}, {}}, observer);
}

void imageManager::watermark(const fs::path& dir, const fs::path& watermarkdir, const fs::path& outputdir,
                             const outputSettings& output, batchObserver* observer) {
    runWith({dir, watermarkdir, outputdir, {}, output}, observer);
}

struct picturePreview::kept {
    vips::VImage shrunk;
    previewWatermark watermark;
    pictureFacts facts;  // what a text's fields are filled from
};

picturePreview::picturePreview(const fs::path& picture, int maxWidth, int maxHeight) {
    startImageLibrary();
    state = std::make_unique<kept>(kept{shrunkForPreview(picture, maxWidth, maxHeight), {}, previewFacts(picture)});
}

picturePreview::picturePreview(picturePreview&&) noexcept = default;
picturePreview& picturePreview::operator=(picturePreview&&) noexcept = default;
picturePreview::~picturePreview() = default;

int picturePreview::width() const { return state->shrunk.width(); }
int picturePreview::height() const { return state->shrunk.height(); }

previewPixels picturePreview::render(const fs::path& watermarkdir, const watermarkPlacement& placement) {
    if (!placement.isText())
        return renderPreview(state->shrunk, state->watermark.forPlacement(watermarkdir, placement), placement);
    const watermarkPlacement filled = filledPlacement(placement, state->facts);
    return renderPreview(state->shrunk, state->watermark.forPlacement(watermarkdir, filled), filled);
}

}  // namespace pelmora
