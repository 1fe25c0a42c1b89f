// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include <signal.h>

namespace pelmora {

// While it lives, `path` (a temporary file of ours that has a name) is removed should SIGINT,
// SIGTERM or SIGHUP end the process. Registering and the removal are signal-safe and lock-free; when
// all places are taken, or the path is too long, the file is simply not watched.
class removedOnSignal {
public:
    explicit removedOnSignal(const std::filesystem::path& path) : removedOnSignal(path.c_str()) {}
    // Allocates nothing, so it may be made inside a temporaryFileChange.
    explicit removedOnSignal(const char* path);
    removedOnSignal(const removedOnSignal&) = delete;
    removedOnSignal& operator=(const removedOnSignal&) = delete;
    ~removedOnSignal();

private:
    int slot_ = -1;
};

// While it lives, a watched file may be made, named or given up without a signal slipping in
// between: the ending signals wait on this thread, and a removal running on another thread waits
// for the change to end. Between making a file and watching it, a signal would leave the file
// behind; between renaming and ending the watch, it would remove a name no longer ours.
// Hold it only around system calls: nothing in between may take a lock or allocate memory.
class temporaryFileChange {
public:
    temporaryFileChange();
    temporaryFileChange(const temporaryFileChange&) = delete;
    temporaryFileChange& operator=(const temporaryFileChange&) = delete;
    ~temporaryFileChange();

private:
    sigset_t previous_{};
};

// Installs the handlers that remove the watched files and then end the process as the signal
// would have. Signals that were ignored when the program started stay ignored.
void installTemporaryFileRemoval();

// As installTemporaryFileRemoval, except that the first of these signals only is recorded, for a
// batch to stop by itself; the second removes the watched files and ends the process.
void installStopOnFirstSignal();

// SIGPIPE and SIGXFSZ ignored, for a program's entry: a closed pipe or a file-size limit then
// fails the write with EPIPE or EFBIG, which is reported and cleaned up like any failed write,
// instead of ending the process without a word and leaving a named temporary file behind.
void ignoreSignalsOfFailedWrites();

// The first ending signal recorded by installStopOnFirstSignal's handlers, or 0 while none came.
int recordedStopSignal();

}  // namespace pelmora
