// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/batchJob.hpp"
#include "batch/entryNames.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace pelmora {

// A result's name made from the output's name pattern, the fields of a text mark filled in for
// the picture: {name}, {stem} and {date} of its source (the original where a copy was made),
// {ext} of the format written, {n} its place in the plan, {width} and {height} of the result
// (after any shrink), and the source's metadata fields. A "/" in the pattern makes sub-folders; a
// "/" a field brings becomes "_". The name stays in the entry's own folder under the output.
struct patternedName {
    std::optional<resultFile> file;        // none: refused
    std::optional<std::string> refusal{};  // why: the name would leave the output folder, or is empty
};

// What a name is made for: the result of `entry`, read from `source`, `position` in the plan
// from 1, shrunk into `limit` (the output's, or its rendition's).
struct patternSubject {
    std::filesystem::path entry;
    std::filesystem::path source;
    std::size_t position = 0;
    std::optional<sizeLimit> limit;
};

// `wanted` (the name the result has without a pattern) renamed by the job's pattern.
patternedName namedByPattern(const batchJob& job, const patternSubject& subject, const resultFile& wanted);

}  // namespace pelmora
