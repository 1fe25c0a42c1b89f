// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace pelmora {

// --preset NAME|FILE: a preset's options, under every option typed on the command line (the
// options' readers, placementFrom and the output's, start from it).
class presetOption {
public:
    explicit presetOption(CLI::App& app);

    // The preset --preset names, read; nothing without --preset. Throws CLI::ValidationError
    // naming the preset's file and key when it cannot be read.
    std::optional<presetOptions> read() const;


private:
    std::optional<std::string> preset_;
};

}  // namespace pelmora
