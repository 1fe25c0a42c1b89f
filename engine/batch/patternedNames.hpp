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

// `wanted` (the name the result has without a pattern) renamed for `entry`, read from
// `source`; `position` counts from 1.
patternedName namedByPattern(const batchJob& job, const std::filesystem::path& entry,
                             const std::filesystem::path& source, const resultFile& wanted, std::size_t position);

}  // namespace pelmora
