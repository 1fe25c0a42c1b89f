#pragma once

#include <CLI/CLI.hpp>

namespace pelmora {

// Every option of `app` may be given once: a repeat is a usage error, as CLI11 makes it for options
// with a value, flags included (`--keep-metadata=no-gps --keep-metadata` would keep the GPS
// position). Call once every option is added.
void refuseRepeatedOptions(CLI::App& app);

// Throws CLI::ValidationError for a flag that takes no value (one whose flag override is disabled)
// given one, `--tile=no` or `--no-copies=yes`: CLI11 would read the first as false, or give a
// message that names neither the option nor the cure. Looks at the arguments up to "--".
void refuseValuesOfPlainFlags(const CLI::App& app, int argc, const char* const* argv);

}  // namespace pelmora
