// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/entryOwners.hpp"

#include "batch/entryNames.hpp"

#include <algorithm>
#include <string>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// The entry whose copy `name` would be ("a.jpg" for "a.jpg.png").
fs::path copiedName(const fs::path& name) {
    const std::string& text = name.native();
    return fs::path(text.substr(0, text.size() - 4));
}

// Every name the result of `name` may take: with `same` its own name or its copy name, as its
// format decides; with png the one name it gives; otherwise that name, or where that is the
// source's own (in place) the name beside it.
std::vector<fs::path> possibleResults(const fs::path& name, outputFormat format) {
    if (format == outputFormat::same) return {name, copyNameFor(name)};
    const resultFile result = resultFor(name, format, std::nullopt);
    if (format == outputFormat::png || result.name != name) return {result.name};
    return {result.name, besideNameFor(name, result.format)};
}

}  // namespace

entryOwners::entryOwners(const batchScope& scope, const std::vector<fs::path>& entries) : scope_(scope) {
    if (!scope.shard) return;
    for (const fs::path& entry : entries)
        if (!isPngName(entry)) copiedSources_.insert(entry);
}

bool entryOwners::owns(const fs::path& entry) const {
    if (!scope_.shard) return true;
    if (isPngName(entry)) {
        const fs::path source = copiedName(entry);
        if (copiedSources_.contains(source)) return scope_.shard->owns(source);
    }
    return scope_.shard->owns(entry);
}

rivalEntries::rivalEntries(const batchScope& scope, outputFormat format, const std::vector<fs::path>& entries)
    : format_(format) {
    if (!scope.shard) return;
    for (const fs::path& entry : entries)
        if (scope.shard->owns(entry))
            for (fs::path& name : possibleResults(entry, format)) wanted_.insert(std::move(name));
}

bool rivalEntries::mayTakeOurs(const fs::path& entry) const {
    const std::vector<fs::path> names = possibleResults(entry, format_);
    return std::any_of(names.begin(), names.end(), [this](const fs::path& name) { return wanted_.contains(name); });
}

}  // namespace pelmora
