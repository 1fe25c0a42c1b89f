// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/batchJob.hpp"
#include "batch/folderWalk.hpp"
#include "pixels/watermarkImage.hpp"
#include "png/workerPool.hpp"

#include <filesystem>

namespace pelmora::testing {

// A job to run one pass on its own, made as a batch makes it, on a pool of `threads` threads
// (0: one per usable core).
class passJob {
public:
    passJob(const std::filesystem::path& base, const std::filesystem::path& out, watermarkImage mark,
            batchObserver& observer, unsigned threads = 0, outputSettings output = {})
        : pool(threads),
          job{.dir = base,
              .outputdir = out,
              .walk = walkFolders(base, out, output.recursive),
              .watermark = std::move(mark),
              .placement = {},
              .watermarkFile = {},
              .output = output,
              .observer = observer,
              .pool = pool} {}

    workerPool pool;
    batchJob job;
};

// A small watermark for passes whose pictures it never reaches.
inline watermarkImage unusedWatermark() {
    const vips::VImage grey = vips::VImage::black(2, 2);
    return watermarkImage::fromColourAndMask(grey.cast(VIPS_FORMAT_UCHAR), grey.cast(VIPS_FORMAT_FLOAT));
}

}  // namespace pelmora::testing
