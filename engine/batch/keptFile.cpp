// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/keptFile.hpp"

#include <algorithm>
#include <system_error>

#include <sys/stat.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Remembers files and tells whether a target path leads to one of them. alsoKeep stores the
// canonical path and, where stat succeeds, the device and inode; isAt accepts a match on either. A
// hard link under another name is thus recognised by inode, and a file missing or replaced since
// it was kept by its path.
fs::path canonicalOf(const fs::path& file) {
    std::error_code ignored;
    fs::path canonical = fs::weakly_canonical(fs::absolute(file, ignored), ignored);
    return canonical.empty() ? file.lexically_normal() : canonical;
}

}  // namespace

keptFile::keptFile(const fs::path& file) { alsoKeep(file); }

void keptFile::alsoKeep(const fs::path& file) {
    identity kept{.canonical = canonicalOf(file)};
    // An entry with an empty canonical path would match any target whose own path came out empty.
    if (kept.canonical.empty()) return;
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) {
        kept.known = true;
        kept.device = info.st_dev;
        kept.inode = info.st_ino;
    }
    files_.push_back(std::move(kept));
}

bool keptFile::isAt(const fs::path& target) const {
    if (files_.empty()) return false;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    const fs::path canonical = canonicalOf(target);
    return std::any_of(files_.begin(), files_.end(), [&](const identity& kept) {
        if (kept.known && exists && info.st_dev == kept.device && info.st_ino == kept.inode) return true;
        return canonical == kept.canonical;
    });
}

}  // namespace pelmora
