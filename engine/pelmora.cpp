// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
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

// Gives callers the engine's public face: batches run from three paths and settings, and previews
// of a single picture. Both batch classes pack their values into a batchRequest and go through
// runWith, which starts the image library and picks the watched or the plain run. A preview
// decodes its picture once at construction, then reuses that and the marks it has prepared at
// every render, so its renders change shared state even where the picture stays the same.
directoryManager::directoryManager(fs::path dir, fs::path watermarkdir, fs::path outputdir,
                                   watermarkPlacement placement, outputSettings output)
    : dir(std::move(dir)),
      watermarkdir(std::move(watermarkdir)),
      outputdir(std::move(outputdir)),
      placement(std::move(placement)),
      output(std::move(output)) {}

void directoryManager::displayDirs() const { std::cout << dir.native() << '\n' << watermarkdir.native() << std::endl; }

namespace {

// With no observer given, a plain batchObserver stands in, whose calls do nothing and which never
// asks to stop. It lives on this stack frame, so it outlasts the run it is passed to.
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
    runWith({dir, watermarkdir, outputdir, placement, output, scope, moreMarks}, observer);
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
    // The empty braces stand for the default placement and settings; the scope is left at its
    // defaults too, so this is never a watched run.
    runWith({dir, watermarkdir, outputdir, {}, {}}, observer);
}

void imageManager::watermark(const fs::path& dir, const fs::path& watermarkdir, const fs::path& outputdir,
                             const outputSettings& output, batchObserver* observer) {
    runWith({dir, watermarkdir, outputdir, {}, output}, observer);
}

// Built by position in the constructor, so the order of these fields must match the values given
// there.
struct picturePreview::kept {
    vips::VImage shrunk;
    pictureFacts facts;  // what a text's fields are filled from
    // For each mark, its file opened or its text drawn, kept while it is asked for again.
    std::vector<previewWatermark> watermarks;
    std::vector<std::shared_ptr<const filledTextMarks>> texts;
};

picturePreview::picturePreview(const fs::path& picture, int maxWidth, int maxHeight) {
    startImageLibrary();
    // The library is started before this line because both calls here work on the picture file.
    state = std::make_unique<kept>(kept{shrunkForPreview(picture, maxWidth, maxHeight), previewFacts(picture), {}, {}});
}

// The moves and the destructor are defaulted here, where kept is a complete type, as unique_ptr
// needs to delete it. A moved-from preview holds no state: it may be assigned to or destroyed, but
// not asked for its size or rendered.
picturePreview::picturePreview(picturePreview&&) noexcept = default;
picturePreview& picturePreview::operator=(picturePreview&&) noexcept = default;
picturePreview::~picturePreview() = default;

int picturePreview::width() const { return state->shrunk.width(); }
int picturePreview::height() const { return state->shrunk.height(); }

void picturePreview::setPosition(std::size_t position) { state->facts.position = position; }

previewPixels picturePreview::render(const fs::path& watermarkdir, const watermarkPlacement& placement) {
    return render(std::vector<markRequest>{{watermarkdir, placement}});
}

previewPixels picturePreview::render(const std::vector<markRequest>& marks) {
    // Slots go by a mark's place in the list, so what was prepared for mark 2 is reused only while
    // it stays second; a shorter list drops the slots past its end. Resizing before the loop also
    // keeps the slots from moving while addresses taken from them are in use.
    state->watermarks.resize(marks.size());
    state->texts.resize(marks.size());
    std::vector<placedMark> placed;
    // placed holds bare pointers, so the drawn texts are owned here until renderPreview returns.
    std::vector<std::shared_ptr<const watermarkImage>> drawings;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const watermarkPlacement& placement = marks[i].placement;
        if (!placement.isText()) {
            placed.push_back({&state->watermarks[i].forPlacement(marks[i].watermarkdir, placement), placement});
            continue;
        }
        std::shared_ptr<const filledTextMarks>& text = state->texts[i];
        // A text is prepared again only when its placement differs from the last one in this slot.
        if (!text || text->placement() != placement) text = std::make_shared<const filledTextMarks>(placement);
        filledTextMarks::chosen chosen = text->markFor(state->shrunk, state->facts);
        // A text that yields no image is left out, and the other marks keep their order.
        if (!chosen.image) continue;
        drawings.push_back(chosen.image);
        placed.push_back({chosen.image.get(), chosen.placement});
    }
    return renderPreview(state->shrunk, placed);
}

}  // namespace pelmora
