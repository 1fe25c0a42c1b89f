// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/heldTargets.hpp"

#include "batch/batchJob.hpp"
#include "batch/batchPlan.hpp"
#include "batch/entryNames.hpp"
#include "batch/filledTextMarks.hpp"
#include "batch/listedFiles.hpp"
#include "batch/skipLine.hpp"
#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"

#include <algorithm>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// The copies the conversion pass would make: one for every entry that it would copy and that
// opens as a picture.
copiesMade expectedCopies(const batchJob& job, const std::vector<fs::path>& entries) {
    copiesMade copies;
    for (const batchStep& step : planCopies(job, entries)) {
        if (step.refusal) continue;
        // Opened only to see whether it throws: a source that cannot be read gets no copy, so none
        // may be expected from it.
        try {
            (void)openPicture(step.source);
        } catch (const pelmoraError&) {
            continue;
        }
        copies.record(step.target, step.entry, std::nullopt);
    }
    return copies;
}

// A copy from an earlier run may already be listed: a.jpg and a.jpg.png in the folder plus an
// expected a.jpg.png must give two entries, not three. unique drops only neighbours, so the sort
// has to come first.
std::vector<fs::path> withCopies(std::vector<fs::path> entries, const copiesMade& copies) {
    const std::vector<fs::path> made = copies.names();
    entries.insert(entries.end(), made.begin(), made.end());
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

// Where the output makes copies, results are planned from the sources and the copies together,
// although the expected copies need not exist yet.
batchPlan plannedResults(const batchJob& job) {
    const std::vector<fs::path> entries = sourcesOf(job);
    if (!job.output.makesCopies()) return planDirectResults(job, entries);
    const copiesMade copies = expectedCopies(job, entries);
    return planResults(job, withCopies(entries, copies), copies);
}

}  // namespace

std::size_t heldTargetCount(const batchRequest& request) {
    if (request.outputdir.empty() || request.dir.empty()) return 0;
    lookAheadObserver observer;
    // Skipping looks at every name taken; the plan made so is never run.
    outputSettings output = request.output;
    // Under replace, settledAmongExisting returns before it looks at the folder and leaves held
    // false, so nothing would be counted. Only this local copy of the settings is changed.
    output.onConflict = conflictChoice::skip;
    workerPool pool(1);
    try {
        checkOutputFolder(request.outputdir);
        // A list of files switches the recursive walk off, leaving the base as the one folder. The
        // job gets emptyMark instead of a real watermark, and a text placement has no file to
        // keep, so its keptFile stays empty and matches no target.
        batchJob job{.dir = request.dir,
                     .outputdir = request.outputdir,
                     .walk = walkFolders(request.dir, request.outputdir, output.recursive && !request.scope.listedFiles),
                     .watermark = emptyMark(),
                     .placement = request.placement,
                     .watermarkFile = request.placement.isText() ? keptFile() : keptFile(request.watermarkdir),
                     .output = output,
                     .observer = observer,
                     .pool = pool,
                     .scope = {.shard = request.scope.shard,
                               .listedFiles = std::nullopt,
                               .skipDone = false,
                               .watch = false}};
        job.walk.shard = request.scope.shard;
        // acceptedListedFiles needs the job, so the job is built with no list and given it here,
        // before plannedResults uses it.
        if (request.scope.listedFiles) job.scope.listedFiles = acceptedListedFiles(job, *request.scope.listedFiles);
        const batchPlan plan = plannedResults(job);
        return std::size_t(std::count_if(plan.begin(), plan.end(), [](const batchStep& step) { return step.nameHeld; }));
    } catch (const pelmoraError&) {
        // Only pelmoraError becomes a count of zero; other exceptions reach the caller.
        return 0;
    }
}

}  // namespace pelmora
