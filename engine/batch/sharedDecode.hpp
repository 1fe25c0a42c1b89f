// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batch/sourcePixels.hpp"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>

namespace pelmora {

// One source's pixels decoded once for the several results made of it (its renditions), and let
// go once the last has taken them. A result made again alone after a failure decodes again.
// Safe to use from several lanes at once.
class sharedDecode {
public:
    sharedDecode(std::filesystem::path source, std::size_t users, framesRead frames = framesRead::first)
        : source_(std::move(source)), left_(users), frames_(frames) {}

    // The upright pixels, decoded whole; throws as uprightPixels does.
    sourcePixels take();
    // One user is done with them.
    void release();

private:
    std::filesystem::path source_;
    std::mutex guard_;
    std::optional<sourcePixels> decoded_;
    std::size_t left_;
    framesRead frames_;
};

}  // namespace pelmora
