#include "batch/watermarkPass.hpp"

#include "batch/copyMark.hpp"
#include "batch/directoryListing.hpp"
#include "batch/entryNames.hpp"
#include "batch/skipLine.hpp"
#include "pelmoraError.hpp"
#include "pixels/compositing.hpp"
#include "png/savePng.hpp"
#include "reading/pngReadyPicture.hpp"

#include <optional>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Read the picture, apply the watermark, save the result.
void watermarkEntry(const fs::path& dir, const fs::path& outputdir, const fs::path& name,
                    const watermarkImage& watermark, const watermarkPlacement& placement, const copiesMade& copies) {
    const std::optional<fs::path> madeFrom = copies.sourceOf(name);
    const fs::path source = entryPath(dir, madeFrom.value_or(name));
    const vips::VImage pixels = pngReadyPicture(source, madeFrom ? orientation::upright : orientation::asStored);
    savePng(applyWatermark(pixels, watermark, placement), targetPath(outputdir, name), source,
            keptCopyMark(source, madeFrom));
}

}  // namespace

void runWatermarkPass(const fs::path& dir, const fs::path& outputdir, const watermarkImage& watermark,
                      const watermarkPlacement& placement, const keptFile& watermarkFile, const copiesMade& copies,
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
