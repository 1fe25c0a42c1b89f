// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/batchPlan.hpp"

#include "batch/earlierResults.hpp"
#include "batch/entryNames.hpp"
#include "batch/entryOwners.hpp"
#include "batch/existingTargets.hpp"
#include "batch/patternedNames.hpp"
#include "batch/resultMark.hpp"
#include "batch/resultTargets.hpp"
#include "batch/skipLine.hpp"
#include "batch/sourcePixels.hpp"
#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include <unistd.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> sourcePaths(const fs::path& dir, const std::vector<fs::path>& names) {
    std::vector<fs::path> paths;
    paths.reserve(names.size());
    for (const fs::path& name : names) paths.push_back(entryPath(dir, name));
    return paths;
}

// One entry's result as the plan first sees it.
struct wantedResult {
    fs::path entry;
    resultFile file;  // named after the source, as without a pattern
    std::optional<fs::path> copiedFrom;
    std::size_t position;  // in the plan, from 1
    std::size_t pixels = 0;
    std::optional<sizeLimit> rendition{};
    int frames = 1;  // kept in the result, each marked alone
};

// The name a result takes: the pattern's, in its rendition's folder.
settledResult namedResult(const batchJob& job, const wantedResult& wanted) {
    settledResult settled{wanted.file};
    if (!job.output.namePattern.empty()) {
        const fs::path source = entryPath(job.dir, wanted.copiedFrom.value_or(wanted.entry));
        const std::optional<sizeLimit> limit = wanted.rendition ? wanted.rendition : job.output.maxSize;
        patternedName named = namedByPattern(job, {wanted.entry, source, wanted.position, limit}, wanted.file);
        settled = {named.file.value_or(wanted.file), std::move(named.refusal)};
    }
    if (wanted.rendition) settled.file.name = fs::path(sizeLimitText(*wanted.rendition)) / settled.file.name;
    return settled;
}

// The result under the name it takes, placed among what the output folder holds.
batchStep resultStep(const batchJob& job, const wantedResult& wanted, resultTargets& targets) {
    const fs::path& name = wanted.entry;
    settledResult settled = namedResult(job, wanted);
    if (!settled.refusal && job.output.onConflict != conflictChoice::replace)
        settled.refusal = targets.want(name, settled.file);
    if (!settled.refusal)
        settled = settledAmongExisting({job.outputdir, name, wanted.copiedFrom}, settled.file, job.output.onConflict,
                                       [&](const fs::path& taken) { return targets.taken(taken); });
    std::optional<std::string> refusal = targets.claim(entryPath(job.dir, name), name, settled.file);
    if (!refusal || settled.refusal) refusal = settled.refusal;
    return {.entry = name,
            .source = entryPath(job.dir, name),
            .target = settled.file.name,
            .format = settled.file.format,
            .refusal = std::move(refusal),
            .pixels = wanted.pixels,
            .frames = wanted.frames,
            .rendition = wanted.rendition,
            .nameHeld = settled.held};
}

// The result of one entry, or one at each of the output's renditions, all made of one decode. An
// animation is read again for each size instead: all its frames held decoded would outgrow what
// one picture may take, which is judged a frame at a time.
std::vector<batchStep> resultSteps(const batchJob& job, const wantedResult& wanted, resultTargets& targets) {
    if (job.output.renditions.empty()) return {resultStep(job, wanted, targets)};
    const auto decode =
        wanted.frames > 1 ? nullptr
                          : std::make_shared<sharedDecode>(entryPath(job.dir, wanted.copiedFrom.value_or(wanted.entry)),
                                                           job.output.renditions.size(), framesRead::first);
    std::vector<batchStep> steps;
    for (const sizeLimit& size : job.output.renditions) {
        wantedResult rendition = wanted;
        rendition.rendition = size;
        steps.push_back(resultStep(job, rendition, targets));
        steps.back().decode = decode;
    }
    return steps;
}

struct directResult {
    resultFile file;
    std::size_t pixels = 0;     // of one frame
    int frames = 1;             // frames or pages of an animation or a multi-page file
    int framesKept = 1;         // of those, what the result holds, each marked alone
    int width = 0, height = 0;  // of one frame; 0: not read
};

// The largest side a WebP file holds; a larger picture is refused before anything is computed.
constexpr int widestWebp = 16383;

// The size of one frame of the result: the source's, shrunk where the output or the rendition asks.
pictureDimensions resultDimensions(const batchJob& job, const directResult& result, const batchStep& step) {
    const pictureDimensions source{result.width, result.height};
    const std::optional<sizeLimit> limit = step.rendition ? step.rendition : job.output.maxSize;
    return limit ? fittedInto(source, *limit) : source;
}

std::string formatName(savedFormat format) {
    switch (format) {
        case savedFormat::webp:
            return "WebP";
        case savedFormat::avif:
            return "AVIF";
        case savedFormat::heic:
            return "HEIC";
        case savedFormat::gif:
            return "GIF";
        case savedFormat::jpegxl:
            return "JPEG XL";
        default:
            return "";
    }
}

// "68.0 megapixels": to a tenth, so that a picture just above a limit does not read as at it.
std::string megapixels(std::uint64_t pixels) {
    const std::uint64_t tenths = (pixels + 50000) / 100000;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " megapixels";
}

// A result its format cannot hold, or whose encoder would hold more than a picture may take, is
// refused before anything is computed, with the limit.
std::optional<std::string> tooLargeFor(const batchJob& job, const fs::path& name, const directResult& result,
                                       const batchStep& step) {
    if (result.width == 0) return std::nullopt;
    const pictureDimensions size = resultDimensions(job, result, step);
    const std::string what = "not watermarked: " + displayPath(entryPath(job.dir, name)) + " is " +
                             std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
    if (step.format == savedFormat::webp && std::max(size.width, size.height) > widestWebp)
        return what + ", larger than the " + std::to_string(widestWebp) +
               " a side a WebP file holds (give another --format)";
    const std::optional<std::uint64_t> most = mostPixelsHeld(step.format);
    const std::uint64_t pixels = std::uint64_t(size.width) * std::uint64_t(size.height);
    if (!most || pixels <= *most) return std::nullopt;
    return what + " (" + megapixels(pixels) + "), more than the " + megapixels(*most) + " the " +
           formatName(step.format) + " encoder holds whole within " + std::to_string(memoryBudgetBytes >> 20) +
           " MiB of memory (give another --format, or --max-size)";
}

int framesOf(const picture& opened) {
    return opened.image.get_typeof(VIPS_META_N_PAGES) != 0 ? opened.image.get_int(VIPS_META_N_PAGES) : 1;
}

// Where its result's format holds frames, every frame of the source is read (pages of different
// sizes cannot be, and leave the first alone).
int framesKeptOf(const fs::path& source, const resultFile& file, int frames) {
    if (frames < 2 || !keepsFrames(file.format)) return 1;
    return framesHeld(openPicture(source, pixelAccess::sequential, framesRead::all).image);
}

// A result of fewer frames than its source would lose the others were it to take its place.
std::optional<std::string> framesLostBy(const batchJob& job, const fs::path& name, const directResult& result) {
    if (result.framesKept == result.frames) return std::nullopt;
    const fs::path source = entryPath(job.dir, name), target = targetPath(job.outputdir, result.file.name);
    std::error_code error;
    if (!fs::equivalent(source, target, error) || error) return std::nullopt;
    return "not watermarked: " + displayPath(source) + " has " + std::to_string(result.frames) +
           " frames, and its result, of the first alone, would replace it (write the results into another folder, "
           "or give another --format)";
}

// Written into the base in a format of its own choosing (JPEG, WebP, AVIF), a source already in
// that format would be replaced by its result, lossily and for good, and the next batch would
// stamp it again: its result goes beside it instead, named as a copy is ("photo.jpg.jpg"), and
// carries its source's mark. Only PNG and the sources' own format replace sources in place.
resultFile besideItsSource(const batchJob& job, const fs::path& name, resultFile file) {
    const outputFormat format = job.output.format;
    if (format == outputFormat::png || format == outputFormat::same || file.name != name || !writesIntoItsBase(job))
        return file;
    file.name = besideNameFor(name, file.format);
    return file;
}

// What the header says of an entry's result: its own format where the job keeps it, and its size
// (the encoders of other formats than PNG hold the whole picture). Entries that are not PNG-named
// and cannot be opened are no pictures: nothing, after their skip line.
std::optional<directResult> directResultOf(const batchJob& job, const fs::path& name, bool ours) {
    if (auto why = job.walk.whyNotWalked(name)) {
        if (ours) skipEntry(job.observer, name, *why);
        return std::nullopt;
    }
    const bool keepsOwn = job.output.format == outputFormat::same;
    if (isPngName(name) && job.output.format == outputFormat::png)
        return directResult{resultFor(name, job.output.format, std::nullopt)};
    try {
        const fs::path source = entryPath(job.dir, name);
        const picture opened = openPicture(source);
        const resultFile file = besideItsSource(
            job, name, resultFor(name, job.output.format, keepsOwn ? ownFormatOf(opened) : std::nullopt));
        const int frames = framesOf(opened);
        return directResult{file,
                            std::size_t(opened.image.width()) * std::size_t(opened.image.height()),
                            frames,
                            framesKeptOf(source, file, frames),
                            opened.image.width(),
                            opened.image.height()};
    } catch (const pelmoraError& error) {
        if (error.step() != failedStep::reading) throw;
        // A PNG-named entry that cannot be read ends the batch at its turn, as with copies.
        if (isPngName(name)) return directResult{resultFor(name, job.output.format, savedFormat::png)};
        if (ours) skipEntry(job.observer, name, error.what());
        return std::nullopt;
    }
}

std::vector<fs::path> writtenResults(const batchPlan& plan) {
    std::vector<fs::path> written;
    for (const batchStep& step : plan)
        if (!step.refusal) written.push_back(step.target);
    return written;
}

}  // namespace

// The results of this batch go into an existing folder; checked before the first picture, since
// failures of pictures that are not PNG-named would otherwise only be skipped one by one.
void checkOutputFolder(const fs::path& outputdir) {
    std::error_code error;
    const fs::file_status status = fs::status(outputdir, error);
    if (!fs::exists(status)) throw cannotWriteInto(outputdir, "the folder does not exist");
    if (!fs::is_directory(status)) throw cannotWriteInto(outputdir, "it is not a folder");
    if (::access(outputdir.c_str(), W_OK | X_OK) != 0) throw cannotWriteInto(outputdir, describeErrno(errno));
}

entryOutcome refusalOf(const batchJob& job, const batchStep& step) {
    return {.done = [&observer = job.observer,
                     report = entryReport{
                         .source = step.entry,
                         .what = step.kind == stepKind::copy ? entryReport::kind::copy : entryReport::kind::result,
                         .target = step.target,
                         .message = step.refusal.value_or("")}] { skipEntry(observer, report); }};
}

// An earlier batch's result written beside its source (a JPEG, WebP or AVIF result in place) is
// no picture to copy and watermark again, wherever this batch writes.
std::optional<std::string> earlierResultRefusal(const fs::path& source) {
    const std::optional<std::string> resultOf = readResultMarkQuickly(source);
    if (!resultOf) return std::nullopt;
    return "not copied: " + displayPath(source) + " is Pelmora's result of " + displayPath(fs::path(*resultOf)) +
           ", not a picture to watermark again";
}

batchPlan planCopies(const batchJob& job, const std::vector<fs::path>& entries) {
    batchPlan plan;
    for (const fs::path& name : entries) {
        if (isPngName(name) || !job.scope.ownsSource(name)) continue;
        const fs::path copyName = copyNameFor(name);
        const fs::path target = targetPath(job.dir, copyName);
        batchStep step{.entry = name, .source = entryPath(job.dir, name), .kind = stepKind::copy, .target = copyName};
        if (!job.walk.whyNotWalked(name)) step.refusal = earlierResultRefusal(step.source);
        if (job.watermarkFile.isAt(target)) step.refusal = "not copied: " + displayPath(target) + " is the watermark";
        if (auto why = job.walk.whyNotWalked(name)) step.refusal = std::move(why);
        plan.push_back(std::move(step));
    }
    return plan;
}

batchPlan planResults(const batchJob& job, std::vector<fs::path> entries, const copiesMade& copies) {
    const entryOwners owners(job.scope, entries);
    std::erase_if(entries, [](const fs::path& name) { return !isPngName(name); });
    std::erase_if(entries, [&](const fs::path& name) {
        const fs::path target = targetPath(job.outputdir, name);
        if (!job.watermarkFile.isAt(target)) return false;
        if (owners.owns(name))
            skipEntry(job.observer, {.source = name,
                                     .what = entryReport::kind::result,
                                     .target = name,
                                     .message = "not watermarked: " + displayPath(target) + " is the watermark"});
        return true;
    });
    resultTargets targets(job.outputdir, job.watermarkFile);
    // Sub-folders (or listed files in them) put results at new places; one must never land on a
    // source. Every shard's sources count, so that each shard refuses alike.
    // So do name patterns.
    if (job.output.recursive || job.scope.listedFiles || !job.output.namePattern.empty())
        targets.protect(sourcePaths(job.dir, entries));
    batchPlan plan;
    std::size_t position = 0;
    for (const fs::path& name : entries) {
        if (!owners.owns(name)) continue;
        const std::optional<fs::path> copiedFrom = copies.sourceOf(name);
        for (batchStep& step : resultSteps(job, {name, {name, savedFormat::png}, copiedFrom, ++position}, targets)) {
            step.copiedFrom = copiedFrom;
            if (step.copiedFrom) {
                step.copyFile = step.source;
                step.sourceAsCopied = copies.sourceStateOf(name);
                step.source = entryPath(job.dir, *step.copiedFrom);
            }
            plan.push_back(std::move(step));
        }
    }
    return plan;
}

batchPlan planDirectResults(const batchJob& job, const std::vector<fs::path>& entries) {
    checkOutputFolder(job.outputdir);
    // Written into the base, an earlier batch's results lie among the sources: made again from them.
    const earlierResults earlier(job, entries);
    const std::vector<fs::path> sources = earlier.sources(entries);
    resultTargets targets(job.outputdir, job.watermarkFile);
    targets.protect(sourcePaths(job.dir, sources));
    const rivalEntries rivals(job.scope, job.output.format, sources);
    batchPlan plan;
    std::size_t position = 0;
    for (const fs::path& name : sources) {
        // Another shard's entry is planned only where it may claim a name first, and never told.
        const bool ours = job.scope.ownsSource(name);
        if (!ours && !rivals.mayTakeOurs(name)) continue;
        const std::optional<directResult> result = directResultOf(job, name, ours);
        if (!result) continue;
        const std::optional<fs::path> copiedFrom = isPngName(name) ? std::nullopt : std::optional<fs::path>(name);
        std::vector<batchStep> steps = resultSteps(
            job, {name, result->file, copiedFrom, ours ? ++position : 0, result->pixels, {}, result->framesKept},
            targets);
        if (!ours) continue;
        for (batchStep& step : steps) {
            if (!step.refusal) step.refusal = framesLostBy(job, name, *result);
            if (!step.refusal) step.refusal = tooLargeFor(job, name, *result, step);
            step.copiedFrom = copiedFrom;
            plan.push_back(std::move(step));
        }
    }
    earlier.skipThoseNotReplaced(job, writtenResults(plan));
    return plan;
}

}  // namespace pelmora
