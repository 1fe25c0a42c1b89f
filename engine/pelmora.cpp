#include "pelmora.hpp"

#include "conversionPass.hpp"
#include "imageLibrary.hpp"
#include "watermarkImage.hpp"
#include "watermarkPass.hpp"

#include <iostream>

namespace pelmora {

namespace fs = std::filesystem;

directoryManager::directoryManager(fs::path dir, fs::path watermarkdir, fs::path outputdir)
    : dir(std::move(dir)), watermarkdir(std::move(watermarkdir)), outputdir(std::move(outputdir)) {}

void directoryManager::displayDirs() const { std::cout << dir.native() << '\n' << watermarkdir.native() << std::endl; }

void directoryManager::runScript(batchObserver* observer) const {
    imageManager::watermark(dir, watermarkdir, outputdir, observer);
}

void imageManager::watermark(const fs::path& dir, const fs::path& watermarkdir, const fs::path& outputdir,
                             batchObserver* observer) {
    startImageLibrary();
    batchObserver silent;
    batchObserver& listener = observer ? *observer : silent;

    const watermarkImage mark = watermarkImage::open(watermarkdir);
    // An empty output text would name the file-system root; refuse it before anything is written.
    if (outputdir.empty()) throw pelmoraError("no output directory given");
    const madeCopies copies = runConversionPass(dir, listener);
    if (listener.stopRequested()) return;
    runWatermarkPass(dir, outputdir, mark, copies, listener);
}

}  // namespace pelmora
