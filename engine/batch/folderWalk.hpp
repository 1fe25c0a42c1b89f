// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchObserver.hpp"
#include "batchScope.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelmora {

// The folders a batch works in, as paths relative to its base ("" is the base itself).
struct folderWalk {
    std::vector<std::filesystem::path> folders;
    std::set<std::filesystem::path> walked;  // the sub-folders among `folders`
    std::optional<batchShard> shard{};       // a sub-folder that cannot be listed is reported by its own shard
    // Sub-folders left out of a recursive walk, with why: the output folder, or one that cannot be
    // listed. They stay entries of their parent, and each one's skip line says why.
    std::map<std::filesystem::path, std::string> unwalked;

    // Why the entry `relative` is a sub-folder this walk left out, or nothing.
    std::optional<std::string> whyNotWalked(const std::filesystem::path& relative) const;

    // The entries of `folder` as paths relative to the base, in listing order, without the
    // sub-folders walked on their own. Throws pelmoraError when the folder cannot be listed.
    std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& base,
                                                 const std::filesystem::path& folder) const;

    // The entries of every folder, listed once before anything is written. A sub-folder that
    // cannot be listed gives its skip line; the base's failure is thrown (pelmoraError).
    std::vector<std::filesystem::path> allEntries(const std::filesystem::path& base, batchObserver& observer) const;
};

// The base alone; with `recursive`, also every folder below it, parents before children in
// listing order. Symbolic links to folders are not followed, and `outputdir` (with everything in
// it) is left out when it lies inside the base, so results are never taken for sources. A
// sub-folder that cannot be listed stays an entry of its parent, passed over like any non-picture.
folderWalk walkFolders(const std::filesystem::path& base, const std::filesystem::path& outputdir, bool recursive);

}  // namespace pelmora
