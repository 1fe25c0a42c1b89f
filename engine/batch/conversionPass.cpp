// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/conversionPass.hpp"

#include "batch/batchPlan.hpp"
#include "batch/copyMark.hpp"
#include "batch/entryNames.hpp"
#include "batch/listedFiles.hpp"
#include "batch/skipLine.hpp"
#include "batch/sourcePixels.hpp"
#include "batch/stepReport.hpp"
#include "pelmoraError.hpp"
#include "saving/saveResult.hpp"

#include <optional>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// A copy an earlier batch made of the same bytes, unchanged since: the results read its source.
entryOutcome upToDateCopy(const batchJob& job, const batchStep& step, copiesMade& copies) {
    return {.done = [&observer = job.observer, &copies, name = step.entry, copyName = step.target,
                     sourceNow = fileState::of(step.source)] {
        copies.record(copyName, name, sourceNow);
        observer.entryEnded({.source = name,
                             .what = entryReport::kind::copy,
                             .target = copyName,
                             .end = entryReport::outcome::upToDate});
    }};
}

// Read the source, write its copy; recorded once the copy has its name.
entryOutcome makeCopy(const batchJob& job, const batchStep& step, copiesMade& copies, const writeContext& beside,
                      const stepClock& clock) {
    if (step.refusal) return refusalOf(job, step);
    const fs::path target = targetPath(job.dir, step.target);
    clock.start();
    const std::string key = job.done ? bytesKey(step.source) : std::string();
    if (job.done && job.done->isDone(copyTarget(step.target), target, step.entry, key))
        return upToDateCopy(job, step, copies);
    const std::optional<fileState> sourceRead = fileState::of(step.source);
    const sourcePixels pixels = uprightPixels(step.source);
    checkCopyMayBeWritten(target, step.entry);
    return {
        .file = beginResult(pixels.image, target, step.source,
                            {.metadata = job.output.metadata, .texts = {copyMarkText(step.entry)}, .context = beside}),
        .done = [&observer = job.observer, &copies, name = step.entry, copyName = step.target, target, clock,
                 done = job.done, key, sourceRead] {
            observer.copyMade(name, copyName);
            copies.record(copyName, name, sourceRead);
            observer.entryEnded(madeReport(name, entryReport::kind::copy, copyName, target, clock));
            if (done != nullptr) done->record(copyTarget(copyName), target, name, key);
        }};
}

stepWork copyWork(const batchJob& job, const batchStep& step, copiesMade& copies) {
    return {.make = [&job, step, &copies, clock = stepClock()](
                        const writeContext& beside) { return makeCopy(job, step, copies, beside, clock); },
            .started = [&observer = job.observer, name = step.entry] { observer.copyStarted(name); },
            .absorb =
                [&observer = job.observer, name = step.entry, copyName = step.target](const std::exception& error) {
                    const auto* failure = dynamic_cast<const pelmoraError*>(&error);
                    if (failure != nullptr && failure->step() == failedStep::writing)
                        observer.copyNotWritten(copyName, error.what());
                    skipEntry(observer, failedReport(name, entryReport::kind::copy, copyName, error, false));
                    return true;
                }};
}

// Every folder's entries; the base that cannot be listed gives its skip line and ends the pass.
// Its reason is told once, as the failure the watermark pass then ends the batch with.
std::optional<std::vector<fs::path>> entriesToConvert(const batchJob& job) {
    try {
        return sourcesOf(job);
    } catch (const pelmoraError&) {
        writeSkipLine();
        return std::nullopt;
    }
}

}  // namespace

copiesMade runConversionPass(const batchJob& job) {
    // Declared before the runner, which is destroyed first: its callbacks refer to this map.
    copiesMade copies;
    const auto listed = entriesToConvert(job);
    if (!listed) return copies;
    const batchPlan plan = planCopies(job, *listed);
    job.observer.conversionStarted(plan.size());
    // All named before the watermark pass lists the folders: it watermarks the copies.
    stepRunner runner(job.observer, job.pool, job.boundsFor(true));
    for (const batchStep& step : plan)
        if (!runner.add(copyWork(job, step, copies))) return copies;
    runner.finishAll();
    return copies;
}

}  // namespace pelmora
