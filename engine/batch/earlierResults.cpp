// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/earlierResults.hpp"

#include "batch/copyMark.hpp"
#include "batch/entryNames.hpp"
#include "batch/resultMark.hpp"
#include "batch/skipLine.hpp"
#include "pelmoraError.hpp"

#include <algorithm>
#include <optional>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// The entry of the same folder as `entry` that its mark names, if any but itself. A result's mark
// names its source even where that is gone: the result is never a picture to watermark again. A
// copy whose source is gone is a picture like any other, as with copies.
std::optional<fs::path> markedSource(const batchJob& job, const fs::path& entry,
                                     const std::vector<fs::path>& entries) {
    const fs::path file = entryPath(job.dir, entry);
    const std::optional<std::string> copyOf = readCopyMark(file);
    const std::optional<std::string> resultOf = copyOf ? std::nullopt : readResultMark(file);
    if (!copyOf && !resultOf) return std::nullopt;
    for (const fs::path& other : entries) {
        if (other == entry || other.parent_path() != entry.parent_path()) continue;
        if ((copyOf && *copyOf == copyMarkFor(other.filename())) || (resultOf && *resultOf == resultMarkFor(other)))
            return other;
    }
    if (resultOf) return entry.parent_path() / *resultOf;
    return std::nullopt;
}

}  // namespace

bool writesIntoItsBase(const batchJob& job) {
    std::error_code error;
    return fs::equivalent(job.dir, job.outputdir, error) && !error;
}

earlierResults::earlierResults(const batchJob& job, const std::vector<fs::path>& entries) {
    if (!writesIntoItsBase(job)) return;
    for (const fs::path& entry : entries)
        if (auto source = markedSource(job, entry, entries)) sourceOf_.emplace(entry, std::move(*source));
}

std::vector<fs::path> earlierResults::sources(const std::vector<fs::path>& entries) const {
    std::vector<fs::path> kept;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept),
                 [this](const fs::path& entry) { return !contains(entry); });
    return kept;
}

void earlierResults::skipThoseNotReplaced(const batchJob& job, const std::vector<fs::path>& replaced) const {
    for (const auto& [entry, source] : sourceOf_) {
        if (std::find(replaced.begin(), replaced.end(), entry) != replaced.end()) continue;
        skipEntry(job.observer, entry,
                  "not watermarked: " + displayPath(entryPath(job.dir, entry)) + " is Pelmora's result of " +
                      displayPath(source.filename()) + ", not a picture to watermark again");
    }
}

}  // namespace pelmora
