// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/workerPool.hpp"

#include "outputSettings.hpp"
#include "png/cpuQuota.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sched.h>

namespace pelmora {

namespace {

// The fallback serves where the mask cannot be read, as on a machine with more CPUs than cpu_set_t
// holds. hardware_concurrency may itself be 0, hence the minimum of 1.
unsigned affinityCores() {
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cpus));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

unsigned usableCores() {
    // Read again for every batch: a long-lived window may be moved to another cgroup meanwhile.
    const unsigned cores = affinityCores();
    const std::optional<unsigned> quota = processQuotaThreads();
    // With 8 cores, a quota of 16 gives 8 and a quota of 0 gives 1.
    return quota ? std::clamp(*quota, 1u, cores) : cores;
}

unsigned poolThreads(unsigned asked) {
    if (asked != 0) return asked;
    const char* const chosen = std::getenv(threadsVariable);
    if (const std::optional<unsigned> count = threadCountIn(chosen != nullptr ? chosen : "")) return *count;
    return usableCores();
}

workerPool::workerPool(unsigned count) {
    const unsigned wanted = poolThreads(count);
    threads.reserve(wanted);
    try {
        for (unsigned i = 0; i < wanted; ++i) threads.emplace_back([this] { work(); });
    } catch (...) {
        // Fewer threads than wanted still work, but none at all cannot.
        if (threads.empty()) throw;
    }
}

workerPool::~workerPool() {
    {
        std::lock_guard lock(mutex);
        // Set under the lock, so a worker between testing the condition and falling asleep cannot
        // miss the wake-up.
        stopping = true;
    }
    taskAvailable.notify_all();
    for (std::thread& thread : threads) thread.join();
}

void workerPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(task));
    }
    taskAvailable.notify_one();
}

void workerPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex);
            taskAvailable.wait(lock, [&] { return stopping || !tasks.empty(); });
            // Waking to an empty queue means stopping, so threads leave only after the queued
            // tasks are taken.
            if (tasks.empty()) return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        // Run without the lock, so other workers can take tasks and a task may itself submit one.
        task();
    }
}

}  // namespace pelmora
