#include "batch/conversionPass.hpp"

#include "batch/copyMark.hpp"
#include "batch/entryNames.hpp"
#include "batch/sourcePixels.hpp"
#include "pelmoraError.hpp"
#include "saving/saveResult.hpp"

#include <algorithm>
#include <optional>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

void convertEntry(const fs::path& dir, const fs::path& name, metadataKeeping metadata, const keptFile& watermark,
                  batchObserver& observer) {
    const fs::path source = entryPath(dir, name);
    const fs::path copyName = copyNameFor(name);
    const fs::path target = targetPath(dir, copyName);
    if (watermark.isAt(target)) throw pelmoraError("not copied: " + displayPath(target) + " is the watermark");
    const sourcePixels pixels = uprightPixels(source);
    checkCopyMayBeWritten(target, name);
    saveResult(pixels.image, target, source, {.metadata = metadata, .texts = {copyMarkText(name)}});
    observer.copyMade(name, copyName);
}

// Every folder's entries; the base that cannot be listed gives its skip line and ends the pass.
std::optional<std::vector<fs::path>> entriesToConvert(const fs::path& dir, const folderWalk& walk,
                                                      batchObserver& observer) {
    try {
        return walk.allEntries(dir, observer);
    } catch (const pelmoraError& error) {
        writeSkipLine();
        observer.entrySkipped(dir, error.what());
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
    for (const fs::path& name : names) {
        if (observer.stopRequested()) return copies;
        if (isPngName(name)) continue;
        observer.copyStarted(name);
        try {
            convertEntry(dir, name, metadata, watermark, observer);
            copies.record(copyNameFor(name), name);
        } catch (const std::exception& error) {
            writeSkipLine();
            observer.entrySkipped(name, error.what());
        }
    }
    return copies;
}

}  // namespace pelmora
