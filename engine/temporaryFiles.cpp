// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "temporaryFiles.hpp"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

#include <pthread.h>

#include <unistd.h>

namespace pelmora {

namespace {

enum slotState : int { freeSlot, filling, watched, removing };

constexpr std::size_t pathRoom = 4096;

struct watchedFile {
    std::atomic<int> state{freeSlot};
    std::array<char, pathRoom> path{};
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

// A batch writes a few files at once (one per picture in flight); 64 leaves plenty of room.
std::array<watchedFile, 64> watchedFiles;

constexpr std::array<int, 3> endingSignals{SIGINT, SIGTERM, SIGHUP};

// Changes to watched files under way on some thread, and whether a removal has begun; a change
// begun after the removal looked would make a file it never sees.
std::atomic<int> changesUnderWay{0};
std::atomic<bool> ending{false};

// The first ending signal, where it only asks the batch to stop; 0 until one has come.
std::atomic<int> stopSignal{0};

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endingSignals) sigaddset(&set, signal);
    return set;
}

extern "C" void removeWatchedFilesAndEnd(int signal) {
    ending.store(true);
    // A change runs with these signals blocked, so never on this thread, and lasts a few system calls.
    while (changesUnderWay.load() != 0) {
        const timespec pause{0, 100'000};
        ::nanosleep(&pause, nullptr);
    }
    for (watchedFile& file : watchedFiles) {
        int expected = watched;
        if (file.state.compare_exchange_strong(expected, removing)) ::unlink(file.path.data());
    }
    // The signal stays blocked until this handler returns; then its default action ends the process.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The first signal is kept for the batch to see; a second one means the stop takes too long.
extern "C" void askToStopThenEnd(int signal) {
    int none = 0;
    if (stopSignal.compare_exchange_strong(none, signal)) return;
    removeWatchedFilesAndEnd(signal);
}

void installEndingHandlers(void (*handler)(int)) {
    for (const int signal : endingSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        for (const int other : endingSignals) sigaddset(&action.sa_mask, other);
        // The process goes on after a stop is asked for: reads and writes under way carry on.
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

removedOnSignal::removedOnSignal(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length >= pathRoom) return;
    for (std::size_t i = 0; i < watchedFiles.size(); ++i) {
        int expected = freeSlot;
        if (!watchedFiles[i].state.compare_exchange_strong(expected, filling)) continue;
        std::memcpy(watchedFiles[i].path.data(), path, length + 1);
        watchedFiles[i].state.store(watched);
        slot_ = int(i);
        return;
    }
}

removedOnSignal::~removedOnSignal() {
    if (slot_ < 0) return;
    // A handler already removing it owns the slot; the process is ending then anyway.
    int expected = watched;
    watchedFiles[std::size_t(slot_)].state.compare_exchange_strong(expected, freeSlot);
}

temporaryFileChange::temporaryFileChange() {
    const sigset_t signals = endingSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &signals, &previous_);
    changesUnderWay.fetch_add(1);
    if (ending.load()) {
        // The process is ending: the removal waits for no change begun after it looked, and ends
        // the process once done; nothing is made meanwhile.
        changesUnderWay.fetch_sub(1);
        for (;;) ::pause();
    }
}

temporaryFileChange::~temporaryFileChange() {
    changesUnderWay.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void installTemporaryFileRemoval() {
    ignoreSignalsOfFailedWrites();
    installEndingHandlers(removeWatchedFilesAndEnd);
}

void installStopOnFirstSignal() {
    ignoreSignalsOfFailedWrites();
    installEndingHandlers(askToStopThenEnd);
}

void ignoreSignalsOfFailedWrites() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

int recordedStopSignal() { return stopSignal.load(); }

}  // namespace pelmora
