// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchScope.hpp"
#include "outputSettings.hpp"

#include <filesystem>
#include <set>
#include <vector>

namespace pelmora {

// Which entries of a listing a shard takes. A source is its shard's by its own name; a PNG copy
// (NAME.png beside a listed NAME that is not PNG-named) and the result made from it belong to the
// source's shard, whether the copy is there yet or not, so that no machine watches another's
// copies appear.
class entryOwners {
public:
    // `entries`: the whole listing, every shard's.
    entryOwners(const batchScope& scope, const std::vector<std::filesystem::path>& entries);

    bool owns(const std::filesystem::path& entry) const;

private:
    const batchScope& scope_;
    std::set<std::filesystem::path> copiedSources_;  // the entries that are not PNG-named
};

// The entries of other shards that may claim one of this shard's result names first: the only
// ones whose results the shard must plan as well (not write), so that which source keeps a name
// never depends on which shard runs.
class rivalEntries {
public:
    rivalEntries(const batchScope& scope, outputFormat format, const std::vector<std::filesystem::path>& entries);

    // Whether the entry `entry`, not this shard's, could take a name one of this shard's wants.
    bool mayTakeOurs(const std::filesystem::path& entry) const;

private:
    outputFormat format_;
    std::set<std::filesystem::path> wanted_;  // every name this shard's results may take
};

}  // namespace pelmora
