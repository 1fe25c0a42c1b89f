#include "batch/watermarkPass.hpp"

#include "batch/batchPlan.hpp"
#include "batch/copyMark.hpp"
#include "batch/entryNames.hpp"
#include "batch/resultMark.hpp"
#include "batch/resultTargets.hpp"
#include "batch/skipLine.hpp"
#include "batch/sourcePixels.hpp"
#include "pelmoraError.hpp"
#include "pixels/compositing.hpp"
#include "saving/saveResult.hpp"

#include <algorithm>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// A result beside its source under another name, in a format other than PNG, is marked as its
// source's; PNG results carry the copy's mark, and a source replaced by its own result needs none.
std::string resultMarkIn(const batchStep& step) {
    if (step.format == savedFormat::png || step.target.filename() == step.entry.filename()) return "";
    return resultMarkDescription(step.entry);
}

// Read the picture, apply the watermark, save the result; reported done once it has its name. A
// refused step is still read first: a source that cannot be read fails before its refusal counts.
entryOutcome makeResult(const batchJob& job, const batchStep& step, const writeContext& beside) {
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
                                 .xmpDescription = resultMarkIn(step),
                                 .context = beside}),
            .done = [&observer = job.observer, name = step.entry] { observer.pictureDone(name); }};
}

stepWork resultWork(const batchJob& job, const batchStep& step) {
    return {.make = [&job, step](const writeContext& beside) { return makeResult(job, step, beside); },
            .started = [&observer = job.observer, name = step.entry] { observer.pictureStarted(name); }};
}

// Only what copies would skip is skipped: an entry that is not a picture. A result that cannot
// be written (a full disk) ends the batch, as it does with copies.
bool skipWhatIsNoPicture(batchObserver& observer, const fs::path& name, const std::exception& error) {
    const auto* failure = dynamic_cast<const pelmoraError*>(&error);
    if (failure == nullptr || failure->step() != failedStep::reading) return false;
    skipEntry(observer, name, error.what());
    return true;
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
    const auto pngSteps = std::size_t(std::count_if(
        plan.begin(), plan.end(), [](const batchStep& step) { return step.format == savedFormat::png; }));
    runnerBounds bounds = job.boundsFor(pngSteps == plan.size());
    // Where few of the pictures are PNG (each picture in its own format), those few need not
    // leave the pool's strips to lanes that never write PNG.
    bounds.pngSharers = std::max<std::size_t>(1, pngSteps);
    stepRunner runner(job.observer, job.pool, bounds);
    for (const batchStep& step : plan) {
        stepWork work = resultWork(job, step);
        work.memory = memoryWhileMade(step);
        if (absorbsUnreadable && !isPngName(step.entry))
            work.absorb = [&observer = job.observer, name = step.entry](const std::exception& error) {
                return skipWhatIsNoPicture(observer, name, error);
            };
        if (!runner.add(std::move(work))) return;
    }
    runner.finishAll();
}

}  // namespace

void runWatermarkPass(const batchJob& job, const copiesMade& copies) {
    runPlan(job, planResults(job, job.walk.allEntries(job.dir, job.observer), copies), false);
}

void runDirectPass(const batchJob& job) {
    std::vector<fs::path> names;
    try {
        names = job.walk.allEntries(job.dir, job.observer);
    } catch (const pelmoraError&) {
        writeSkipLine();  // as the conversion pass would, before the listing ends the batch
        throw;
    }
    runPlan(job, planDirectResults(job, names), true);
}

}  // namespace pelmora
