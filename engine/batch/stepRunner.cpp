// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/stepRunner.hpp"

#include "imageLibrary.hpp"

#include <algorithm>
#include <chrono>

namespace pelmora {

namespace {

// How often a wait for the lanes looks whether a stop was asked for: well within the second a
// user waits for Stop, and rare enough to cost nothing.
constexpr auto stopPoll = std::chrono::milliseconds(40);
// How often the front's last strips are looked at while lanes work: a picture's tail takes a few
// milliseconds, and a lane that finishes meanwhile must not wait for it.
constexpr auto tailPoll = std::chrono::milliseconds(1);

bool isReady(const std::future<entryOutcome>& computing) {
    return computing.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

stepRunner::stepRunner(batchObserver& observer, workerPool& pool, const runnerBounds& bounds)
    : observer_(observer), pool_(pool), bounds_(bounds) {}

stepRunner::~stepRunner() {
    // The lanes finish what they make before the files they made go.
    lanes_.reset();
}

bool stepRunner::add(stepWork work) {
    if (stopped_) return false;
    steps_.push_back({.work = std::move(work)});
    return advance(false);
}

bool stepRunner::finishAll() { return advance(true); }

// Starts what may start and names what is ready, until the newest step has started (and, with
// `drain`, every step is named).
bool stepRunner::advance(bool drain) {
    for (;;) {
        collectLanes();
        nameReady();
        if (stopped_) return false;
        if (startNext()) continue;
        const bool waiting = std::any_of(steps_.begin(), steps_.end(),
                                         [](const held& step) { return step.now == progress::waiting; });
        if (steps_.empty() || (!drain && !waiting && withinBounds())) return true;
        waitForProgress();
    }
}

bool stepRunner::startNext() {
    const auto next = std::find_if(steps_.begin(), steps_.end(),
                                   [](const held& step) { return step.now == progress::waiting; });
    if (next == steps_.end()) return false;
    if (bounds_.lanes < 2) {
        // One after another: only what the bounds let wait for its name is made ahead.
        if (next != steps_.begin() && !withinBounds()) return false;
        makeHere(*next);
        return true;
    }
    if (onLanes_ >= bounds_.lanes || (next != steps_.begin() && !withinBounds())) return false;
    // Pictures whose encoders hold them whole wait while the lanes hold what memory allows.
    if (onLanes_ > 0 && next->work.memory > bounds_.memory - std::min(bounds_.memory, memoryOnLanes_)) return false;
    startOnLane(*next);
    return true;
}

void stepRunner::startOnLane(held& step) {
    if (!lanes_) lanes_ = std::make_unique<workerPool>(static_cast<unsigned>(bounds_.lanes));
    auto result = std::make_shared<std::promise<entryOutcome>>();
    step.computing = result->get_future();
    step.now = progress::onLane;
    step.beside = true;
    ++onLanes_;
    memoryOnLanes_ += step.work.memory;
    // Each lane's PNG strips take their share of the pool, so that memory stays as for one picture.
    const std::size_t sharers = bounds_.pngSharers != 0 ? std::min(bounds_.pngSharers, bounds_.lanes) : bounds_.lanes;
    const writeContext beside{.pool = &pool_, .sharers = static_cast<unsigned>(sharers), .abandoned = &abandoned_};
    lanes_->submit([this, result, make = step.work.make, beside] {
        {
            const sharedImageLibraryLog besideOthers;
            try {
                result->set_value(make(beside));
            } catch (...) {
                result->set_exception(std::current_exception());
            }
        }
        {
            const std::lock_guard lock(laneMutex_);
            ++lanesFinished_;
        }
        laneDone_.notify_all();
    });
}

void stepRunner::makeHere(held& step) {
    // The files made ahead reach the disk before any byte this one writes while it is made: a disk
    // that fills up fails the same file as when steps are made one by one. Once made, its bytes
    // follow in plan order anyway, so the hook its writer keeps does nothing after that.
    const auto making = std::make_shared<bool>(true);
    const writeContext alone{.pool = &pool_,
                             .beforeWriting =
                                 [this, making] {
                                     if (!*making) return;
                                     for (held& earlier : steps_)
                                         if (earlier.now == progress::made && earlier.outcome.file)
                                             earlier.outcome.file->finishWriting();
                                 },
                             .abandoned = &abandoned_};
    try {
        step.outcome = step.work.make(alone);
    } catch (...) {
        step.failure = std::current_exception();
    }
    *making = false;
    step.now = progress::made;
}

void stepRunner::collectLanes() {
    for (held& step : steps_) {
        if (step.now != progress::onLane || !isReady(step.computing)) continue;
        try {
            step.outcome = step.computing.get();
        } catch (...) {
            step.failure = std::current_exception();
        }
        step.now = progress::made;
        --onLanes_;
        memoryOnLanes_ -= step.work.memory;
    }
}

// Oldest first, and each only once those before it are written in full: no file's bytes reach the
// disk before those of the files before it.
void stepRunner::writeWhatIsReady() {
    for (held& step : steps_) {
        if (step.now != progress::made || step.failure) break;
        if (!step.outcome.file) continue;
        pendingFile& file = *step.outcome.file;
        file.writeReady();
        if (file.stripsHeld() == 0) file.finishWriting();
        if (!file.finished()) break;
    }
}

bool stepRunner::frontIsReady() const {
    if (steps_.empty()) return false;
    const held& front = steps_.front();
    return front.now == progress::made && (!front.outcome.file || front.outcome.file->finished());
}

// Asks for a stop before each step is named: one asked for after a step keeps the steps made by
// then, not every step made later.
void stepRunner::nameReady() {
    writeWhatIsReady();
    while (!stopped_) {
        if (observer_.stopRequested()) {
            stopNow();
            return;
        }
        if (!frontIsReady()) return;
        nameFront();
        writeWhatIsReady();
    }
}

void stepRunner::nameFront() {
    held step = std::move(steps_.front());
    steps_.pop_front();
    step.work.started();
    commitFile(step);
    if (step.failure && step.beside) {
        makeAgainAlone(step);
        return;
    }
    finish(step);
}

// Gives the step's file its name; a failure becomes the step's.
void stepRunner::commitFile(held& step) {
    if (step.failure || !step.outcome.file) return;
    try {
        step.outcome.file->commit();
    } catch (...) {
        step.failure = std::current_exception();
    }
}

// Tells of a step whose file has its name, or gives its failure: the step's own skip, or the end
// of the run.
void stepRunner::finish(const held& step) {
    if (!step.failure) {
        if (step.outcome.done) step.outcome.done();
        return;
    }
    try {
        std::rethrow_exception(step.failure);
    } catch (const std::exception& error) {
        if (!step.work.absorb || !step.work.absorb(error)) throw;
    }
}

// The failure may be another step's (libvips's log is shared, and a full disk holds the bytes of
// the steps after it too): those are dropped, their files unnamed and their space given back,
// before the step is made here.
void stepRunner::makeAgainAlone(held& step) {
    dropLaterSteps();
    step = held{.work = std::move(step.work)};
    makeHere(step);
    commitFile(step);
    finish(step);
}

void stepRunner::dropLaterSteps() {
    for (held& later : steps_) {
        if (later.now == progress::onLane) later.computing.wait();
        later = held{.work = std::move(later.work)};
    }
    onLanes_ = 0;
    memoryOnLanes_ = 0;
}

// The steps made by now are kept, in order, as far as none before them is missing; those in flight
// give up, and the rest are dropped. A step that failed is not made again.
void stepRunner::stopNow() {
    stopped_ = true;
    abandoned_ = true;
    for (held& step : steps_)
        if (step.now == progress::onLane) step.computing.wait();
    collectLanes();
    while (!steps_.empty()) {
        held& front = steps_.front();
        if (front.now != progress::made || front.failure) break;
        held step = std::move(front);
        steps_.pop_front();
        step.work.started();
        commitFile(step);
        // A failure is no longer reached: a stopped batch names what it finished, no more.
        if (step.failure) break;
        finish(step);
    }
    steps_.clear();
}

void stepRunner::waitForProgress() {
    held& front = steps_.front();
    const bool frontMade = front.now == progress::made;
    if (frontMade && bounds_.lanes < 2) {
        // Its last strips are on the pool, and nothing else can go on meanwhile.
        if (front.outcome.file) front.outcome.file->finishWriting();
        return;
    }
    // A lane that finishes wakes the wait at once; the front's last strips, which tell no one,
    // are looked at again soon.
    std::unique_lock lock(laneMutex_);
    laneDone_.wait_for(lock, frontMade ? tailPoll : stopPoll, [this] { return lanesFinished_ != lanesSeen_; });
    lanesSeen_ = lanesFinished_;
}

bool stepRunner::withinBounds() const {
    std::size_t unnamed = 0;
    for (const held& step : steps_)
        if (step.now != progress::waiting) ++unnamed;
    return unnamed <= bounds_.pictures && (unnamed <= 1 || stripsHeld() <= bounds_.strips);
}

std::size_t stepRunner::stripsHeld() const {
    std::size_t strips = 0;
    for (const held& step : steps_)
        if (step.now == progress::made && step.outcome.file) strips += step.outcome.file->stripsHeld();
    return strips;
}

}  // namespace pelmora
