// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/existingTargets.hpp"

#include "batch/copyMark.hpp"
#include "batch/resultMark.hpp"
#include "pelmoraError.hpp"

#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Beyond this many, the folder is full of such names and another one helps no one.
constexpr int mostNumberedNames = 9999;

fs::path numbered(const fs::path& name, int number) {
    const fs::path stem = name.stem();
    return name.parent_path() / fs::path(stem.native() + " (" + std::to_string(number) + ")" + name.extension().native());
}

// Ours for the same source: its result mark names it, or, as the default batch's PNG results of
// copies do, the copy mark names the source copied. A folder or anything unreadable is not.
bool isOurResultOf(const fs::path& file, const fs::path& entry, const std::optional<fs::path>& copiedFrom) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error))) return false;
    if (readResultMark(file) == resultMarkFor(entry)) return true;
    return copiedFrom && readCopyMark(file) == copyMarkFor(copiedFrom->filename());
}

bool mayWrite(const resultOwner& owner, const fs::path& name) {
    const fs::path path = targetPath(owner.outputdir, name);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) return true;
    return isOurResultOf(path, owner.entry, owner.copiedFrom);
}

}  // namespace

settledResult settledAmongExisting(const resultOwner& owner, const resultFile& wanted, conflictChoice choice,
                                   const std::function<bool(const fs::path&)>& taken) {
    if (choice == conflictChoice::replace || mayWrite(owner, wanted.name)) return {wanted};
    const std::string held = displayPath(targetPath(owner.outputdir, wanted.name)) +
                             " already exists and is not Pelmora's result of " + displayPath(owner.entry);
    if (choice == conflictChoice::skip) return {wanted, "not watermarked: " + held, true};
    for (int number = 2; number <= mostNumberedNames; ++number) {
        const fs::path name = numbered(wanted.name, number);
        if (!taken(name) && mayWrite(owner, name)) return {{name, wanted.format}, std::nullopt, true};
    }
    return {wanted,
            "not watermarked: " + held + ", nor are the names numbered up to " + std::to_string(mostNumberedNames) +
                " free",
            true};
}

}  // namespace pelmora
