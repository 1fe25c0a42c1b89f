// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "temporaryFiles.hpp"
#include "uniqueFd.hpp"

#include <filesystem>
#include <optional>

namespace pelmora {

// A file written without a name (Linux O_TMPFILE) in its target's folder and given the target's
// name only when complete, so a failure, or a process killed half-way, never leaves a half-written
// file or damages what was there. Where the file system cannot make unnamed files it is written
// under a hidden temporary name instead, removed on failure and on SIGINT, SIGTERM and SIGHUP.
// A file it replaces keeps its permissions, and its owner where this process may set it.
class atomicFile {
public:
    // Throws pelmoraError "cannot write <target>: <why>".
    explicit atomicFile(std::filesystem::path target);
    atomicFile(const atomicFile&) = delete;
    atomicFile& operator=(const atomicFile&) = delete;
    ~atomicFile();

    int descriptor() const { return fd_.get(); }
    const std::filesystem::path& target() const { return target_; }

    // Flushes, closes and puts the file under the target's name. Throws pelmoraError on failure.
    void commit();

private:
    void openNamed(const std::filesystem::path& folder);
    void keepOwnerAndMode(const std::filesystem::path& existing);
    void commitUnnamed(bool replacing);
    void renameTemporary();

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty while the file has no name
    std::optional<removedOnSignal> watch_;
    uniqueFd fd_;
    bool committed_ = false;
};

// A name this program gives its temporary files (".pelmora-AbC123.tmp"), or the PNG copy that an
// earlier version made of one it left behind; the passes never take such a name for a picture.
bool isTemporaryName(const std::filesystem::path& name);

}  // namespace pelmora
