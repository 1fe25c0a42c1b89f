#include "batch/watermarkPass.hpp"

#include "batch/copyMark.hpp"
#include "batch/entryNames.hpp"
#include "batch/pendingResults.hpp"
#include "batch/resultTargets.hpp"
#include "batch/skipLine.hpp"
#include "batch/sourcePixels.hpp"
#include "pelmoraError.hpp"
#include "pixels/compositing.hpp"
#include "reading/pictureReader.hpp"
#include "saving/saveResult.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// What one pass needs for every entry it writes.
struct passContext {
    const fs::path& dir;
    const watermarkImage& watermark;
    const watermarkPlacement& placement;
    const outputSettings& output;
    resultTargets& targets;
    batchObserver& observer;
};

// The file of `marked` (the watermarked pixels of `source`) at `target`, reported done once it
// has its name.
entryOutcome resultAt(const passContext& pass, const fs::path& name, const fs::path& source, const vips::VImage& marked,
                      const fs::path& target, savedFormat format, std::vector<pngText> texts) {
    return {.file = beginResult(marked, target, source,
                                {.format = format,
                                 .quality = pass.output.quality,
                                 .metadata = pass.output.metadata,
                                 .texts = format == savedFormat::png ? std::move(texts) : std::vector<pngText>{}}),
            .done = [&observer = pass.observer, name] { observer.pictureDone(name); }};
}

entryOutcome refusedEntry(const passContext& pass, const fs::path& name, const std::string& why) {
    return {.done = [&observer = pass.observer, name, why] { skipEntry(observer, name, why); }};
}

// One entry's result, reported done once it has its name; or its refusal, with a skip line.
entryOutcome writeResult(const passContext& pass, const fs::path& name, const fs::path& source,
                         const sourcePixels& pixels, const resultFile& result, std::vector<pngText> texts) {
    if (const auto refusal = pass.targets.claim(entryPath(pass.dir, name), name, result))
        return refusedEntry(pass, name, *refusal);
    const fs::path target = pass.targets.prepare(result);
    return resultAt(pass, name, source, applyWatermark(pixels.image, pass.watermark, pass.placement), target,
                    result.format, std::move(texts));
}

// Where an entry's pixels come from: a copy just made is decoded again from its source.
struct entrySource {
    fs::path path;
    std::optional<fs::path> copiedFrom;
};

entrySource sourceOf(const passContext& pass, const fs::path& name, const copiesMade& copies) {
    const std::optional<fs::path> copiedFrom = copies.sourceOf(name);
    return {entryPath(pass.dir, copiedFrom ? *copiedFrom : name), copiedFrom};
}

// Read the picture, apply the watermark, save the result.
entryOutcome watermarkEntry(const passContext& pass, const fs::path& name, const copiesMade& copies) {
    const entrySource source = sourceOf(pass, name, copies);
    const sourcePixels pixels = uprightPixels(source.path);
    return writeResult(pass, name, source.path, pixels, {name, savedFormat::png},
                       keptCopyMark(source.path, source.copiedFrom));
}

// The source read and the watermark laid on, as a pipeline still to be computed.
vips::VImage markedPixels(const passContext& pass, const entrySource& source) {
    return applyWatermark(uprightPixels(source.path).image, pass.watermark, pass.placement);
}

// As watermarkEntry, with the result computed on a lane: the picture is opened, its watermark
// laid on and its place claimed here, in turn; its pixels are decoded and compressed beside
// other pictures.
laneWork watermarkBeside(const passContext& pass, const fs::path& name, const copiesMade& copies) {
    const entrySource source = sourceOf(pass, name, copies);
    const vips::VImage marked = markedPixels(pass, source);
    std::vector<pngText> texts = keptCopyMark(source.path, source.copiedFrom);
    const resultFile result{name, savedFormat::png};
    if (const auto refusal = pass.targets.claim(entryPath(pass.dir, name), name, result))
        return {.outcome = refusedEntry(pass, name, *refusal)};
    fs::path target;
    try {
        target = pass.targets.prepare(result);
    } catch (...) {
        // Claimed already: the failure is this entry's own, whoever looks at it again.
        const auto failure = [error = std::current_exception()]() -> entryOutcome { std::rethrow_exception(error); };
        return {.compute = failure, .alone = failure};
    }
    return {.compute = [&pass, name, path = source.path, marked, target,
                        texts] { return resultAt(pass, name, path, marked, target, savedFormat::png, texts); },
            .alone =
                [&pass, name, source, target] {
                    return resultAt(pass, name, source.path, markedPixels(pass, source), target, savedFormat::png,
                                    keptCopyMark(source.path, source.copiedFrom));
                }};
}

// A non-PNG-named entry is watermarked from the pixels its copy would hold, under its copy's name
// for PNG, so the results are those of a batch with copies.
entryOutcome watermarkDirectly(const passContext& pass, const fs::path& name) {
    const fs::path source = entryPath(pass.dir, name);
    const bool pngNamed = isPngName(name);
    try {
        const sourcePixels pixels = uprightPixels(source);
        const resultFile result = resultFor(
            name, pass.output.format, pass.output.format == outputFormat::same ? pixels.ownFormat() : std::nullopt);
        const auto copiedFrom = pngNamed ? std::nullopt : std::optional<fs::path>(name);
        return writeResult(pass, name, source, pixels, result, keptCopyMark(source, copiedFrom));
    } catch (const pelmoraError& error) {
        // Only what the copies would skip is skipped: an entry that is not a picture. A result
        // that cannot be written (a full disk) ends the batch, as it does with copies.
        if (pngNamed || error.step() != failedStep::reading) throw;
        return {.done = [&observer = pass.observer, name, why = std::string(error.what())] {
            skipEntry(observer, name, why);
        }};
    }
}

// Tells of one entry at its turn, unless a stop was asked for before it.
pendingResults::announcement pictureTurn(batchObserver& observer, const fs::path& name) {
    return [&observer, name] {
        if (observer.stopRequested()) return false;
        observer.pictureStarted(name);
        return true;
    };
}

std::vector<fs::path> sourcePaths(const fs::path& dir, const std::vector<fs::path>& names) {
    std::vector<fs::path> paths;
    paths.reserve(names.size());
    for (const fs::path& name : names) paths.push_back(entryPath(dir, name));
    return paths;
}

// Entries that cannot be read as pictures get their skip line before the count starts, as the
// copies would give it, so the count and the names announced are those of pictures only. Opening
// reads a header, not the pixels; a PNG-named entry that fails still ends the batch later.
std::vector<fs::path> picturesAmong(const fs::path& dir, std::vector<fs::path> names, batchObserver& observer) {
    std::erase_if(names, [&](const fs::path& name) {
        if (isPngName(name)) return false;
        try {
            openPicture(entryPath(dir, name));
            return false;
        } catch (const pelmoraError& error) {
            if (error.step() != failedStep::reading) throw;
            skipEntry(observer, name, error.what());
            return true;
        }
    });
    return names;
}

// The results of this batch go into an existing folder; checked before the first picture, since
// failures of pictures that are not PNG-named would otherwise only be skipped one by one.
void checkOutputFolder(const fs::path& outputdir) {
    std::error_code error;
    const fs::file_status status = fs::status(outputdir, error);
    if (!fs::exists(status)) throw cannotWriteInto(outputdir, "the folder does not exist");
    if (!fs::is_directory(status)) throw cannotWriteInto(outputdir, "it is not a folder");
    if (::access(outputdir.c_str(), W_OK | X_OK) != 0) throw cannotWriteInto(outputdir, describeErrno(errno));
}

}  // namespace

void runWatermarkPass(const fs::path& dir, const fs::path& outputdir, const folderWalk& walk,
                      const watermarkImage& watermark, const watermarkPlacement& placement,
                      const keptFile& watermarkFile, const outputSettings& output, const copiesMade& copies,
                      batchObserver& observer) {
    std::vector<fs::path> names = walk.allEntries(dir, observer);
    std::erase_if(names, [](const fs::path& name) { return !isPngName(name); });
    std::erase_if(names, [&](const fs::path& name) {
        const fs::path target = targetPath(outputdir, name);
        if (!watermarkFile.isAt(target)) return false;
        skipEntry(observer, name, "not watermarked: " + displayPath(target) + " is the watermark");
        return true;
    });
    resultTargets targets(outputdir, watermarkFile);
    // Sub-folders put results at new places; one must never land on a source.
    if (output.recursive) targets.protect(sourcePaths(dir, names));
    const passContext pass{dir, watermark, placement, output, targets, observer};
    observer.watermarkStarted(names.size());
    pendingResults pending = pendingResults::forThisThread();
    for (const fs::path& name : names)
        if (!pending.runBeside(
                pictureTurn(observer, name), [&] { return watermarkBeside(pass, name, copies); },
                [&] { return watermarkEntry(pass, name, copies); }))
            return;
    pending.finishAll();
}

void runDirectPass(const fs::path& dir, const fs::path& outputdir, const folderWalk& walk,
                   const watermarkImage& watermark, const watermarkPlacement& placement, const keptFile& watermarkFile,
                   const outputSettings& output, batchObserver& observer) {
    std::vector<fs::path> names;
    try {
        names = walk.allEntries(dir, observer);
    } catch (const pelmoraError&) {
        writeSkipLine();  // as the conversion pass would, before the listing ends the batch
        throw;
    }
    checkOutputFolder(outputdir);
    resultTargets targets(outputdir, watermarkFile);
    targets.protect(sourcePaths(dir, names));
    names = picturesAmong(dir, std::move(names), observer);
    const passContext pass{dir, watermark, placement, output, targets, observer};
    observer.watermarkStarted(names.size());
    pendingResults pending = pendingResults::forThisThread();
    for (const fs::path& name : names)
        if (!pending.run(pictureTurn(observer, name), [&] { return watermarkDirectly(pass, name); })) return;
    pending.finishAll();
}

}  // namespace pelmora
