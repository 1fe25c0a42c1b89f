// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "markLookOptions.hpp"
#include "pelmora.hpp"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace pelmora {

// The watermark's placement options as typed; each is checked when it is turned into the
// engine's setting, so a bad value is named with what the option accepts.
struct placementOptions {
    std::optional<std::string> size, position, margin, opacity, text, font, colour, outline, align;
    bool tile = false;
    bool keepColour = false;
    bool shadow = false;
    bool plate = false;
    markLookOptions look;
};

void addPlacementOptions(CLI::App& app, placementOptions& options);

// The placement the options give over `preset` (a preset's, else the defaults): only what was
// typed changes it, and what needs another setting (--position a size, --tile-gap tiles) is
// checked against both together. Throws CLI::ValidationError naming the option and what it accepts.
watermarkPlacement placementFrom(const placementOptions& options,
                                 const std::optional<watermarkPlacement>& preset = std::nullopt);

// What to tell when a text watermark holds characters no installed font has (Pango draws them
// as boxes), or "" when every one is covered or the watermark is no text.
std::string uncoveredTextWarning(const watermarkPlacement& placement);

}  // namespace pelmora
