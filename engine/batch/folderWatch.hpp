// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "uniqueFd.hpp"

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

namespace pelmora {

// New and changed files of one folder, each told once it is complete: closed after writing or
// moved in, and then quiet for a while, so that a file written in several goes (closed and opened
// again) is told once, after its last write. Watches from its making on, so nothing that arrives
// while a batch runs is missed.
class folderWatch {
public:
    // Throws pelmoraError when the folder cannot be watched.
    explicit folderWatch(const std::filesystem::path& folder);

    // The names (bare, as in the folder) complete by now, each once; waits up to `wait` for the
    // kernel's news first.
    std::vector<std::filesystem::path> completed(std::chrono::milliseconds wait);

private:
    using clock = std::chrono::steady_clock;
    void readEvents(std::chrono::milliseconds wait);

    uniqueFd fd_;
    std::map<std::filesystem::path, clock::time_point> lastWrite_;  // written or moved in, not yet told
};

}  // namespace pelmora
