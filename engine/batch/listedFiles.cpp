// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/listedFiles.hpp"

#include "batch/entryNames.hpp"
#include "batch/skipLine.hpp"
#include "pelmoraError.hpp"
#include "png/atomicFile.hpp"

#include <algorithm>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// `given` relative to the base: a relative path as it is, an absolute one that lies inside the
// base; ".." may not climb out. Nothing when it leads outside.
std::optional<fs::path> insideBase(const fs::path& base, const fs::path& given) {
    // Folding "." and ".." is done on the text alone, without asking the disk: "a/../b.png"
    // becomes "b.png". In a normalized relative path a ".." can stand only at the front, so
    // testing the first part below is enough to catch a climb out.
    fs::path relative = given.lexically_normal();
    if (given.is_absolute()) {
        std::error_code error;
        const fs::path absoluteBase = fs::absolute(base, error).lexically_normal();
        if (error) return std::nullopt;
        // With the base "/in", "/in/a/b.png" gives "a/b.png", while "/out/b.png" gives
        // "../out/b.png" and is turned away by the ".." test.
        relative = relative.lexically_relative(absoluteBase);
    }
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    // A trailing slash leaves an empty file name; "a/" becomes "a", so that the later checks look
    // at the folder itself.
    if (!relative.empty() && relative.filename().empty()) relative = relative.parent_path();
    return relative;
}

bool isOutputFolder(const fs::path& folder, const fs::path& outputdir) {
    std::error_code error;
    // equivalent compares what the paths lead to, so another spelling of the output folder is
    // recognised too. If the comparison fails, the folder counts as a different one.
    return fs::equivalent(folder, outputdir, error) && !error;
}

// Each folder on the way must be a real folder, not a link that could lead out of the base.
std::optional<std::string> folderRefusal(const fs::path& base, const fs::path& relative, const fs::path& outputdir) {
    fs::path folder = base;
    // For "a/b/c.png" this checks base/a, then base/a/b; a bare file name has no folders to check.
    // The base itself is not tested, so it may be a link.
    for (const fs::path& part : relative.parent_path()) {
        folder /= part;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(folder, error);
        // symlink_status describes the link and not its target, so a dangling link is reported as
        // a link too. This test has to come before the folder test, which a link would fail with
        // the wrong reason.
        if (fs::is_symlink(status))
            return "it lies in " + displayPath(folder) + ", a symbolic link, which is not followed";
        if (!fs::exists(status)) return "it does not exist";
        if (!fs::is_directory(status)) return "it does not exist (" + displayPath(folder) + " is not a folder)";
        if (isOutputFolder(folder, outputdir)) return "it lies in the output folder";
    }
    return std::nullopt;
}

std::optional<std::string> fileRefusal(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (fs::is_symlink(status)) return "it is a symbolic link, which is not followed";
    if (!fs::exists(status)) return "it does not exist";
    if (!fs::is_regular_file(status)) return "it is not a regular file";
    if (isTemporaryName(file.filename())) return "it is a file another batch is writing";
    return std::nullopt;
}

void sortOnce(std::vector<fs::path>& paths) {
    // Comparing the native strings gives byte order, which differs from the path's own
    // part-by-part order: "a-b/x" comes before "a/b" here, because "-" sorts below "/". The sort
    // must also precede unique, which drops only neighbouring duplicates.
    std::sort(paths.begin(), paths.end(),
              [](const fs::path& left, const fs::path& right) { return left.native() < right.native(); });
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
}

bool isOwnFile(const batchJob& job, const fs::path& entry) {
    return std::any_of(job.scope.ownFiles.begin(), job.scope.ownFiles.end(), [&](const fs::path& own) {
        // Names first: the file system is asked only about the entry that may be it.
        if (entry.filename() != own.filename()) return false;
        std::error_code error;
        return fs::equivalent(entryPath(job.dir, entry), own, error) && !error;
    });
}

}  // namespace

std::optional<std::string> listedFileRefusal(const fs::path& base, const fs::path& outputdir, const fs::path& given) {
    const std::optional<fs::path> relative = insideBase(base, given);
    // "." is what remains when the entry names the base itself, as "a/.." does.
    if (!relative || *relative == ".") return "it lies outside " + displayPath(base);
    if (auto refusal = folderRefusal(base, *relative, outputdir)) return refusal;
    return fileRefusal(entryPath(base, *relative));
}

std::vector<fs::path> acceptedListedFiles(const batchJob& job, const std::vector<fs::path>& given) {
    std::vector<fs::path> accepted;
    for (const fs::path& path : given) {
        if (path.empty()) continue;
        if (const auto refusal = listedFileRefusal(job.dir, job.outputdir, path)) {
            // Entries of other shards are dropped without a line here, so shards sharing one list
            // don't repeat each other's messages.
            if (job.scope.ownsSource(path.lexically_normal()))
                skipEntry(job.observer, path, "not taken: " + displayPath(path) + " is listed, but " + *refusal);
            continue;
        }
        // insideBase has already succeeded on the same arguments within listedFileRefusal, so the
        // result can be dereferenced. Storing its form lets "./a.png" and "a.png" meet as
        // duplicates in sortOnce.
        accepted.push_back(*insideBase(job.dir, path));
    }
    sortOnce(accepted);
    return accepted;
}

std::vector<fs::path> sourcesOf(const batchJob& job, const copiesMade* copies) {
    std::vector<fs::path> sources =
        job.scope.listedFiles ? *job.scope.listedFiles : job.walk.allEntries(job.dir, job.observer);
    // Own files are removed from listed and walked entries alike, but before the copies are added,
    // so copies are not tested against them.
    std::erase_if(sources, [&](const fs::path& entry) { return isOwnFile(job, entry); });
    if (job.scope.listedFiles && copies != nullptr) {
        const std::vector<fs::path> made = copies->names();
        sources.insert(sources.end(), made.begin(), made.end());
        sortOnce(sources);
    }
    return sources;
}

}  // namespace pelmora
