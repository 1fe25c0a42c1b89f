#pragma once

#include "png/pendingFile.hpp"

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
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
    // done before the next begins.
    pendingResults(std::size_t pictures, std::size_t strips);
    // Bounds that keep every thread of this thread's pool busy on small pictures, and memory at a
    // few strips a thread; without a pool, one entry at a time.
    static pendingResults forThisThread();

    pendingResults(const pendingResults&) = delete;
    pendingResults& operator=(const pendingResults&) = delete;

    // The next entry: `work` makes its outcome, `announce` tells of it at its turn. An exception
    // from `work` goes on at the entry's turn, after those before it are done (a failure of
    // theirs goes on instead, as it came first). False once a stop was asked for.
    bool run(const announcement& announce, const std::function<entryOutcome()>& work);
    // Finishes every entry held, in order. False once a stop was asked for.
    bool finishAll();

private:
    struct entry {
        announcement announce;
        entryOutcome outcome;
    };

    bool takeTurn(const announcement& announce);
    void finishOldest();
    std::size_t stripsHeld() const;

    const std::size_t maxPictures;
    const std::size_t maxStrips;
    std::deque<entry> held;
    bool stopped = false;
};

}  // namespace pelmora
