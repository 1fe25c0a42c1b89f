#include "batch/watermarkPass.hpp"

#include "pixels/compositing.hpp"
#include "batch/copyMark.hpp"
#include "batch/directoryListing.hpp"
#include "batch/entryNames.hpp"
#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"
#include "png/savePng.hpp"
#include "reading/pngPixels.hpp"

#include <algorithm>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

vips::VImage pixelsOf(const fs::path& source) {
    const picture opened = openPicture(source);
    try {
        return toPngPixels(opened.image);
    } catch (const pelmoraError& error) {
        throw pelmoraError("cannot read " + displayPath(source) + ": " + error.what());
    }
}

void watermarkEntry(const fs::path& dir, const fs::path& outputdir, const fs::path& name,
                    const watermarkImage& watermark, const watermarkPlacement& placement, const madeCopies& copies) {
    const auto copy = copies.find(name);
    const fs::path source = entryPath(dir, copy != copies.end() ? copy->second : name);
    const vips::VImage pixels = copy != copies.end() ? copyPixels(source) : pixelsOf(source);
    // A copy keeps its mark when watermarked in place, so the next batch still knows it as ours.
    std::vector<pngText> texts;
    if (copy != copies.end())
        texts.push_back({copyMarkKey, copyMarkFor(copy->second)});
    else if (const auto mark = readCopyMark(source))
        texts.push_back({copyMarkKey, *mark});
    savePng(applyWatermark(pixels, watermark, placement), targetPath(outputdir, name), source, std::move(texts));
}

}  // namespace

void runWatermarkPass(const fs::path& dir, const fs::path& outputdir, const watermarkImage& watermark,
                      const watermarkPlacement& placement, const keptFile& watermarkFile, const madeCopies& copies,
                      batchObserver& observer) {
    std::vector<fs::path> names = listDirectory(dir);
    std::erase_if(names, [](const fs::path& name) { return !isPngName(name); });
    std::erase_if(names, [&](const fs::path& name) {
        const fs::path target = targetPath(outputdir, name);
        if (!watermarkFile.isAt(target)) return false;
        writeSkipLine();
        observer.entrySkipped(name, "not watermarked: " + displayPath(target) + " is the watermark");
        return true;
    });
    observer.watermarkStarted(names.size());
    for (const fs::path& name : names) {
        if (observer.stopRequested()) return;
        observer.pictureStarted(name);
        watermarkEntry(dir, outputdir, name, watermark, placement, copies);
        observer.pictureDone(name);
    }
}

}  // namespace pelmora
