// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/batchJob.hpp"
#include "batch/copiesMade.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// Why the listed path `given` (as the list holds it) is not taken as a source of the folder
// `base`, or nothing when it is: the regular file it names relative to the base, reached without
// leaving the base or following a symbolic link, and not inside `outputdir`.
std::optional<std::string> listedFileRefusal(const std::filesystem::path& base, const std::filesystem::path& outputdir,
                                             const std::filesystem::path& given);

// The listed files a batch takes, as paths relative to the base in byte order, each once; the
// others get their skip line with the reason (those of this shard only).
std::vector<std::filesystem::path> acceptedListedFiles(const batchJob& job,
                                                       const std::vector<std::filesystem::path>& given);

// The sources a pass takes: the files the job lists, or else its folders' entries. The watermark
// pass of a batch with copies also takes the `copies` just made of listed files.
std::vector<std::filesystem::path> sourcesOf(const batchJob& job, const copiesMade* copies = nullptr);

}  // namespace pelmora
