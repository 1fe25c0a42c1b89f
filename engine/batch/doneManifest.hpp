// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchScope.hpp"
#include "outputSettings.hpp"
#include "uniqueFd.hpp"
#include "watermarkPlacement.hpp"

#include <cstdint>
#include <filesystem>
#include <vector>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pelmora {

// What batches with skip-done made in one output folder, kept in a manifest file there
// (".pelmora-done", or ".pelmora-done-K-of-N" for a shard, so that machines sharing the folder
// never write one file together): for each file made, its source, the key of the source's bytes,
// the key of the settings and the file's size and modification time. A file counts as done while
// all of these still hold; a changed source, watermark or setting, or a file changed or removed
// since, is made again. Every manifest of the folder is read, whatever shards made it.
class doneManifest {
public:
    // Reads the manifests of `outputdir` and opens this run's for appending. Throws pelmoraError
    // when it cannot be written.
    doneManifest(const std::filesystem::path& outputdir, const std::optional<batchShard>& shard,
                 std::string settingsKey);

    // Whether `written` (recorded as `target`) holds our file of `source`, whose bytes give `key`.
    bool isDone(const std::string& target, const std::filesystem::path& written, const std::filesystem::path& source,
                const std::string& key) const;
    // Records a file just named; one whole line per file, so a killed batch leaves whole lines.
    void record(const std::string& target, const std::filesystem::path& written, const std::filesystem::path& source,
                const std::string& key);

private:
    struct made {
        std::string source, key, settings;
        std::uintmax_t size = 0;
        std::int64_t modified = 0;  // nanoseconds
    };
    void readManifest(const std::filesystem::path& file);

    std::string settings_;
    std::map<std::string, made> made_;  // by target
    mutable std::mutex mutex_;          // lanes ask while the batch's thread records
    uniqueFd out_;
};

// A manifest's name: never taken for a source.
bool isDoneManifestName(const std::filesystem::path& name);

// The key of a file's bytes: its size, CRC-32 and Adler-32 (zlib's). Throws pelmoraError when it
// cannot be read.
std::string bytesKey(const std::filesystem::path& file);

// The key of what decides a file's bytes besides its source: the placement, the output's format,
// quality, metadata and copies, the watermark file's bytes, and every further mark with its
// file's bytes. Throws pelmoraError when a watermark cannot be read.
std::string settingsKey(const watermarkPlacement& placement, const outputSettings& output,
                        const std::filesystem::path& watermarkFile, const std::vector<markRequest>& moreMarks = {});

// The manifest's key of `target` for a copy ("copy:" and the copy's path under the base) or a
// result (its path under the output folder).
std::string copyTarget(const std::filesystem::path& name);
std::string resultTarget(const std::filesystem::path& name);

}  // namespace pelmora
