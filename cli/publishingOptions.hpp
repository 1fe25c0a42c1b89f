// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace pelmora {

// The command line's words for results made ready for publishing: their size and sharpening, their
// names and what becomes of names already taken,
// read into outputSettings beside the other output options.
class publishingOptions {
public:
    // Adds --max-size, --sharpen, --renditions, --on-conflict and --name to `app`.
    explicit publishingOptions(CLI::App& app);

    // Sets what was given into `settings`, over what `preset` (a preset's, else the defaults) has
    // for these options; a size limit typed replaces the preset's renditions, and renditions typed
    // its size limit. Throws CLI::ValidationError naming the option and what it accepts.
    void applyTo(outputSettings& settings, const outputSettings& preset = {}) const;

private:
    std::optional<std::string> maxSize_;
    bool sharpen_ = false;
    std::optional<std::string> onConflict_;
    std::optional<std::string> namePattern_;
    std::optional<std::string> renditions_;
};

}  // namespace pelmora
