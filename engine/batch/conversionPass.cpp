#include "batch/conversionPass.hpp"

#include "batch/batchPlan.hpp"
#include "batch/copyMark.hpp"
#include "batch/entryNames.hpp"
#include "batch/skipLine.hpp"
#include "batch/sourcePixels.hpp"
#include "pelmoraError.hpp"
#include "saving/saveResult.hpp"

#include <optional>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Read the source, write its copy; recorded once the copy has its name.
entryOutcome makeCopy(const batchJob& job, const batchStep& step, copiesMade& copies,
                      const writeContext& beside) {
    if (step.refusal) return refusalOf(job, step);
    const fs::path target = targetPath(job.dir, step.target);
    const std::optional<fileState> sourceRead = fileState::of(step.source);
    const sourcePixels pixels = uprightPixels(step.source);
    checkCopyMayBeWritten(target, step.entry);
    return {.file = beginResult(pixels.image, target, step.source,
                                {.metadata = job.output.metadata, .texts = {copyMarkText(step.entry)}, .context = beside}),
            .done = [&observer = job.observer, &copies, name = step.entry, copyName = step.target, sourceRead] {
                observer.copyMade(name, copyName);
                copies.record(copyName, name, sourceRead);
            }};
}

stepWork copyWork(const batchJob& job, const batchStep& step, copiesMade& copies) {
    return {.make = [&job, step, &copies](const writeContext& beside) {
                return makeCopy(job, step, copies, beside);
            },
            .started = [&observer = job.observer, name = step.entry] { observer.copyStarted(name); },
            .absorb = [&observer = job.observer, name = step.entry, copy = step.target](const std::exception& error) {
                const auto* failure = dynamic_cast<const pelmoraError*>(&error);
                if (failure != nullptr && failure->step() == failedStep::writing) observer.copyNotWritten(copy, error.what());
                skipEntry(observer, name, error.what());
                return true;
            }};
}

// Every folder's entries; the base that cannot be listed gives its skip line and ends the pass.
// Its reason is told once, as the failure the watermark pass then ends the batch with.
std::optional<std::vector<fs::path>> entriesToConvert(const batchJob& job) {
    try {
        return job.walk.allEntries(job.dir, job.observer);
    } catch (const pelmoraError&) {
        writeSkipLine();
        return std::nullopt;
    }
}

}  // namespace

copiesMade runConversionPass(const batchJob& job) {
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
