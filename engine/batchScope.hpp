// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace pelmora {

// One of `count` slices of a batch, for many machines sharing one folder: a run with index K
// takes the sources whose shardHash falls to K, with the copies and results made from them.
struct batchShard {
    std::uint64_t index = 0;
    std::uint64_t count = 1;

    // Whether the source `entry` (relative to the base) is this shard's.
    bool owns(const std::filesystem::path& entry) const;
};

// Which sources a batch takes; the defaults are every entry of the listing, on one machine.
struct batchScope {
    std::optional<batchShard> shard;
    // The sources named one by one (relative to the base) instead of the folder's listing.
    std::optional<std::vector<std::filesystem::path>> listedFiles;
    // Copies and results that earlier such batches made from the same source bytes with the same
    // settings, and that are unchanged since, are not made again.
    bool skipDone = false;
    // After the batch, keep watching the base folder and handle each file that arrives complete,
    // until the observer asks to stop.
    bool watch = false;
    // Files this run writes besides its copies and results (its report): never taken as sources.
    std::vector<std::filesystem::path> ownFiles;

    bool ownsSource(const std::filesystem::path& entry) const { return !shard || shard->owns(entry); }
};

// FNV-1a, 64 bits, over the path's bytes exactly as the file system holds them, folders joined
// by "/" ("sub/a.jpg"): the same number on every machine, whatever its locale or file system.
std::uint64_t shardHash(const std::filesystem::path& entry);

// The shard "K/N" names (0 <= K < N), or nothing when the text is not such a pair of plain numbers.
std::optional<batchShard> shardNamed(std::string_view text);

}  // namespace pelmora
