// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/watermarkPass.hpp"

#include "batch/batchPlan.hpp"
#include "batch/copyMark.hpp"
#include "batch/earlierResults.hpp"
#include "batch/entryNames.hpp"
#include "batch/framedResult.hpp"
#include "batch/listedFiles.hpp"
#include "batch/remadeThumbnail.hpp"
#include "batch/resultMark.hpp"
#include "batch/resultTargets.hpp"
#include "batch/skipLine.hpp"
#include "batch/sourcePixels.hpp"
#include "batch/stepReport.hpp"
#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "pixels/compositing.hpp"
#include "pixels/pictureShrink.hpp"
#include "saving/saveResult.hpp"

#include <algorithm>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// The pixels the mark is placed on: shrunk first where the output asks, so the mark is sized
// against what the viewer gets.
VImage resultPixels(const batchJob& job, const batchStep& step, const VImage& picture) {
    const std::optional<sizeLimit> limit = step.rendition ? step.rendition : job.output.maxSize;
    if (!limit) return picture;
    try {
        return shrunkToFit(picture, {.limit = *limit, .sharpen = job.output.sharpen});
    } catch (const vips::VError& error) {
        clearImageLibraryError();
        if (isOutOfMemory(error.what())) throw cannotRead(step.source, "not enough memory to shrink it");
        throw cannotRead(step.source, "damaged picture (" + oneLine(error.what()) + ")");
    }
}

// The picture with the job's watermark, or with its own text; the notes on its text besides.
filledTextMarks::marked markedPicture(const batchJob& job, const VImage& picture, const batchStep& step) {
    const pictureFacts facts{
        .file = step.source, .position = step.position, .width = picture.width(), .height = picture.height()};
    filledTextMarks::marked marked = job.filledText ? job.filledText->apply(picture, facts)
                                                    : filledTextMarks::marked{applyWatermark(picture, job.watermark, job.placement), {}};
    for (const preparedMark& more : job.moreMarks) {
        filledTextMarks::marked next = more.apply(marked.image, facts);
        marked.image = std::move(next.image);
        marked.notes.insert(marked.notes.end(), next.notes.begin(), next.notes.end());
    }
    return marked;
}

// The source's pixels: read from `file` for this result alone, or the decode its renditions share.
sourcePixels pixelsOf(const batchStep& step, const fs::path& file) {
    if (!step.decode) return uprightPixels(file, step.frames > 1 ? framesRead::all : framesRead::first);
    struct released {
        sharedDecode& decode;
        ~released() { decode.release(); }
    } const done{*step.decode};
    return step.decode->take();
}

// The marked pixels to save, each frame of an animation marked alone, with their EXIF thumbnail
// made again where metadata is kept.
filledTextMarks::marked resultImage(const batchJob& job, const batchStep& step, const VImage& picture) {
    filledTextMarks::marked marked;
    bool firstFrame = true;
    marked.image = eachFrameMarked(picture, [&](const VImage& frame) {
        filledTextMarks::marked one = markedPicture(job, resultPixels(job, step, frame), step);
        // Every frame has the same fields: told once.
        if (firstFrame) marked.notes = std::move(one.notes);
        firstFrame = false;
        return one.image;
    });
    if (job.output.metadata != metadataKeeping::off) {
        marked.image = withRemadeThumbnail(marked.image, firstFrameOf(picture), step.source,
                                           [&](const VImage& small) { return markedPicture(job, small, step).image; });
    }
    return marked;
}

// A result an earlier batch made of the same bytes with the same settings, unchanged since.
entryOutcome upToDateResult(const batchJob& job, const batchStep& step) {
    return {.done = [&observer = job.observer, report = entryReport{.source = step.entry,
                                                                    .what = entryReport::kind::result,
                                                                    .target = step.target,
                                                                    .end = entryReport::outcome::upToDate}] {
        observer.entryEnded(report);
    }};
}

// A result written beside its source under another name, in a format other than PNG, is marked
// as its source's, so that the next batch there does not take it for a picture; PNG results carry
// the copy's mark, and a source replaced by its own result needs none.
std::string resultMarkIn(const batchJob& job, const batchStep& step) {
    if (step.format == savedFormat::png) return "";
    // Where the user's files are told from ours, ours say so.
    if (job.output.onConflict != conflictChoice::replace) return resultMarkDescription(step.entry);
    if (step.target.filename() == step.entry.filename()) return "";
    if (!writesIntoItsBase(job)) return "";
    return resultMarkDescription(step.entry);
}

// Where a result's pixels are read from, and the key its source's bytes are known by (empty
// without a manifest of what is done).
struct pixelSource {
    fs::path file;
    std::string key;
};

// Read the picture, apply the watermark, save the result; reported done once it has its name. A
// refused step is still read first: a source that cannot be read fails before its refusal counts.
entryOutcome makeResultFrom(const batchJob& job, const batchStep& step, const pixelSource& from,
                            const writeContext& beside, const stepClock& clock) {
    const sourcePixels pixels = pixelsOf(step, from.file);
    if (step.refusal) return refusalOf(job, step);
    const fs::path target = preparedTarget(job.outputdir, step.target);
    std::vector<pngText> texts =
        step.format == savedFormat::png ? keptCopyMark(from.file, step.copiedFrom) : std::vector<pngText>{};
    if (job.output.onConflict != conflictChoice::replace && step.format == savedFormat::png)
        texts.push_back(resultMarkText(step.entry));
    filledTextMarks::marked marked = resultImage(job, step, pixels.image);
    return {.file = beginResult(marked.image, target, from.file,
                                {.format = step.format,
                                 .quality = job.output.quality,
                                 .metadata = job.output.metadata,
                                 .texts = std::move(texts),
                                 .xmpDescription = resultMarkIn(job, step),
                                 .context = beside}),
            .done = [&observer = job.observer, name = step.entry, relative = step.target, target, clock,
                     done = job.done, key = from.key, notes = std::move(marked.notes)] {
                for (const std::string& note : notes) observer.entryNoted(name, note);
                observer.pictureDone(name);
                observer.entryEnded(madeReport(name, entryReport::kind::result, relative, target, clock));
                if (done != nullptr) done->record(resultTarget(relative), target, name, key);
            }};
}

bool sourceIsAsCopied(const batchStep& step) {
    return step.sourceAsCopied && fileState::of(step.source) == *step.sourceAsCopied;
}

// A copy made in this batch is watermarked from its source's pixels, quicker to decode and the
// same, unless the source was removed, replaced or written to since the copy was made (or while it
// was read here): then from the copy itself, so that the result always matches the copy.
entryOutcome makeResult(const batchJob& job, const batchStep& step, const writeContext& beside,
                        const stepClock& clock) {
    clock.start();
    // A refused step is never done: another source takes its name.
    const std::string key = job.done && !step.refusal ? bytesKey(step.source) : std::string();
    if (!key.empty() &&
        job.done->isDone(resultTarget(step.target), targetPath(job.outputdir, step.target), step.entry, key))
        return upToDateResult(job, step);
    if (step.copyFile.empty()) return makeResultFrom(job, step, {step.source, key}, beside, clock);
    if (sourceIsAsCopied(step)) {
        try {
            entryOutcome made = makeResultFrom(job, step, {step.source, key}, beside, clock);
            if (sourceIsAsCopied(step)) return made;
        } catch (const pelmoraError&) {
            if (sourceIsAsCopied(step)) throw;  // the source's own failure, not its change
        }
    }
    return makeResultFrom(job, step, {step.copyFile, key}, beside, clock);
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
    const bool mayAbsorb = (absorbsUnreadable && !isPngName(step.entry)) || job.output.keepGoing;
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

// The pictures a batch that keeps going passed over: it fails at its end, naming them.
void failForThosePassedOver(const std::vector<fs::path>& passedOver, const std::string& firstReason) {
    if (passedOver.empty()) return;
    std::string names;
    for (const fs::path& name : passedOver) names += (names.empty() ? "" : ", ") + displayPath(name);
    throw pelmoraError(std::to_string(passedOver.size()) + (passedOver.size() == 1 ? " picture" : " pictures") +
                       " could not be read and " + (passedOver.size() == 1 ? "was" : "were") + " passed over: " +
                       names + " (" + firstReason + ")");
}

void runPlan(const batchJob& job, const batchPlan& plan, bool absorbsUnreadable) {
    job.observer.watermarkStarted(plan.size());
    const auto pngSteps = std::size_t(
        std::count_if(plan.begin(), plan.end(), [](const batchStep& step) { return step.format == savedFormat::png; }));
    runnerBounds bounds = job.boundsFor(pngSteps == plan.size());
    // Where few of the pictures are PNG (each picture in its own format), those few need not
    // leave the pool's strips to lanes that never write PNG.
    bounds.pngSharers = std::max<std::size_t>(1, pngSteps);
    std::vector<fs::path> passedOver;
    std::string firstReason;
    stepRunner runner(job.observer, job.pool, bounds);
    std::size_t position = 0;
    for (batchStep step : plan) {
        step.position = ++position;
        stepWork work = resultWork(job, step, absorbsUnreadable);
        work.memory = memoryWhileMade(step);
        // A PNG-named picture passed over only because the batch keeps going is named at its end.
        if (job.output.keepGoing && (!absorbsUnreadable || isPngName(step.entry)))
            work.absorb = [&, absorb = work.absorb, name = step.entry](const std::exception& error) {
                if (!absorb(error)) return false;
                if (passedOver.empty()) firstReason = error.what();
                passedOver.push_back(name);
                return true;
            };
        if (!runner.add(std::move(work))) return;
    }
    if (runner.finishAll()) failForThosePassedOver(passedOver, firstReason);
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
