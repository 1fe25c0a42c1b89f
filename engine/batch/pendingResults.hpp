#pragma once

#include "png/pendingFile.hpp"
#include "png/workerPool.hpp"

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace pelmora {

// What one entry of a pass came to.
struct entryOutcome {
    std::unique_ptr<pendingFile> file = nullptr;  // none: nothing to write (the entry was refused)
    // Once the file has its name; without a file, at the entry's turn (its skip line).
    std::function<void()> done = nullptr;
    // When the file cannot be finished; none: the failure ends the pass.
    std::function<void(const std::exception&)> failed = nullptr;
};

// One entry of a pass made ready to be computed beside other pictures: read, and its place
// claimed, on the pass's own thread; its pixels then computed and compressed on a lane.
struct laneWork {
    entryOutcome outcome;  // nothing to compute: what the entry came to already (a refusal)
    // Else: computes the file on a lane, beside other pictures, with nothing read from libvips's
    // shared log.
    std::function<entryOutcome()> compute = nullptr;
    // Makes the entry again from its source, as `compute` would, while nothing else runs: where
    // anything went wrong beside others, this alone says what the entry comes to.
    std::function<entryOutcome()> alone = nullptr;
};

// Runs the entries of a pass so that the pool compresses the last strips of one picture while
// the next is computed, yet everything the observer sees and every file kept is as if they were
// written one by one: each entry is announced (the stop check, then "started"), its file named and
// reported only once those before it are done. A stop, or a failure, leaves what was made ahead
// unnamed, as if it had never begun; a file that never gets its name leaves no trace.
class pendingResults {
public:
    // Returns false when a stop was asked for: the entry is not to be reported or written.
    using announcement = std::function<bool()>;

    // Holds at most `pictures` files and `strips` strips in all; with 0 pictures each entry is
    // done before the next begins. Up to `lanes` pictures are computed at once by runBeside; with
    // fewer than 2, one at a time.
    pendingResults(std::size_t pictures, std::size_t strips, std::size_t lanes = 0);
    ~pendingResults();
    // Bounds that keep every thread of this thread's pool busy on small pictures, and memory at a
    // few strips a thread; without a pool, one entry at a time. Where the pool has cores to spare
    // while one picture decodes (8 and more), runBeside computes a picture for every 4 of them
    // at once, up to 4.
    static pendingResults forThisThread();

    pendingResults(const pendingResults&) = delete;
    pendingResults& operator=(const pendingResults&) = delete;

    // The next entry: `work` makes its outcome, `announce` tells of it at its turn. An exception
    // from `work` goes on at the entry's turn, after those before it are done (a failure of
    // theirs goes on instead, as it came first). False once a stop was asked for.
    bool run(const announcement& announce, const std::function<entryOutcome()>& work);
    // As run, with the entry's pixels computed on a lane beside other pictures: `prepare` runs
    // here, in turn, and its `compute` on a lane. Whatever fails beside others is made again
    // alone at its turn (`serially` where `prepare` failed, `alone` where the file did), with
    // nothing after it computed meanwhile, so every outcome and message, and every file a full
    // disk spares, is as when entries are run one by one. After such a failure, or with fewer
    // than 2 lanes, runs `serially` as run does.
    bool runBeside(const announcement& announce, const std::function<laneWork()>& prepare,
                   const std::function<entryOutcome()>& serially);
    // Finishes every entry held, in order. False once a stop was asked for.
    bool finishAll();

private:
    struct entry {
        announcement announce;
        entryOutcome outcome;
        std::future<entryOutcome> computing;  // valid while on a lane and not yet taken
        std::exception_ptr laneFailure;       // what `computing` threw
        std::function<entryOutcome()> alone;  // set for entries computed beside others
    };

    bool takeTurn(const announcement& announce);
    // Finishes the oldest entries until the bounds hold. False once a stop was asked for.
    bool keepWithinBounds();
    void finishOldest();
    static void finish(entryOutcome outcome);
    void makeAgainAlone(entry& first);
    std::size_t stripsHeld() const;
    void writeWhatIsReady();
    void startOnLane(std::function<entryOutcome()> compute, std::future<entryOutcome>& computing);
    std::size_t stillComputing() const;
    static void take(entry& waiting);

    const std::size_t maxPictures;
    const std::size_t maxStrips;
    const std::size_t laneCount;
    bool beside;  // pictures are still computed side by side
    std::deque<entry> held;
    bool stopped = false;
    workerPool* compressing;            // the pool the lanes' files compress on
    std::unique_ptr<workerPool> lanes;  // made on the first entry computed beside others
};

}  // namespace pelmora
