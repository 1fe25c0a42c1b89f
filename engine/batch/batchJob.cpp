// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/batchJob.hpp"

#include <algorithm>
#include <cstdint>

#include <unistd.h>

namespace pelmora {

namespace {

// Below this, the pool has no cores to spare while a PNG picture decodes on one of them: a second
// picture beside it would only take memory (and compete for the same cores).
constexpr std::size_t coresForPngLanes = 8;
// A lane for every four cores keeps the decoders of big PNG pictures going while the pool
// compresses; more only hold more files open (photos on 15 cores: 3 lanes 0.84x the time).
constexpr std::size_t maxPngLanes = 4;

// A quarter of the machine's memory for the pictures that libvips's encoders hold whole: on all
// cores, 24-megapixel photos would otherwise take some 200 MiB a lane.
std::size_t memoryForLanes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return SIZE_MAX;
    return std::size_t(pages) / 4 * std::size_t(pageSize);
}

}  // namespace

runnerBounds batchJob::boundsFor(bool pngOnly) const {
    const std::size_t threads = pool.size();
    // Two strips a pool thread keep every thread busy; more only take memory.
    const std::size_t strips = 2 * threads + 2;
    if (!pngOnly) return {.lanes = threads, .pictures = 2 * threads, .strips = strips, .memory = memoryForLanes()};
    const std::size_t lanes = threads >= coresForPngLanes ? std::min(maxPngLanes, threads / 4) : 0;
    return {.lanes = lanes, .pictures = threads, .strips = strips};
}

}  // namespace pelmora
