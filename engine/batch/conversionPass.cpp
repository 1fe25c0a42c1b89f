#include "batch/conversionPass.hpp"

#include "batch/copyMark.hpp"
#include "batch/entryNames.hpp"
#include "batch/sourcePixels.hpp"
#include "pelmoraError.hpp"
#include "saving/saveResult.hpp"

#include <algorithm>
#include <iostream>
#include <optional>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// A file of the copy's name may be replaced only when it is our own earlier copy of this source.
void checkCopyMayBeWritten(const fs::path& target, const fs::path& name) {
    std::error_code error;
    const fs::file_status existing = fs::symlink_status(target, error);
    if (!fs::exists(existing)) return;
    if (fs::is_regular_file(existing) && readCopyMark(target) == copyMarkFor(name.filename())) return;
    throw pelmoraError("not copied: " + displayPath(target) + " already exists and is not a copy Pelmora made of " +
                       displayPath(name.filename()));
}

void convertEntry(const fs::path& dir, const fs::path& name, metadataKeeping metadata, const keptFile& watermark,
                  batchObserver& observer) {
    const fs::path source = entryPath(dir, name);
    const fs::path copyName = copyNameFor(name);
    const fs::path target = targetPath(dir, copyName);
    if (watermark.isAt(target)) throw pelmoraError("not copied: " + displayPath(target) + " is the watermark");
    const sourcePixels pixels = uprightPixels(source);
    checkCopyMayBeWritten(target, name);
    saveResult(pixels.image, target, source,
               {.metadata = metadata, .texts = {{copyMarkKey, copyMarkFor(name.filename())}}});
    observer.copyMade(name, copyName);
}

// Every folder's entries, listed once before anything is written. A sub-folder that cannot be
// listed gives its skip line here; the base itself ends the pass (nothing).
std::optional<std::vector<fs::path>> entriesToConvert(const fs::path& dir, const folderWalk& walk,
                                                      batchObserver& observer) {
    std::vector<fs::path> entries;
    for (const fs::path& folder : walk.folders) {
        try {
            std::vector<fs::path> names = walk.entriesOf(dir, folder);
            entries.insert(entries.end(), names.begin(), names.end());
        } catch (const pelmoraError& error) {
            writeSkipLine();
            observer.entrySkipped(folder.empty() ? dir : folder, error.what());
            if (folder.empty()) return std::nullopt;
        }
    }
    return entries;
}

}  // namespace

void writeSkipLine() { std::cout << skipLine << std::endl; }

madeCopies runConversionPass(const fs::path& dir, const keptFile& watermark, batchObserver& observer) {
    return runConversionPass(dir, walkFolders(dir, {}, false), metadataKeeping::off, watermark, observer);
}

madeCopies runConversionPass(const fs::path& dir, const folderWalk& walk, metadataKeeping metadata,
                             const keptFile& watermark, batchObserver& observer) {
    madeCopies copies;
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
            copies.emplace(copyNameFor(name), name);
        } catch (const std::exception& error) {
            writeSkipLine();
            observer.entrySkipped(name, error.what());
        }
    }
    return copies;
}

}  // namespace pelmora
