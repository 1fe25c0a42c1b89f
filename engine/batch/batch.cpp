// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/batch.hpp"

#include "batch/batchJob.hpp"
#include "batch/batchPlan.hpp"
#include "batch/conversionPass.hpp"
#include "batch/filledTextMarks.hpp"
#include "batch/preparedMark.hpp"
#include "batch/entryNames.hpp"
#include "batch/listedFiles.hpp"
#include "batch/watermarkPass.hpp"
#include "pelmoraError.hpp"
#include "pixels/textWatermark.hpp"
#include "pixels/watermarkImage.hpp"
#include "png/staleTemporaryFiles.hpp"

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Named temporary files a batch killed outright left in the folders this one writes into.
void removeWhatKilledBatchesLeft(const batchJob& job) {
    for (const fs::path& folder : job.walk.folders) {
        // Both trees are swept because copies are written beside their sources in the base and
        // results into the output folder. An empty `folder` stands for the root of each tree;
        // "a/b" is looked up under both.
        removeStaleTemporaryFiles(folder.empty() ? job.dir : entryPath(job.dir, folder));
        removeStaleTemporaryFiles(folder.empty() ? job.outputdir : targetPath(job.outputdir, folder));
    }
}

}  // namespace

void runBatch(const batchRequest& request, batchObserver& observer) {
    checkOutputSettings(request.output);
    checkPlacement(request.placement);
    for (const markRequest& more : request.moreMarks) checkPlacement(more.placement);
    watermarkImage mark = openedWatermark({request.watermarkdir, request.placement});
    std::vector<preparedMark> moreMarks;
    // A text mark has no file to guard, so the set then starts empty; the later image marks are
    // added to it in the loop below.
    keptFile watermarkFiles = request.placement.isText() ? keptFile() : keptFile(request.watermarkdir);
    for (const markRequest& more : request.moreMarks) {
        moreMarks.push_back(preparedMark::of(more));
        if (!more.placement.isText()) watermarkFiles.alsoKeep(more.watermarkdir);
    }
    // An empty output text would name the file-system root; refuse it before anything is written.
    if (request.outputdir.empty()) throw pelmoraError("no output directory given");
    if (request.scope.listedFiles && request.dir.empty()) throw pelmoraError("no base directory given");
    // Made before the job, which holds only a reference to it, so that it outlives the job.
    workerPool pool(poolThreads(request.output.threads));
    batchJob job{
        .dir = request.dir,
        .outputdir = request.outputdir,
        .walk = walkFolders(request.dir, request.outputdir, request.output.recursive && !request.scope.listedFiles),
        .watermark = std::move(mark),
        .placement = request.placement,
        // Neither pass ever writes over the watermark, whatever name leads to it.
        .watermarkFile = std::move(watermarkFiles),
        .output = request.output,
        .observer = observer,
        .pool = pool,
        .scope = {.shard = request.scope.shard,
                  .listedFiles = std::nullopt,
                  .skipDone = request.scope.skipDone,
                  .watch = false,
                  .ownFiles = request.scope.ownFiles},
        .filledText = filledTextMarksFor(request.placement),
        .moreMarks = std::move(moreMarks)};
    // Declared out here because `job.done` points into it: inside the `if` it would be gone before
    // the passes use it.
    std::optional<doneManifest> done;
    if (request.scope.skipDone) {
        checkOutputFolder(request.outputdir);
        done.emplace(request.outputdir, request.scope.shard,
                     settingsKey(request.placement, request.output, request.watermarkdir, request.moreMarks));
        job.done = &*done;
    }
    job.walk.shard = request.scope.shard;
    // The job was built with no list, since accepting one takes the job itself; until here its
    // scope reads as if no files were listed.
    if (request.scope.listedFiles) job.scope.listedFiles = acceptedListedFiles(job, *request.scope.listedFiles);
    // Needs the finished walk for its folders, and comes before either pass begins temporary files
    // of its own.
    removeWhatKilledBatchesLeft(job);
    if (!request.output.makesCopies()) {
        runDirectPass(job);
        return;
    }
    // `copies` ties each copy to its source and the state that source was in, so the second pass
    // can read pixels from the source while it is unchanged.
    const copiesMade copies = runConversionPass(job);
    // The conversion pass can return early with only some copies made, so a stop is asked about
    // here, before any result is begun.
    if (observer.stopRequested()) return;
    runWatermarkPass(job, copies);
}

}  // namespace pelmora
