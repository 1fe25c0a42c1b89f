#include "batch/conversionPass.hpp"

#include "batch/copyMark.hpp"
#include "batch/entryNames.hpp"
#include "batch/pendingResults.hpp"
#include "batch/sourcePixels.hpp"
#include "pelmoraError.hpp"
#include "saving/saveResult.hpp"

#include <algorithm>
#include <optional>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Passes an entry over with a skip line at its turn.
std::function<void()> skipping(const fs::path& name, const std::exception& error, batchObserver& observer) {
    return [&observer, name, why = std::string(error.what())] { skipEntry(observer, name, why); };
}

// One entry's copy, reported and recorded once it has its name; any failure skips the entry.
entryOutcome convertEntry(const fs::path& dir, const fs::path& name, metadataKeeping metadata,
                          const keptFile& watermark, batchObserver& observer, copiesMade& copies) {
    try {
        const fs::path source = entryPath(dir, name);
        const fs::path copyName = copyNameFor(name);
        const fs::path target = targetPath(dir, copyName);
        if (watermark.isAt(target)) throw pelmoraError("not copied: " + displayPath(target) + " is the watermark");
        const sourcePixels pixels = uprightPixels(source);
        checkCopyMayBeWritten(target, name);
        return {
            .file = beginResult(pixels.image, target, source, {.metadata = metadata, .texts = {copyMarkText(name)}}),
            .done =
                [&observer, &copies, name, copyName] {
                    observer.copyMade(name, copyName);
                    copies.record(copyName, name);
                },
            .failed = [&observer, name](const std::exception& error) { skipEntry(observer, name, error.what()); }};
    } catch (const std::exception& error) {
        return {.done = skipping(name, error, observer)};
    }
}

// Every folder's entries; the base that cannot be listed gives its skip line and ends the pass.
std::optional<std::vector<fs::path>> entriesToConvert(const fs::path& dir, const folderWalk& walk,
                                                      batchObserver& observer) {
    try {
        return walk.allEntries(dir, observer);
    } catch (const pelmoraError& error) {
        skipEntry(observer, dir, error.what());
        return std::nullopt;
    }
}

}  // namespace

copiesMade runConversionPass(const fs::path& dir, const keptFile& watermark, batchObserver& observer) {
    return runConversionPass(dir, walkFolders(dir, {}, false), metadataKeeping::off, watermark, observer);
}

copiesMade runConversionPass(const fs::path& dir, const folderWalk& walk, metadataKeeping metadata,
                             const keptFile& watermark, batchObserver& observer) {
    copiesMade copies;
    const auto listed = entriesToConvert(dir, walk, observer);
    if (!listed) return copies;
    const std::vector<fs::path>& names = *listed;
    observer.conversionStarted(
        std::size_t(std::count_if(names.begin(), names.end(), [](const fs::path& name) { return !isPngName(name); })));
    // All named before the watermark pass lists the folders: it watermarks the copies.
    pendingResults pending = pendingResults::forThisThread();
    for (const fs::path& name : names) {
        if (isPngName(name)) continue;
        const auto copyTurn = [&observer, name] {
            if (observer.stopRequested()) return false;
            observer.copyStarted(name);
            return true;
        };
        if (!pending.run(copyTurn, [&] { return convertEntry(dir, name, metadata, watermark, observer, copies); }))
            return copies;
    }
    pending.finishAll();
    return copies;
}

}  // namespace pelmora
