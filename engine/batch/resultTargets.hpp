// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/entryNames.hpp"
#include "batch/keptFile.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace pelmora {

// The path the result `name` (relative to `outputdir`) is written to, its sub-folders under the
// output folder made first (the output folder itself must exist). Throws pelmoraError when a
// folder cannot be made.
std::filesystem::path preparedTarget(const std::filesystem::path& outputdir, const std::filesystem::path& name);

// Where a batch's results may go. Two entries whose results share a name: the first keeps it. A
// result that would replace another source of the batch (output folder inside or equal to the
// base) is refused, so nothing the user gave is lost; a source replaced by its own result is what
// an output folder equal to the base asks for. The watermark is never written over.
class resultTargets {
public:
    resultTargets(std::filesystem::path outputdir, const keptFile& watermark);

    // Remembers the entries (paths to read from) that are sources of this batch.
    void protect(const std::vector<std::filesystem::path>& sources);

    // Claims `result` for `entry` (a name relative to the base, read from `entryFile`), or says
    // why it may not be written.
    std::optional<std::string> claim(const std::filesystem::path& entryFile, const std::filesystem::path& entry,
                                     const resultFile& result);
    // Whether another entry of this batch has claimed the result name `name`.
    bool taken(const std::filesystem::path& name) const { return claimed_.contains(name); }
    // Before a result is given another name than its own (a numbered one): says why not when an
    // entry before it wanted the same name, as claim does for names taken, so that two sources of
    // one name never both get written.
    std::optional<std::string> want(const std::filesystem::path& entry, const resultFile& result);

private:
    using fileId = std::pair<dev_t, ino_t>;
    std::filesystem::path outputdir_;
    const keptFile& watermark_;
    std::set<fileId> sources_;
    std::map<std::filesystem::path, std::filesystem::path> claimed_;  // result name -> entry
    std::map<std::filesystem::path, std::filesystem::path> wanted_;   // result name first wanted -> entry
};

}  // namespace pelmora
