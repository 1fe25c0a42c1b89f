#include "presetOption.hpp"

#include <functional>
#include <utility>

namespace pelmora {

namespace {

// Each option and the setting it sets: given on the command line, it wins over the preset's.
struct typedOver {
    const char* option;
    std::function<void(const presetOptions& typed, presetOptions& preset)> take;
};

#define PELMORA_TAKES(option, part, field) \
    typedOver { option, [](const presetOptions& typed, presetOptions& preset) { preset.part.field = typed.part.field; } }

const typedOver typedOptions[] = {
    PELMORA_TAKES("--size", placement, size),
    PELMORA_TAKES("--position", placement, position),
    PELMORA_TAKES("--margin", placement, margin),
    PELMORA_TAKES("--margin", placement, marginInPixels),
    PELMORA_TAKES("--margin", placement, marginY),
    PELMORA_TAKES("--margin", placement, marginYInPixels),
    PELMORA_TAKES("--opacity", placement, opacity),
    PELMORA_TAKES("--tile", placement, tile),
    PELMORA_TAKES("--text", placement, text),
    PELMORA_TAKES("--font", placement, font),
    PELMORA_TAKES("--color", placement, colour),
    PELMORA_TAKES("--keep-colour", placement, keepColour),
    PELMORA_TAKES("--size-by", placement, sizeBy),
    PELMORA_TAKES("--rotate", placement, rotation),
    PELMORA_TAKES("--tile-gap", placement, tileGap),
    PELMORA_TAKES("--tile-stagger", placement, tileStagger),
    PELMORA_TAKES("--blend", placement, blend),
    PELMORA_TAKES("--no-copies", output, copies),
    PELMORA_TAKES("--format", output, format),
    PELMORA_TAKES("--quality", output, quality),
    PELMORA_TAKES("--recursive", output, recursive),
    PELMORA_TAKES("--keep-metadata", output, metadata),
    PELMORA_TAKES("--max-size", output, maxSize),
    PELMORA_TAKES("--sharpen", output, sharpen),
    PELMORA_TAKES("--renditions", output, renditions),
    PELMORA_TAKES("--on-conflict", output, onConflict),
    PELMORA_TAKES("--name", output, namePattern),
    PELMORA_TAKES("--keep-going", output, keepGoing),
};

#undef PELMORA_TAKES

}  // namespace

presetOption::presetOption(CLI::App& app) {
    app.add_option("--preset", preset_,
                   "start from a preset: NAME (kept in ~/.config/pelmora/presets, as the window saves them) or "
                   "a FILE.toml; every other option given wins over the preset's")
        ->type_name("NAME|FILE");
}

void presetOption::applyTo(const CLI::App& app, watermarkPlacement& placement, outputSettings& settings) const {
    if (!preset_) return;
    presetOptions preset;
    try {
        preset = readPreset(presetFileFor(*preset_));
    } catch (const pelmoraError& error) {
        throw CLI::ValidationError("--preset", error.what());
    }
    const presetOptions typed{placement, settings};
    for (const typedOver& row : typedOptions)
        if (app.count(row.option) > 0) row.take(typed, preset);
    // Threads belong to the machine, not to a preset.
    preset.output.threads = settings.threads;
    placement = std::move(preset.placement);
    settings = std::move(preset.output);
}

}  // namespace pelmora
