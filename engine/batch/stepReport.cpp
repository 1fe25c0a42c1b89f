// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/stepReport.hpp"

#include "pelmoraError.hpp"

#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;

// Times a step and builds the report of how it ended. A default time point stands for a clock not
// yet started, so a second start keeps the first time and an unstarted clock gives 0. madeReport
// reads that clock, while failedReport goes by the error's type and step.
void stepClock::start() const {
    if (*began_ == timePoint()) *began_ = std::chrono::steady_clock::now();
}

std::uint64_t stepClock::milliseconds() const {
    if (*began_ == timePoint()) return 0;
    const auto elapsed = std::chrono::steady_clock::now() - *began_;
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

entryReport madeReport(const fs::path& source, entryReport::kind kind, const fs::path& target, const fs::path& written,
                       const stepClock& clock) {
    std::error_code error;
    // Given an error code, file_size does not throw: an unreadable size is reported as 0 and the
    // step still counts as done.
    const std::uintmax_t bytes = fs::file_size(written, error);
    return {.source = source,
            .what = kind,
            .target = target,
            .end = entryReport::outcome::done,
            .bytes = error ? 0 : bytes,
            .milliseconds = clock.milliseconds()};
}

entryReport failedReport(const fs::path& source, entryReport::kind kind, const fs::path& target,
                         const std::exception& error, bool endsBatch) {
    const auto* failure = dynamic_cast<const pelmoraError*>(&error);
    const bool unreadable = failure != nullptr && failure->step() == failedStep::reading;
    entryReport report{.source = source, .what = kind, .target = target, .message = error.what()};
    // Rebuilt without kind and target, which fall back to their defaults.
    if (unreadable && !endsBatch) report = {.source = source, .message = error.what()};
    // A pelmoraError from writing gives failed; one from reading, or another exception type, gives
    // skipped unless endsBatch is set.
    const bool stepFailed = endsBatch || (failure != nullptr && failure->step() == failedStep::writing);
    report.end = stepFailed ? entryReport::outcome::failed : entryReport::outcome::skipped;
    return report;
}

}  // namespace pelmora
