#include "batch/batchPlan.hpp"

#include "batch/entryNames.hpp"
#include "batch/entryOwners.hpp"
#include "batch/resultTargets.hpp"
#include "batch/skipLine.hpp"
#include "batch/sourcePixels.hpp"
#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"

#include <algorithm>
#include <cerrno>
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

batchStep resultStep(const batchJob& job, const fs::path& name, const resultFile& result, resultTargets& targets) {
    return {.entry = name,
            .source = entryPath(job.dir, name),
            .target = result.name,
            .format = result.format,
            .refusal = targets.claim(entryPath(job.dir, name), name, result)};
}

struct directResult {
    resultFile file;
    std::size_t pixels = 0;
};

// What the header says of an entry's result: its own format where the job keeps it, and its size
// (the encoders of other formats than PNG hold the whole picture). Entries that are not PNG-named
// and cannot be opened are no pictures: nothing, after their skip line.
std::optional<directResult> directResultOf(const batchJob& job, const fs::path& name, bool ours) {
    const bool keepsOwn = job.output.format == outputFormat::same;
    if (isPngName(name) && job.output.format == outputFormat::png)
        return directResult{resultFor(name, job.output.format, std::nullopt)};
    try {
        const picture opened = openPicture(entryPath(job.dir, name));
        return directResult{resultFor(name, job.output.format, keepsOwn ? ownFormatOf(opened) : std::nullopt),
                            std::size_t(opened.image.width()) * std::size_t(opened.image.height())};
    } catch (const pelmoraError& error) {
        if (error.step() != failedStep::reading) throw;
        // A PNG-named entry that cannot be read ends the batch at its turn, as with copies.
        if (isPngName(name)) return directResult{resultFor(name, job.output.format, savedFormat::png)};
        if (ours) skipEntry(job.observer, name, error.what());
        return std::nullopt;
    }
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

batchPlan planCopies(const batchJob& job, const std::vector<fs::path>& entries) {
    batchPlan plan;
    for (const fs::path& name : entries) {
        if (isPngName(name) || !job.scope.ownsSource(name)) continue;
        const fs::path copyName = copyNameFor(name);
        const fs::path target = targetPath(job.dir, copyName);
        batchStep step{.entry = name, .source = entryPath(job.dir, name), .kind = stepKind::copy, .target = copyName};
        if (job.watermarkFile.isAt(target)) step.refusal = "not copied: " + displayPath(target) + " is the watermark";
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
    if (job.output.recursive || job.scope.listedFiles) targets.protect(sourcePaths(job.dir, entries));
    batchPlan plan;
    for (const fs::path& name : entries) {
        if (!owners.owns(name)) continue;
        batchStep step = resultStep(job, name, {name, savedFormat::png}, targets);
        step.copiedFrom = copies.sourceOf(name);
        if (step.copiedFrom) step.source = entryPath(job.dir, *step.copiedFrom);
        plan.push_back(std::move(step));
    }
    return plan;
}

batchPlan planDirectResults(const batchJob& job, const std::vector<fs::path>& entries) {
    checkOutputFolder(job.outputdir);
    resultTargets targets(job.outputdir, job.watermarkFile);
    targets.protect(sourcePaths(job.dir, entries));
    const rivalEntries rivals(job.scope, job.output.format, entries);
    batchPlan plan;
    for (const fs::path& name : entries) {
        // Another shard's entry is planned only where it may claim a name first, and never told.
        const bool ours = job.scope.ownsSource(name);
        if (!ours && !rivals.mayTakeOurs(name)) continue;
        const std::optional<directResult> result = directResultOf(job, name, ours);
        if (!result) continue;
        batchStep step = resultStep(job, name, result->file, targets);
        if (!ours) continue;
        step.pixels = result->pixels;
        if (!isPngName(name)) step.copiedFrom = name;
        plan.push_back(std::move(step));
    }
    return plan;
}

}  // namespace pelmora
