#pragma once

#include "batchObserver.hpp"
#include "pelmoraError.hpp"

#include <filesystem>

namespace pelmora {

// One press of "Watermark!": the three paths exactly as the user gave them.
class directoryManager {
public:
    directoryManager(std::filesystem::path dir, std::filesystem::path watermarkdir, std::filesystem::path outputdir);

    // Writes the base directory and the watermark path to standard output, one line each.
    void displayDirs() const;
    const std::filesystem::path& returnImageDir() const { return dir; }
    const std::filesystem::path& returnWatermarkDir() const { return watermarkdir; }
    const std::filesystem::path& returnOutputDir() const { return outputdir; }

    // Runs the batch; a failure throws pelmoraError to the caller.
    void runScript(batchObserver* observer = nullptr) const;

private:
    std::filesystem::path dir;
    std::filesystem::path watermarkdir;
    std::filesystem::path outputdir;
};

// For a program's entry, once: SIGINT, SIGTERM and SIGHUP first remove the temporary file a batch
// is writing (where it has a name at all), then end the process as the signal would.
void removeTemporaryFilesOnSignals();

class imageManager {
public:
    imageManager() = default;

    // The batch: open the watermark, make PNG copies of the other pictures in `dir`, then
    // watermark every PNG-named picture of `dir` into `outputdir`.
    static void watermark(const std::filesystem::path& dir, const std::filesystem::path& watermarkdir,
                          const std::filesystem::path& outputdir, batchObserver* observer = nullptr);
};

}  // namespace pelmora
