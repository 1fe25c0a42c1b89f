#include "batch/conversionPass.hpp"

#include "batch/copyMark.hpp"
#include "batch/directoryListing.hpp"
#include "batch/entryNames.hpp"
#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"
#include "png/savePng.hpp"
#include "reading/pngPixels.hpp"

#include <algorithm>
#include <iostream>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

void writeSkipLine() { std::cout << skipLine << std::endl; }

namespace {

bool needsTurning(const VImage& image) {
    return image.get_typeof(VIPS_META_ORIENTATION) && image.get_int(VIPS_META_ORIENTATION) > 1;
}

// A file of the copy's name may be replaced only when it is our own earlier copy of this source.
void checkCopyMayBeWritten(const fs::path& target, const fs::path& name) {
    std::error_code error;
    const fs::file_status existing = fs::symlink_status(target, error);
    if (!fs::exists(existing)) return;
    if (fs::is_regular_file(existing) && readCopyMark(target) == copyMarkFor(name)) return;
    throw pelmoraError("not copied: " + displayPath(target) + " already exists and is not a copy Pelmora made of " +
                       displayPath(name));
}

void convertEntry(const fs::path& dir, const fs::path& name, const keptFile& watermark, batchObserver& observer) {
    const fs::path source = entryPath(dir, name);
    const fs::path copyName = copyNameFor(name);
    const fs::path target = targetPath(dir, copyName);
    if (watermark.isAt(target)) throw pelmoraError("not copied: " + displayPath(target) + " is the watermark");
    const VImage pixels = copyPixels(source);
    checkCopyMayBeWritten(target, name);
    savePng(pixels, target, source, {{copyMarkKey, copyMarkFor(name)}});
    observer.copyMade(name, copyName);
}

}  // namespace

// The copy shows the picture as viewers show its source: upright, in colours PNG can hold.
VImage copyPixels(const fs::path& source) {
    picture opened = openPicture(source);
    if (needsTurning(opened.image)) opened = openPicture(source, pixelAccess::random);
    VImage image = needsTurning(opened.image) ? opened.image.autorot() : opened.image;
    try {
        return toPngPixels(image);
    } catch (const pelmoraError& error) {
        throw pelmoraError("cannot read " + displayPath(source) + ": " + error.what());
    }
}

madeCopies runConversionPass(const fs::path& dir, const keptFile& watermark, batchObserver& observer) {
    madeCopies copies;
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
            copies.emplace(copyNameFor(name), name);
        } catch (const std::exception& error) {
            writeSkipLine();
            observer.entrySkipped(name, error.what());
        }
    }
    return copies;
}

}  // namespace pelmora
