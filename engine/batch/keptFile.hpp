// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include <sys/types.h>

namespace pelmora {

// A file no pass may write over (the batch's watermark), known by its identity (device and inode)
// and by its path, so that no other name, link or spelling of the path leads to it either.
class keptFile {
public:
    // Keeps nothing.
    keptFile() = default;
    explicit keptFile(const std::filesystem::path& file);

    // Writing `target` would replace or change this file.
    bool isAt(const std::filesystem::path& target) const;

private:
    bool known_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::filesystem::path canonical_;
};

}  // namespace pelmora
