#include "batch/pendingResults.hpp"

#include "png/bufferedFdWriter.hpp"
#include "png/workerPool.hpp"

namespace pelmora {

pendingResults::pendingResults(std::size_t pictures, std::size_t strips) : maxPictures(pictures), maxStrips(strips) {}

pendingResults pendingResults::forThisThread() {
    const workerPool* pool = poolScope::current();
    const std::size_t threads = pool != nullptr ? pool->size() : 0;
    return {threads, 2 * threads + 2};
}

bool pendingResults::run(const announcement& announce, const std::function<entryOutcome()>& work) {
    if (stopped) return false;
    entryOutcome outcome;
    try {
        // The files before this one reach the disk before any of its bytes do.
        const earlierWritesFirst order([this] {
            for (const entry& waiting : held) waiting.outcome.file->finishWriting();
        });
        outcome = work();
    } catch (...) {
        if (finishAll() && takeTurn(announce)) throw;
        return false;  // stopped before this entry: its failure is not reached
    }
    if (!outcome.file) {
        if (!finishAll() || !takeTurn(announce)) return false;
        if (outcome.done) outcome.done();
        return true;
    }
    held.push_back({announce, std::move(outcome)});
    // Oldest first, and one only once those before it are written in full: no file's bytes reach
    // the disk before those of the files before it.
    for (const entry& waiting : held) {
        pendingFile& file = *waiting.outcome.file;
        file.writeReady();
        if (file.stripsHeld() != 0) break;
        file.finishWriting();
    }
    while (!stopped && (held.size() > maxPictures || (held.size() > 1 && stripsHeld() > maxStrips))) finishOldest();
    return !stopped;
}

bool pendingResults::finishAll() {
    while (!stopped && !held.empty()) finishOldest();
    return !stopped;
}

bool pendingResults::takeTurn(const announcement& announce) {
    if (!stopped && !announce()) stopped = true;
    if (stopped) held.clear();  // made ahead, never to be named
    return !stopped;
}

void pendingResults::finishOldest() {
    entry oldest = std::move(held.front());
    held.pop_front();
    if (!takeTurn(oldest.announce)) return;
    try {
        oldest.outcome.file->commit();
    } catch (const std::exception& error) {
        if (!oldest.outcome.failed) throw;
        oldest.outcome.failed(error);
        return;
    }
    if (oldest.outcome.done) oldest.outcome.done();
}

std::size_t pendingResults::stripsHeld() const {
    std::size_t strips = 0;
    for (const entry& waiting : held) strips += waiting.outcome.file->stripsHeld();
    return strips;
}

}  // namespace pelmora
