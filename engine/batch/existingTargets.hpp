// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/entryNames.hpp"
#include "outputSettings.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pelmora {

// Where a result goes when its name is held in the output folder by something this program did
// not make from the same source (a file of the user's, a folder): as `choice` says.
struct settledResult {
    resultFile file;
    std::optional<std::string> refusal{};  // skipped: the reason its skip line gives
    bool held = false;  // its own name was held by something not ours
};

// Whose result is placed: the entry `entry` (its copy made from `copiedFrom`, if any), written
// into `outputdir`.
struct resultOwner {
    const std::filesystem::path& outputdir;
    const std::filesystem::path& entry;
    const std::optional<std::filesystem::path>& copiedFrom;
};

// The result `wanted` of `owner` placed among what the output folder already holds: under its own
// name where that is free or holds our earlier result of the same source; otherwise replaced,
// refused or given the first free name "stem (2).ext", "stem (3).ext" ... that `taken` (names
// claimed in this batch) does not hold.
settledResult settledAmongExisting(const resultOwner& owner, const resultFile& wanted, conflictChoice choice,
                                   const std::function<bool(const std::filesystem::path&)>& taken);

}  // namespace pelmora
