// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <functional>

namespace pelmora {

class workerPool;

// What one file is written beside: the threads its PNG strips compress on and how many pictures
// share them, what must reach the disk before its first byte, and when its computation is given up.
struct writeContext {
    workerPool* pool = nullptr;  // none: threads made for this file alone
    unsigned sharers = 1;        // pictures written on `pool` at once, each taking that share of its strips
    // Runs before the file's first byte is written: a batch finishes the files before it there, so
    // that a disk that fills up fails the same file as when pictures are written one by one.
    std::function<void()> beforeWriting = nullptr;
    const std::atomic<bool>* abandoned = nullptr;  // true: no more rows are computed (the batch stopped)
};

}  // namespace pelmora
