// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// The command line's words for batches shared by many machines: which sources a run takes
// (--shard, --files-from with --null, --skip-done) and where it reports on each entry (--report).
class scopeOptions {
public:
    explicit scopeOptions(CLI::App& app);

    // Throws CLI::ValidationError for a --shard that is not K/N with 0 <= K < N.
    void check() const;
    // The scope to give the batch; reads the list --files-from names. Throws pelmoraError when
    // the list cannot be read.
    batchScope scope() const;
    // The file --report names ("-": standard output), or nothing.
    const std::optional<std::string>& report() const { return report_; }

private:
    std::optional<std::string> shard_;
    std::optional<std::string> filesFrom_;
    bool null_ = false;
    std::optional<std::string> report_;
    bool skipDone_ = false;
    bool watch_ = false;
};

// The paths of a list: one a line, or each ended by a NUL byte with `nulSeparated`; empty ones
// are left out. The bytes pass through unchanged, so names that are not UTF-8 work.
std::vector<std::filesystem::path> listedPaths(const std::string& bytes, bool nulSeparated);

}  // namespace pelmora
