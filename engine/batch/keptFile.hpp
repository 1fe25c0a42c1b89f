// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <vector>

#include <sys/types.h>

namespace pelmora {

// The files no pass may write over (the batch's watermarks), each known by its identity (device
// and inode) and by its path, so that no other name, link or spelling of the path leads to it
// either.
class keptFile {
public:
    // Keeps nothing.
    keptFile() = default;
    explicit keptFile(const std::filesystem::path& file);

    // Keeps `file` as well.
    void alsoKeep(const std::filesystem::path& file);

    // Writing `target` would replace or change one of the files.
    bool isAt(const std::filesystem::path& target) const;

private:
    struct identity {
        bool known = false;
        dev_t device = 0;
        ino_t inode = 0;
        std::filesystem::path canonical;
    };
    std::vector<identity> files_;
};

}  // namespace pelmora
