#pragma once

#include "uniqueFd.hpp"

#include <filesystem>

namespace pelmora {

// A file written under a temporary name in its target's folder and renamed over the target only
// when complete, so a failure never leaves a half-written file or damages what was there.
class atomicFile {
public:
    // Throws pelmoraError "cannot write <target>: <why>".
    explicit atomicFile(std::filesystem::path target);
    atomicFile(const atomicFile&) = delete;
    atomicFile& operator=(const atomicFile&) = delete;
    ~atomicFile();

    int descriptor() const { return fd_.get(); }
    const std::filesystem::path& target() const { return target_; }

    // Flushes, closes and renames over the target. Throws pelmoraError on failure.
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    uniqueFd fd_;
    bool committed_ = false;
};

}  // namespace pelmora
