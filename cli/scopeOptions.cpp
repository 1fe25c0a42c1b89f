// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "scopeOptions.hpp"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace pelmora {

namespace {

// Turns the options that choose a run's sources into a batchScope. The constructor binds each
// option to a member that parsing fills, check() refuses a malformed shard, and scope() then
// builds the result, reading the list through readList and cutting it into paths with listedPaths.
// Call check() before scope(), which does not test what shardNamed returns.
std::string readList(const std::string& name) {
    // Reads standard input to its end, so the run waits here until the sender closes it.
    if (name == "-") return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    std::ifstream file(name, std::ios::binary);
    if (!file) throw cannotRead(name, "the list of files cannot be opened: " + describeErrno(errno));
    std::ostringstream bytes;
    // An empty file inserts nothing, which sets failbit on bytes; that is not tested, so an empty
    // list comes back as an empty string.
    bytes << file.rdbuf();
    if (file.bad()) throw cannotRead(name, "the list of files cannot be read: " + describeErrno(errno));
    // Moving the stream lets str() hand over its buffer instead of copying the whole list.
    return std::move(bytes).str();
}

}  // namespace

scopeOptions::scopeOptions(CLI::App& app) {
    app.add_option("--shard", shard_,
                   "take only the K-th of N slices of the sources (0 <= K < N), so that N machines share one "
                   "folder: a source is in slice FNV-1a-64(its path relative to BASE) mod N, and its copy and "
                   "result go with it; the N slices write together exactly the files of one run")
        ->type_name("K/N");
    // Kept in a variable because --null refers to it below.
    CLI::Option* list =
        app.add_option("--files-from", filesFrom_,
                       "take the files listed in FILE (\"-\": standard input), paths relative to BASE one a line, "
                       "instead of BASE's listing; a listed path outside BASE, missing, through a symbolic link or "
                       "not a regular file is skipped with its reason")
            ->type_name("FILE");
    app.add_flag("--null", null_, "the list of --files-from ends each path with a NUL byte (find -print0)")
        ->needs(list)
        ->disable_flag_override();
    app.add_option("--report", report_,
                   "write one JSON object a line to FILE (\"-\": standard output, which then holds no skip lines) "
                   "as each entry ends: source, kind, target, outcome, message, bytes, milliseconds; the last "
                   "line is the summary")
        ->type_name("FILE");
    app.add_flag("--skip-done", skipDone_,
                 "do not make again a copy or result that an earlier --skip-done run made from the same source "
                 "bytes with the same watermark and settings and that is unchanged since (\"up-to-date\" in the "
                 "report); kept in OUTPUT/.pelmora-done (.pelmora-done-K-of-N for a shard)")
        ->disable_flag_override();
    app.add_flag("--watch", watch_,
                 "after the batch, keep watching BASE (not its sub-folders) and handle each file that arrives "
                 "complete (closed after writing, or moved in) as the batch would, until SIGINT or SIGTERM")
        ->disable_flag_override();
}

void scopeOptions::check() const {
    // Only the form is tested here, and the parsed shard is dropped; scope() parses the text
    // again.
    if (shard_ && !shardNamed(*shard_))
        throw CLI::ValidationError("--shard",
                                   "expects K/N, two whole numbers with 0 <= K < N, not \"" + *shard_ + "\"");
}

// Builds a new scope at each call and reads the list again, so with "-" a second call would find
// standard input already used up.
batchScope scopeOptions::scope() const {
    batchScope scope;
    if (shard_) scope.shard = shardNamed(*shard_);
    scope.skipDone = skipDone_;
    scope.watch = watch_;
    // "-" means standard output, so there is no file to name in that case.
    if (report_ && *report_ != "-") scope.ownFiles.emplace_back(*report_);
    if (filesFrom_) {
        const std::string bytes = readList(*filesFrom_);
        // Names cut at their first NUL would each name some other file, or none.
        if (!null_ && bytes.find('\0') != std::string::npos)
            throw cannotRead(*filesFrom_,
                             "the list of files holds NUL bytes: give --null for names that each end with "
                             "one (as find -print0 writes them)");
        scope.listedFiles = listedPaths(bytes, null_);
    }
    return scope;
}

// Cuts at each separator and drops empty pieces. "a\n\nb" gives "a" (end 1), an empty piece at 2
// that is skipped, then "b", whose missing separator makes end 4, the size. Only the separator is
// removed: spaces stay in the path, and so does a carriage return before a line end.
std::vector<std::filesystem::path> listedPaths(const std::string& bytes, bool nulSeparated) {
    const char separator = nulSeparated ? '\0' : '\n';
    std::vector<std::filesystem::path> paths;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string::npos) end = bytes.size();
        if (end > start) paths.emplace_back(bytes.substr(start, end - start));
        // Steps over the separator; after an unterminated last path this is size + 1, which the
        // loop's < test also ends on.
        start = end + 1;
    }
    return paths;
}

}  // namespace pelmora
