// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/staleTemporaryFiles.hpp"

#include "png/atomicFile.hpp"
#include "uniqueFd.hpp"

#include <chrono>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Well past the moment between making a temporary file and locking it.
constexpr std::time_t quietSeconds = 60;

bool isQuietAndOurs(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && std::time(nullptr) - info.st_mtime >= quietSeconds;
}

void removeIfStale(const fs::path& file) {
    const uniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !isQuietAndOurs(opened)) return;
    // Held by a live batch: being written.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    // Still the file that was looked at, not one made under the same name meanwhile.
    struct stat named {};
    if (::lstat(file.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) return;
    ::unlink(file.c_str());
}

}  // namespace

void removeStaleTemporaryFiles(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::path name = it->path().filename();
        if (isTemporaryName(name) && name.extension() == ".tmp") removeIfStale(it->path());
    }
}

}  // namespace pelmora
