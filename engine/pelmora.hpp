// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchObserver.hpp"
#include "batchScope.hpp"
#include "outputSettings.hpp"
#include "pelmoraError.hpp"
#include "presetFile.hpp"
#include "previewPixels.hpp"
#include "textInk.hpp"
#include "watermarkPlacement.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace pelmora {

// One press of "Watermark!": the three paths exactly as the user gave them, how the watermark is
// placed (by default stretched over each whole picture) and how to write.
class directoryManager {
public:
    directoryManager(std::filesystem::path dir, std::filesystem::path watermarkdir, std::filesystem::path outputdir,
                     watermarkPlacement placement = {}, outputSettings output = {});

    // Writes the base directory and the watermark path to standard output, one line each.
    void displayDirs() const;
    const std::filesystem::path& returnImageDir() const { return dir; }
    const std::filesystem::path& returnWatermarkDir() const { return watermarkdir; }
    const std::filesystem::path& returnOutputDir() const { return outputdir; }
    const watermarkPlacement& returnPlacement() const { return placement; }
    const outputSettings& returnOutputSettings() const { return output; }
    // Marks laid on after the first, each over what the ones before it made (none by default).
    void setMoreMarks(std::vector<markRequest> marks) { moreMarks = std::move(marks); }
    const std::vector<markRequest>& returnMoreMarks() const { return moreMarks; }
    // Which sources the batch takes (by default every entry of the folder, on one machine).
    void setScope(batchScope given) { scope = std::move(given); }
    const batchScope& returnScope() const { return scope; }

    // Runs the batch, the watermark placed as `placement` says (with text, `watermarkdir` is not
    // used) and written as `output` says; a failure throws pelmoraError to the caller.
    void runScript(batchObserver* observer = nullptr) const;

    // How many of the batch's results would take a name already held in the output directory by
    // a file or folder this program did not make from the same picture (what the output's
    // onConflict decides on), found before anything is written; reads headers, writes nothing.
    // 0 where the batch cannot start, as runScript then says why.
    std::size_t heldTargets() const;

private:
    std::filesystem::path dir;
    std::filesystem::path watermarkdir;
    std::filesystem::path outputdir;
    watermarkPlacement placement;
    outputSettings output;
    batchScope scope;
    std::vector<markRequest> moreMarks;
};

// For a program's entry, once: SIGINT, SIGTERM and SIGHUP first remove the temporary file a batch
// is writing (where it has a name at all), then end the process as the signal would. SIGPIPE and
// SIGXFSZ are ignored, so that a closed pipe or a file-size limit is a failed write with its cause.
void removeTemporaryFilesOnSignals();

// For a program's entry, once, instead: the first SIGINT, SIGTERM or SIGHUP is only recorded, for
// the program's observer to ask the batch to stop (stopSignalReceived()); a second one removes the
// temporary files and ends the process as the signal would. Ignored signals stay ignored; SIGPIPE
// and SIGXFSZ are ignored, as removeTemporaryFilesOnSignals says.
void stopBatchesOnSignals();

// The first signal stopBatchesOnSignals recorded (SIGINT, SIGTERM or SIGHUP), or 0 while none came.
// Safe to call from any thread.
int stopSignalReceived();

class imageManager {
public:
    imageManager() = default;

    // The batch: open the watermark, make PNG copies of the other pictures in `dir`, then
    // watermark every PNG-named picture of `dir` into `outputdir`.
    static void watermark(const std::filesystem::path& dir, const std::filesystem::path& watermarkdir,
                          const std::filesystem::path& outputdir, batchObserver* observer = nullptr);
    // The same batch written as `output` says (no copies, another format, sub-folders, metadata).
    static void watermark(const std::filesystem::path& dir, const std::filesystem::path& watermarkdir,
                          const std::filesystem::path& outputdir, const outputSettings& output,
                          batchObserver* observer = nullptr);
};

// One picture decoded and shrunk once, then shown watermarked at every change of the options, as
// the batch would watermark it. Use it from one thread at a time.
class picturePreview {
public:
    // Decodes `picture` and shrinks it (never enlarges it) to fit maxWidth x maxHeight.
    // Throws pelmoraError when it cannot be read.
    picturePreview(const std::filesystem::path& picture, int maxWidth, int maxHeight);
    picturePreview(picturePreview&&) noexcept;
    picturePreview& operator=(picturePreview&&) noexcept;
    ~picturePreview();

    int width() const;
    int height() const;

    // The shrunk picture with the watermark placed as `placement` says (with text, `watermarkdir`
    // is not used). The watermark file is decoded once and kept until another one is named or the
    // file changes. Throws pelmoraError when the watermark cannot be used.
    previewPixels render(const std::filesystem::path& watermarkdir, const watermarkPlacement& placement);
    // The shrunk picture with every mark laid on in order, as the batch lays them, and the
    // rectangles of all sized ones.
    previewPixels render(const std::vector<markRequest>& marks);

    // The picture's place in the batch's listing, from 1, that {n} is filled with (1 until set).
    void setPosition(std::size_t position);

private:
    struct kept;
    std::unique_ptr<kept> state;
};

}  // namespace pelmora
