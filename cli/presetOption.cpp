// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "presetOption.hpp"


namespace pelmora {

// Binds --preset to an optional that stays empty unless typed, so read() can tell "no preset" from
// a preset that fails to load; a failure is rethrown as a CLI11 error naming the option.
presetOption::presetOption(CLI::App& app) {
    app.add_option("--preset", preset_,
                   "start from a preset: NAME (kept in ~/.config/pelmora/presets, as the window saves them) or "
                   "a FILE.toml; every other option given wins over the preset's")
        ->type_name("NAME|FILE");
}

std::optional<presetOptions> presetOption::read() const {
    if (!preset_) return std::nullopt;
    try {
        return readPreset(presetFileFor(*preset_));
    } catch (const pelmoraError& error) {
        throw CLI::ValidationError("--preset", error.what());
    }
}

}  // namespace pelmora
