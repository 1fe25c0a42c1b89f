// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/batchJob.hpp"
#include "batch/copiesMade.hpp"
#include "batch/sharedDecode.hpp"
#include "batch/fileState.hpp"
#include "saving/savedFormat.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

enum class stepKind { copy, result };

// One thing a batch will do with one source, decided before anything is written.
struct batchStep {
    std::filesystem::path entry;   // relative to the base: the name the observer hears
    std::filesystem::path source;  // the file its pixels are read from
    stepKind kind = stepKind::result;
    std::filesystem::path target;  // relative to the folder it is written into (the base for copies)
    savedFormat format = savedFormat::png;
    std::optional<std::string> refusal{};  // why nothing is written: the step gives its skip line
    std::optional<std::filesystem::path> copiedFrom{};  // the source of a copy this batch made
    // For such a copy: the copy itself, and the state its source was in when it was copied. Its
    // pixels are read from the source while the source is still in that state, else from the copy.
    std::filesystem::path copyFile{};
    std::optional<fileState> sourceAsCopied{};
    std::size_t pixels = 0;  // width x height, where the plan read the header; 0: not read
    int frames = 1;  // the frames or pages the result keeps, each marked alone
    std::optional<sizeLimit> rendition{};  // one of the output's renditions: its size
    std::size_t position = 0;  // in the plan, from 1, once it runs: a text's {n}
    std::shared_ptr<sharedDecode> decode{};  // the renditions of one source share its decode
    // Its result's own name was held by a file or folder not made by this program from the same
    // source (what the output's onConflict decides on; replace does not look).
    bool nameHeld = false;
};

using batchPlan = std::vector<batchStep>;

// Throws pelmoraError unless `outputdir` is an existing folder this process may write into.
void checkOutputFolder(const std::filesystem::path& outputdir);

// What a refused step comes to: its skip line, with its reason, at its turn.
entryOutcome refusalOf(const batchJob& job, const batchStep& step);

// The copies of every entry of `entries` (listing order) that is not PNG-named, each beside its
// source; none is written over the watermark.
batchPlan planCopies(const batchJob& job, const std::vector<std::filesystem::path>& entries);

// The results of every PNG-named entry, the `copies` just made read from their sources. Entries
// whose result would be the watermark get their skip line here, before the pictures are counted;
// a result that would take another's name or replace another source is refused at its turn.
batchPlan planResults(const batchJob& job, std::vector<std::filesystem::path> entries, const copiesMade& copies);

// The results of every picture among `entries`, whatever its format, under the names and in the
// formats the job's output gives them. Entries that are not PNG-named and cannot be opened as
// pictures get their skip line here, before the pictures are counted. Throws pelmoraError when
// the output folder cannot take them.
batchPlan planDirectResults(const batchJob& job, const std::vector<std::filesystem::path>& entries);

}  // namespace pelmora
