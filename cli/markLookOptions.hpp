// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace pelmora {

// The options that make a mark look alike on every picture, as typed: which side its size
// follows, its turn, its blend, the spacing of its tiles.
struct markLookOptions {
    std::optional<std::string> sizeBy, rotate, tileGap, blend;
    bool tileStagger = false;
};

void addMarkLookOptions(CLI::App& app, markLookOptions& options);

// Sets them on `placement`, which already holds the size and tiling. Throws CLI::ValidationError
// naming the option and what it accepts.
void applyMarkLook(const markLookOptions& options, watermarkPlacement& placement);

// "--margin M" or "--margin X,Y", each a percentage of the shorter side or pixels ("40px").
void applyMargins(const std::string& text, watermarkPlacement& placement);

}  // namespace pelmora
