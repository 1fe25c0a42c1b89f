// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/directoryListing.hpp"

#include "batch/doneManifest.hpp"
#include "pelmoraError.hpp"
#include "png/atomicFile.hpp"

#include <algorithm>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

pelmoraError notListable(const fs::path& dir, const std::error_code& error) {
    std::error_code ignored;
    if (error == std::errc::no_such_file_or_directory && !fs::exists(fs::symlink_status(dir, ignored)))
        return cannotReadFolder(dir, "it does not exist");
    if (error == std::errc::not_a_directory) return cannotReadFolder(dir, "it is not a folder");
    return cannotReadFolder(dir, describeErrno(error.value()));
}

}  // namespace

std::vector<fs::path> listDirectory(const fs::path& dir) {
    if (dir.empty()) throw pelmoraError("no base directory given");
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error) throw notListable(dir, error);
    std::vector<fs::path> names;
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        // Another batch's file in the making, or one a killed batch left: not the user's picture.
        if (isTemporaryName(it->path().filename()) || isDoneManifestName(it->path().filename())) continue;
        names.push_back(it->path().filename());
    }
    if (error) throw notListable(dir, error);
    // Byte order of the names, whatever the file system's own: every machine agrees on the order
    // of a batch, and so on which of two sources claiming one name comes first.
    std::sort(names.begin(), names.end(),
              [](const fs::path& left, const fs::path& right) { return left.native() < right.native(); });
    return names;
}

}  // namespace pelmora
