// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>

namespace pelmora {

// Call once every option is added, before parsing:
// - every option of `app` may be given once: a repeat is a usage error, as CLI11 makes it for
//   options with a value, flags included (`--keep-metadata=no-gps --keep-metadata` would keep the
//   GPS position);
// - a flag that takes no value (one whose flag override is disabled) given one, `--tile=no` or
//   `--no-copies=yes`, throws CLI::ValidationError: CLI11 would read the first as false, or give a
//   message that names neither the option nor the cure. The arguments are looked at up to "--".
void refuseRepeatsAndFlagValues(CLI::App& app, int argc, const char* const* argv);

}  // namespace pelmora
