// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/filledTextMarks.hpp"
#include "batch/preparedMark.hpp"
#include "batch/doneManifest.hpp"
#include "batch/folderWalk.hpp"
#include "batch/keptFile.hpp"
#include "batch/stepRunner.hpp"
#include "batchObserver.hpp"
#include "batchScope.hpp"
#include "outputSettings.hpp"
#include "pixels/watermarkImage.hpp"
#include "png/workerPool.hpp"
#include "watermarkPlacement.hpp"

#include <filesystem>

namespace pelmora {

// One batch as its plan and its passes take it, made once before anything is written: where it
// reads and writes, the watermark and how it is placed, how files are written, the threads it
// runs on and who hears of it.
struct batchJob {
    std::filesystem::path dir;  // the base directory, as the user gave it
    std::filesystem::path outputdir;
    folderWalk walk;  // the folders the passes list
    watermarkImage watermark;
    watermarkPlacement placement;
    keptFile watermarkFile;  // every mark's file, never written over, whatever name leads to it
    outputSettings output;
    batchObserver& observer;
    workerPool& pool;    // made once for the batch: no picture pays for starting threads
    batchScope scope{};  // the sources it takes: its shard, the files listed (checked) instead of the folders
    doneManifest* done = nullptr;  // with skip-done: what earlier batches made
    // Text whose template names fields: each picture draws its own, and `watermark` is unused.
    std::shared_ptr<const filledTextMarks> filledText{};
    // The marks laid on after the first, in order.
    std::vector<preparedMark> moreMarks{};

    // How many steps run at once: PNG files take the pool for their strips, so a few pictures
    // beside each other keep it busy; libvips's own encoders run on their picture's lane, so
    // there is a lane for every thread.
    runnerBounds boundsFor(bool pngOnly) const;
};

}  // namespace pelmora
