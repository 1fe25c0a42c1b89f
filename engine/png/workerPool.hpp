// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pelmora {

// The cores this process may use: the affinity mask, which follows taskset and cpusets, or fewer
// where the CPU quota of its cgroup grants less time than that.
unsigned usableCores();

// The size of a pool: `asked` where it is not 0, else PELMORA_THREADS where it holds a valid count
// (threadCountIn), else usableCores(). An invalid PELMORA_THREADS is the command line's to refuse.
unsigned poolThreads(unsigned asked);

// A fixed set of threads, made once (for a whole batch) and fed tasks in the order they come, so
// that no picture pays for starting threads and no thread leaves a malloc arena behind per picture.
// Tasks must not throw; whoever submits one keeps what it uses alive until it has run.
class workerPool {
public:
    // `threads` 0 means poolThreads(0).
    explicit workerPool(unsigned threads = 0);
    // Runs the tasks already queued, then ends the threads.
    ~workerPool();
    workerPool(const workerPool&) = delete;
    workerPool& operator=(const workerPool&) = delete;

    unsigned size() const { return static_cast<unsigned>(threads.size()); }
    void submit(std::function<void()> task);

private:
    void work();

    std::mutex mutex;
    std::condition_variable taskAvailable;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace pelmora
