#pragma once

#include <filesystem>

namespace pelmora {

// While it lives, `path` (a temporary file of ours that has a name) is removed should SIGINT,
// SIGTERM or SIGHUP end the process. Registering and the removal are signal-safe and lock-free; when
// all places are taken, or the path is too long, the file is simply not watched.
class removedOnSignal {
public:
    explicit removedOnSignal(const std::filesystem::path& path);
    removedOnSignal(const removedOnSignal&) = delete;
    removedOnSignal& operator=(const removedOnSignal&) = delete;
    ~removedOnSignal();

private:
    int slot_ = -1;
};

// Installs the handlers that remove the watched files and then end the process as the signal
// would have. Signals that were ignored when the program started stay ignored.
void installTemporaryFileRemoval();

}  // namespace pelmora
