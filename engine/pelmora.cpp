#include "pelmora.hpp"

#include "batch/batch.hpp"
#include "imageLibrary.hpp"
#include "temporaryFiles.hpp"

#include <iostream>

namespace pelmora {

namespace fs = std::filesystem;

directoryManager::directoryManager(fs::path dir, fs::path watermarkdir, fs::path outputdir)
    : dir(std::move(dir)), watermarkdir(std::move(watermarkdir)), outputdir(std::move(outputdir)) {}

void directoryManager::displayDirs() const { std::cout << dir.native() << '\n' << watermarkdir.native() << std::endl; }

void directoryManager::runScript(batchObserver* observer) const {
    imageManager::watermark(dir, watermarkdir, outputdir, observer);
}

void removeTemporaryFilesOnSignals() { installTemporaryFileRemoval(); }

void imageManager::watermark(const fs::path& dir, const fs::path& watermarkdir, const fs::path& outputdir,
                             batchObserver* observer) {
    startImageLibrary();
    batchObserver silent;
    batchObserver& listener = observer ? *observer : silent;

    runBatch(dir, watermarkdir, outputdir, listener);
}

}  // namespace pelmora
