// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchObserver.hpp"

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>

namespace pelmora {

// When a step's making began. Copies of one clock share it; it starts at the step's first making
// (a step may be made twice: again alone), on whichever thread makes it.
class stepClock {
public:
    void start() const;
    std::uint64_t milliseconds() const;

private:
    using timePoint = std::chrono::steady_clock::time_point;
    std::shared_ptr<timePoint> began_ = std::make_shared<timePoint>();
};

// What a step whose file now has its name at `written` (relative to its folder: `target`) tells.
entryReport madeReport(const std::filesystem::path& source, entryReport::kind kind, const std::filesystem::path& target,
                       const std::filesystem::path& written, const stepClock& clock);

// What a step that failed with `error` tells: an entry that is no picture is skipped as such; any
// other failure is the step's own, and `endsBatch` says whether the batch goes on after it.
entryReport failedReport(const std::filesystem::path& source, entryReport::kind kind,
                         const std::filesystem::path& target, const std::exception& error, bool endsBatch);

}  // namespace pelmora
