// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>

#include <sys/stat.h>

namespace pelmora {

// What tells that a file is still the one it was: the same inode, size and times. A file removed,
// renamed over or written to since is another.
struct fileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    // Nothing when `file` cannot be looked at (it is gone).
    static std::optional<fileState> of(const std::filesystem::path& file) {
        struct stat status {};
        if (::stat(file.c_str(), &status) != 0) return std::nullopt;
        return fileState{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    }

    friend bool operator==(const fileState& left, const fileState& right) {
        return left.device == right.device && left.inode == right.inode && left.size == right.size &&
               sameTime(left.modified, right.modified) && sameTime(left.changed, right.changed);
    }

private:
    static bool sameTime(const timespec& left, const timespec& right) {
        return left.tv_sec == right.tv_sec && left.tv_nsec == right.tv_nsec;
    }
};

}  // namespace pelmora
