// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/folderWalk.hpp"

#include "batch/directoryListing.hpp"
#include "batch/entryNames.hpp"
#include "batch/skipLine.hpp"
#include "pelmoraError.hpp"

#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Finds the folders a batch works in and lists their entries, as paths relative to the base.
// walkFolders starts from the base, held as the empty path, and walkBelow descends from there,
// putting each sub-folder in either walked or unwalked. entriesOf lists a folder afresh and drops
// just the names in walked, so a folder left out still appears as an entry of its parent, where
// whyNotWalked gives the reason. allEntries joins those lists folder by folder.
fs::path relativeEntry(const fs::path& folder, const fs::path& name) { return folder.empty() ? name : folder / name; }

fs::path folderPath(const fs::path& base, const fs::path& folder) {
    return folder.empty() ? base : entryPath(base, folder);
}

// Compares the folders themselves, not their spelling, so a relative or differently written path
// to the output folder still matches. A failed comparison counts as no match.
bool isOutputFolder(const fs::path& candidate, const fs::path& outputdir) {
    std::error_code error;
    return fs::equivalent(candidate, outputdir, error) && !error;
}

// Why a sub-folder is not walked; nothing when it is walked, or is no folder at all.
std::optional<std::string> unwalkableBecause(const fs::path& candidate, const fs::path& outputdir, bool& folder) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a folder is no folder here and the
    // walk cannot loop through it.
    folder = fs::is_directory(fs::symlink_status(candidate, error)) && !error;
    if (!folder) return std::nullopt;
    if (isOutputFolder(candidate, outputdir)) return "not walked: " + displayPath(candidate) + " is the output folder";
    // Opened just to learn whether the folder can be listed, so that the reason is known before it
    // would join walked.
    fs::directory_iterator probe(candidate, error);
    if (error) return cannotReadFolder(candidate, describeErrno(error.value())).what();
    return std::nullopt;
}

void walkBelow(const fs::path& base, const fs::path& outputdir, const fs::path& folder, folderWalk& walk) {
    std::vector<fs::path> names;
    try {
        names = listDirectory(folderPath(base, folder));
    } catch (const pelmoraError&) {
        return;  // the passes meet the same failure and report it
    }
    for (const fs::path& name : names) {
        const fs::path relative = relativeEntry(folder, name);
        bool folder = false;
        if (auto why = unwalkableBecause(entryPath(base, relative), outputdir, folder)) {
            walk.unwalked.emplace(relative, std::move(*why));
            // Not added to walked, so entriesOf keeps it among its parent's entries; nothing below
            // it is visited.
            continue;
        }
        if (!folder) continue;
        walk.folders.push_back(relative);
        walk.walked.insert(relative);
        walkBelow(base, outputdir, relative, walk);
    }
}

}  // namespace

std::vector<fs::path> folderWalk::entriesOf(const fs::path& base, const fs::path& folder) const {
    std::vector<fs::path> entries;
    for (const fs::path& name : listDirectory(folderPath(base, folder))) {
        fs::path relative = relativeEntry(folder, name);
        if (!walked.contains(relative)) entries.push_back(std::move(relative));
    }
    return entries;
}

std::optional<std::string> folderWalk::whyNotWalked(const fs::path& relative) const {
    const auto found = unwalked.find(relative);
    if (found == unwalked.end()) return std::nullopt;
    return found->second;
}

folderWalk walkFolders(const fs::path& base, const fs::path& outputdir, bool recursive) {
    folderWalk walk;
    walk.folders.emplace_back();
    if (recursive) walkBelow(base, outputdir, {}, walk);
    return walk;
}

std::vector<fs::path> folderWalk::allEntries(const fs::path& base, batchObserver& observer) const {
    std::vector<fs::path> entries;
    for (const fs::path& folder : folders) {
        try {
            std::vector<fs::path> names = entriesOf(base, folder);
            entries.insert(entries.end(), names.begin(), names.end());
        } catch (const pelmoraError& error) {
            // Without the base there is no batch, so its failure ends the listing; a sub-folder's
            // costs only its own entries, and with shards only the owner reports it.
            if (folder.empty()) throw;
            if (!shard || shard->owns(folder)) skipEntry(observer, folder, error.what());
        }
    }
    return entries;
}

}  // namespace pelmora
