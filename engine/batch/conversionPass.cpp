#include "batch/conversionPass.hpp"

#include "batch/copyMark.hpp"
#include "batch/directoryListing.hpp"
#include "batch/entryNames.hpp"
#include "pelmoraError.hpp"
#include "png/savePng.hpp"
#include "reading/pngReadyPicture.hpp"

#include <algorithm>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Read the picture, check the copy's place, save the copy.
void convertEntry(const fs::path& dir, const fs::path& name, const keptFile& watermark, batchObserver& observer) {
    const fs::path source = entryPath(dir, name);
    const fs::path copyName = copyNameFor(name);
    const fs::path target = targetPath(dir, copyName);
    if (watermark.isAt(target)) throw pelmoraError("not copied: " + displayPath(target) + " is the watermark");
    const vips::VImage pixels = pngReadyPicture(source);
    checkCopyMayBeWritten(target, name);
    savePng(pixels, target, source, {copyMarkText(name)});
    observer.copyMade(name, copyName);
}

}  // namespace

copiesMade runConversionPass(const fs::path& dir, const keptFile& watermark, batchObserver& observer) {
    copiesMade copies;
    std::vector<fs::path> names;
    try {
        names = listDirectory(dir);
    } catch (const pelmoraError& error) {
        writeSkipLine();
        observer.entrySkipped(dir, error.what());
        return copies;
    }
    observer.conversionStarted(
        std::size_t(std::count_if(names.begin(), names.end(), [](const fs::path& name) { return !isPngName(name); })));
    for (const fs::path& name : names) {
        if (observer.stopRequested()) return copies;
        if (isPngName(name)) continue;
        observer.copyStarted(name);
        try {
            convertEntry(dir, name, watermark, observer);
            copies.record(copyNameFor(name), name);
        } catch (const std::exception& error) {
            writeSkipLine();
            observer.entrySkipped(name, error.what());
        }
    }
    return copies;
}

}  // namespace pelmora
