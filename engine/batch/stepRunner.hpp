// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchObserver.hpp"
#include "png/pendingFile.hpp"
#include "png/writeContext.hpp"
#include "png/workerPool.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace pelmora {

// The words of this runner:
// - A step: one copy or one result of a batch, in the order of the plan.
// - Its outcome: the file it made, complete but not yet under its name, and what to tell once it
//   has it; a step with nothing to write (a refusal) has only what to tell (its skip line).
// - Named: the file gets its name and the observer hears of it. Steps are named in plan order,
//   each as soon as it is made and every step before it is named; nothing waits for a batch of
//   them.
// - A lane: a thread that makes one step beside the others. libvips's error log is the whole
//   process's, so a lane never reads it: a step that fails on a lane, for whatever reason, is
//   made again alone at its turn.
// - Made again alone: on the batch's own thread, with every step after it dropped unnamed and
//   nothing else computing, so that its message, and every file a full disk spares, are those of
//   one picture at a time. The steps after it then go back on the lanes.
// - Stopped: asked through the observer, looked at before each step is named and while waiting.
//   The steps made by then are named (a prefix of the plan); those in flight give up their
//   computation and are dropped unnamed.

// What one step came to.
struct entryOutcome {
    std::unique_ptr<pendingFile> file = nullptr;  // none: nothing to write (the step was refused)
    // Once the file has its name; without a file, at the step's turn (its skip line).
    std::function<void()> done = nullptr;
};

// One step as the runner takes it.
struct stepWork {
    // Makes the outcome, its file written as `beside` says; runs on a lane beside other steps, or
    // here. May run twice (again alone).
    std::function<entryOutcome(const writeContext& beside)> make;
    // Tells of the step at its turn, just before it is named or fails.
    std::function<void()> started = [] {};
    // Bytes the step holds while it is made (an encoder that keeps the whole picture); 0: little.
    std::size_t memory = 0;
    // Turns a failure of the step into its own skip, and says whether it did; where it does not
    // (or there is none), the failure ends the run.
    std::function<bool(const std::exception&)> absorb = nullptr;
};

// How much a run may do at once.
struct runnerBounds {
    std::size_t lanes = 0;     // steps made beside each other; below 2, one after another here
    std::size_t pictures = 0;  // steps made and not yet named; 0: each named before the next begins
    std::size_t strips = 0;    // PNG strips those hold in memory, in all
    // What the steps on lanes may hold at once, in all (their `memory`); one lane is always let run.
    std::size_t memory = SIZE_MAX;
    // PNG files written on lanes at once, each taking that share of the pool's strips; 0: as
    // many as there are lanes.
    std::size_t pngSharers = 0;
};

class stepRunner {
public:
    // PNG files compress on `pool`, which outlives the runner.
    stepRunner(batchObserver& observer, workerPool& pool, const runnerBounds& bounds);
    // Waits for the lanes; what was never named leaves no trace.
    ~stepRunner();
    stepRunner(const stepRunner&) = delete;
    stepRunner& operator=(const stepRunner&) = delete;

    // Takes the next step and names whatever is ready. A failure that ends the run is thrown at its
    // step's turn, after every step before it is named. False once stopped.
    bool add(stepWork work);
    // Names every step taken, in order. False once stopped.
    bool finishAll();

private:
    enum class progress { waiting, onLane, made };
    struct held {
        stepWork work;
        progress now = progress::waiting;
        std::future<entryOutcome> computing{};  // while on a lane
        entryOutcome outcome{};
        std::exception_ptr failure{};
        bool beside = false;  // made on a lane, so any failure is made again alone
    };

    bool advance(bool drain);
    bool startNext();
    void startOnLane(held& step);
    void makeHere(held& step);
    void collectLanes();
    void writeWhatIsReady();
    bool frontIsReady() const;
    void nameReady();
    void nameFront();
    void makeAgainAlone(held& step);
    static void commitFile(held& step);
    static void finish(const held& step);
    void dropLaterSteps();
    void stopNow();
    void waitForProgress();
    bool withinBounds() const;
    std::size_t stripsHeld() const;

    batchObserver& observer_;
    workerPool& pool_;
    const runnerBounds bounds_;
    std::deque<held> steps_;
    std::size_t onLanes_ = 0;
    std::size_t memoryOnLanes_ = 0;
    bool stopped_ = false;
    std::atomic<bool> abandoned_ = false;  // set once stopped: what is in flight gives up
    std::mutex laneMutex_;
    std::condition_variable laneDone_;
    std::size_t lanesFinished_ = 0;  // under laneMutex_
    std::size_t lanesSeen_ = 0;
    std::unique_ptr<workerPool> lanes_;  // last: its threads use the members above
};

}  // namespace pelmora
