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

// Throws CLI::ValidationError naming the option and what it accepts.
watermarkPlacement placementFrom(const placementOptions& options);

// What to tell when a text watermark holds characters no installed font has (Pango draws them
// as boxes), or "" when every one is covered or the watermark is no text.
std::string uncoveredTextWarning(const watermarkPlacement& placement);

}  // namespace pelmora
