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

// While it lives, PNG files written on this thread without a pool of their own compress on
// `pool`: a batch makes its pool once and every pass and saver below it uses it, unasked. Where
// `sharers` pictures are written at once, each on its own thread, each takes that share of the
// strips the pool is fed, so that memory stays as for one.
class poolScope {
public:
    explicit poolScope(workerPool& pool, unsigned sharers = 1);
    ~poolScope();
    poolScope(const poolScope&) = delete;
    poolScope& operator=(const poolScope&) = delete;

    // The pool of the innermost scope on this thread, or nullptr.
    static workerPool* current();
    // How many pictures share the current pool: 1 outside any scope.
    static unsigned sharers();

private:
    workerPool* previous;
    unsigned previousSharers;
};

}  // namespace pelmora
