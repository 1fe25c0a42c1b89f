#include "batch/pendingResults.hpp"

#include "imageLibrary.hpp"
#include "png/bufferedFdWriter.hpp"

#include <algorithm>
#include <chrono>

namespace pelmora {

namespace {

// Below this, the pool has no cores to spare while a picture decodes on one of them: a second
// picture beside it would only take memory (and compete for the same cores).
constexpr unsigned coresForLanes = 8;
// A lane for every four cores keeps the decoders of the big pictures going while the pool
// compresses; more only hold more files open (photos on 15 cores: 3 lanes 0.84x the time).
constexpr std::size_t maxLanes = 4;

bool isReady(const std::future<entryOutcome>& computing) {
    return computing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

pendingResults::pendingResults(std::size_t pictures, std::size_t strips, std::size_t lanes)
    : maxPictures(pictures),
      maxStrips(strips),
      laneCount(lanes),
      beside(lanes >= 2),
      compressing(poolScope::current()) {
    if (compressing == nullptr) beside = false;
}

pendingResults::~pendingResults() {
    // The lanes finish what they compute before the files they made go.
    lanes.reset();
}

pendingResults pendingResults::forThisThread() {
    const workerPool* pool = poolScope::current();
    const std::size_t threads = pool != nullptr ? pool->size() : 0;
    return {threads, 2 * threads + 2, threads >= coresForLanes ? std::min<std::size_t>(maxLanes, threads / 4) : 0};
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
    held.push_back({announce, std::move(outcome), {}, nullptr, nullptr});
    writeWhatIsReady();
    return keepWithinBounds();
}

bool pendingResults::runBeside(const announcement& announce, const std::function<laneWork()>& prepare,
                               const std::function<entryOutcome()>& serially) {
    if (stopped) return false;
    if (!beside) return run(announce, serially);
    laneWork work;
    try {
        work = prepare();
    } catch (...) {
        // Read while other pictures were computed, whose errors share libvips's log: read again
        // with nothing beside it, where the log is its own, and so are the pictures after it.
        if (!finishAll()) return false;
        beside = false;
        return run(announce, serially);
    }
    if (!work.compute) {
        if (!finishAll() || !takeTurn(announce)) return false;
        if (work.outcome.done) work.outcome.done();
        return true;
    }
    // No more pictures computed at once than there are lanes: each holds its strips and buffers.
    while (stillComputing() >= laneCount) {
        for (entry& waiting : held) {
            if (!waiting.computing.valid() || isReady(waiting.computing)) continue;
            waiting.computing.wait();
            break;
        }
        writeWhatIsReady();
    }
    held.push_back({announce, {}, {}, nullptr, work.alone});
    startOnLane(std::move(work.compute), held.back().computing);
    writeWhatIsReady();
    return keepWithinBounds();
}

void pendingResults::startOnLane(std::function<entryOutcome()> compute, std::future<entryOutcome>& computing) {
    if (!lanes) lanes = std::make_unique<workerPool>(static_cast<unsigned>(laneCount));
    auto result = std::make_shared<std::promise<entryOutcome>>();
    computing = result->get_future();
    lanes->submit(
        [result, compute = std::move(compute), pool = compressing, sharers = static_cast<unsigned>(laneCount)] {
            const poolScope usePool(*pool, sharers);
            const sharedImageLibraryLog besideOthers;
            try {
                result->set_value(compute());
            } catch (...) {
                result->set_exception(std::current_exception());
            }
        });
}

// What a lane made of `waiting`, once it has; nothing to take for entries made here.
void pendingResults::take(entry& waiting) {
    if (!waiting.computing.valid()) return;
    try {
        waiting.outcome = waiting.computing.get();
    } catch (...) {
        waiting.laneFailure = std::current_exception();
    }
}

std::size_t pendingResults::stillComputing() const {
    std::size_t computing = 0;
    for (const entry& waiting : held)
        if (waiting.computing.valid() && !isReady(waiting.computing)) ++computing;
    return computing;
}

// Oldest first, and one only once those before it are written in full: no file's bytes reach the
// disk before those of the files before it. Files a lane made are taken as they are ready.
void pendingResults::writeWhatIsReady() {
    for (entry& waiting : held) {
        if (waiting.computing.valid() && !isReady(waiting.computing)) break;
        take(waiting);
        if (!waiting.outcome.file) break;
        pendingFile& file = *waiting.outcome.file;
        file.writeReady();
        if (file.stripsHeld() != 0) break;
        file.finishWriting();
    }
}

bool pendingResults::keepWithinBounds() {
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
    take(oldest);
    if (!oldest.alone) {
        finish(std::move(oldest.outcome));
        return;
    }
    try {
        if (oldest.laneFailure) std::rethrow_exception(oldest.laneFailure);
        oldest.outcome.file->commit();
    } catch (...) {
        makeAgainAlone(oldest);
        return;
    }
    if (oldest.outcome.done) oldest.outcome.done();
}

void pendingResults::finish(entryOutcome outcome) {
    if (outcome.file) {
        try {
            outcome.file->commit();
        } catch (const std::exception& error) {
            if (!outcome.failed) throw;
            outcome.failed(error);
            return;
        }
    }
    if (outcome.done) outcome.done();
}

// The failure may be another picture's (libvips's log is shared, and a full disk holds the bytes
// of the pictures after it too): the pictures after it are dropped, their files unnamed and their
// space given back, and from here on the pass runs one picture at a time, as it would have.
void pendingResults::makeAgainAlone(entry& first) {
    beside = false;
    for (entry& later : held) {
        if (later.computing.valid()) later.computing.wait();
        later.computing = {};
        later.outcome.file.reset();
    }
    lanes.reset();
    finish(first.alone());
    while (!held.empty()) {
        entry next = std::move(held.front());
        held.pop_front();
        if (!takeTurn(next.announce)) return;
        finish(next.alone());
    }
}

std::size_t pendingResults::stripsHeld() const {
    std::size_t strips = 0;
    for (const entry& waiting : held)
        if (waiting.outcome.file) strips += waiting.outcome.file->stripsHeld();
    return strips;
}

}  // namespace pelmora
