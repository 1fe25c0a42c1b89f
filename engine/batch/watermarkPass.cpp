#include "batch/watermarkPass.hpp"

#include "batch/batchPlan.hpp"
#include "batch/copyMark.hpp"
#include "batch/entryNames.hpp"
#include "batch/listedFiles.hpp"
#include "batch/resultTargets.hpp"
#include "batch/skipLine.hpp"
#include "batch/sourcePixels.hpp"
#include "batch/stepReport.hpp"
#include "pelmoraError.hpp"
#include "pixels/compositing.hpp"
#include "saving/saveResult.hpp"

#include <algorithm>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// A result an earlier batch made of the same bytes with the same settings, unchanged since.
entryOutcome upToDateResult(const batchJob& job, const batchStep& step) {
    return {.done = [&observer = job.observer, report = entryReport{.source = step.entry,
                                                                    .what = entryReport::kind::result,
                                                                    .target = step.target,
                                                                    .end = entryReport::outcome::upToDate}] {
        observer.entryEnded(report);
    }};
}

// Read the picture, apply the watermark, save the result; reported done once it has its name. A
// refused step is still read first: a source that cannot be read fails before its refusal counts.
entryOutcome makeResult(const batchJob& job, const batchStep& step, const writeContext& beside,
                        const stepClock& clock) {
    clock.start();
    // A refused step is never done: another source takes its name.
    const std::string key = job.done && !step.refusal ? bytesKey(step.source) : std::string();
    if (!key.empty() &&
        job.done->isDone(resultTarget(step.target), targetPath(job.outputdir, step.target), step.entry, key))
        return upToDateResult(job, step);
    const sourcePixels pixels = uprightPixels(step.source);
    if (step.refusal) return refusalOf(job, step);
    const fs::path target = preparedTarget(job.outputdir, step.target);
    std::vector<pngText> texts =
        step.format == savedFormat::png ? keptCopyMark(step.source, step.copiedFrom) : std::vector<pngText>{};
    return {.file = beginResult(applyWatermark(pixels.image, job.watermark, job.placement), target, step.source,
                                {.format = step.format,
                                 .quality = job.output.quality,
                                 .metadata = job.output.metadata,
                                 .texts = std::move(texts),
                                 .context = beside}),
            .done = [&observer = job.observer, name = step.entry, relative = step.target, target, clock,
                     done = job.done, key] {
                observer.pictureDone(name);
                observer.entryEnded(madeReport(name, entryReport::kind::result, relative, target, clock));
                if (done != nullptr) done->record(resultTarget(relative), target, name, key);
            }};
}

// Only what copies would skip is skipped: an entry that is not a picture. A result that cannot
// be written (a full disk) ends the batch, as it does with copies.
bool skipWhatIsNoPicture(batchObserver& observer, const batchStep& step, const std::exception& error) {
    const auto* failure = dynamic_cast<const pelmoraError*>(&error);
    if (failure == nullptr || failure->step() != failedStep::reading) return false;
    skipEntry(observer, failedReport(step.entry, entryReport::kind::result, step.target, error, false));
    return true;
}

// `absorbsUnreadable`: an entry that is not PNG-named and not a picture is skipped; any other
// failure ends the batch, told as the step's failure first.
stepWork resultWork(const batchJob& job, const batchStep& step, bool absorbsUnreadable) {
    const bool mayAbsorb = absorbsUnreadable && !isPngName(step.entry);
    return {.make = [&job, step,
                     clock = stepClock()](const writeContext& beside) { return makeResult(job, step, beside, clock); },
            .started = [&observer = job.observer, name = step.entry] { observer.pictureStarted(name); },
            .absorb =
                [&observer = job.observer, step, mayAbsorb](const std::exception& error) {
                    if (mayAbsorb && skipWhatIsNoPicture(observer, step, error)) return true;
                    observer.entryEnded(failedReport(step.entry, entryReport::kind::result, step.target, error, true));
                    return false;
                }};
}

// libvips's encoders but TIFF's keep the whole picture while they write (progressive JPEG its
// coefficients, WebP and AVIF their frame): about 8 bytes a pixel, measured on photographs.
std::size_t memoryWhileMade(const batchStep& step) {
    constexpr std::size_t bytesPerPixel = 8;
    const bool streams = step.format == savedFormat::png || step.format == savedFormat::tiff;
    return streams ? 0 : bytesPerPixel * step.pixels;
}

void runPlan(const batchJob& job, const batchPlan& plan, bool absorbsUnreadable) {
    job.observer.watermarkStarted(plan.size());
    const auto pngSteps = std::size_t(
        std::count_if(plan.begin(), plan.end(), [](const batchStep& step) { return step.format == savedFormat::png; }));
    runnerBounds bounds = job.boundsFor(pngSteps == plan.size());
    // Where few of the pictures are PNG (each picture in its own format), those few need not
    // leave the pool's strips to lanes that never write PNG.
    bounds.pngSharers = std::max<std::size_t>(1, pngSteps);
    stepRunner runner(job.observer, job.pool, bounds);
    for (const batchStep& step : plan) {
        stepWork work = resultWork(job, step, absorbsUnreadable);
        work.memory = memoryWhileMade(step);
        if (!runner.add(std::move(work))) return;
    }
    runner.finishAll();
}

}  // namespace

void runWatermarkPass(const batchJob& job, const copiesMade& copies) {
    runPlan(job, planResults(job, sourcesOf(job, &copies), copies), false);
}

void runDirectPass(const batchJob& job) {
    std::vector<fs::path> names;
    try {
        names = sourcesOf(job);
    } catch (const pelmoraError&) {
        writeSkipLine();  // as the conversion pass would, before the listing ends the batch
        throw;
    }
    runPlan(job, planDirectResults(job, names), true);
}

}  // namespace pelmora
