// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/keptFile.hpp"

#include <system_error>

#include <sys/stat.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

fs::path canonicalOf(const fs::path& file) {
    std::error_code ignored;
    fs::path canonical = fs::weakly_canonical(fs::absolute(file, ignored), ignored);
    return canonical.empty() ? file.lexically_normal() : canonical;
}

}  // namespace

keptFile::keptFile(const fs::path& file) : canonical_(canonicalOf(file)) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return;
    known_ = true;
    device_ = info.st_dev;
    inode_ = info.st_ino;
}

bool keptFile::isAt(const fs::path& target) const {
    struct stat info {};
    if (canonical_.empty()) return false;
    if (known_ && ::stat(target.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) return true;
    return canonicalOf(target) == canonical_;
}

}  // namespace pelmora
