// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/batchJob.hpp"

#include <filesystem>
#include <map>
#include <vector>

namespace pelmora {

// Whether the job's output folder is its base, where results lie beside their sources.
bool writesIntoItsBase(const batchJob& job);

// A batch written into its own base (output folder = base) finds the results an earlier batch
// wrote there beside their sources. They are no pictures to watermark again: each is made again
// from its source, which the mark it carries names (a copy's mark or a result's), as the default
// batch makes its copies again.
class earlierResults {
public:
    // The entries of `entries` (relative to the base) that carry the mark of another entry of the
    // same folder; none unless the job writes into its base.
    earlierResults(const batchJob& job, const std::vector<std::filesystem::path>& entries);

    bool contains(const std::filesystem::path& entry) const { return sourceOf_.contains(entry); }

    // `entries` without the earlier results.
    std::vector<std::filesystem::path> sources(const std::vector<std::filesystem::path>& entries) const;

    // Each earlier result that no result of this batch replaces gets its skip line: it is left as
    // it is. `replaced` are the results (relative to the output folder) this batch writes.
    void skipThoseNotReplaced(const batchJob& job, const std::vector<std::filesystem::path>& replaced) const;

private:
    std::map<std::filesystem::path, std::filesystem::path> sourceOf_;
};

}  // namespace pelmora
