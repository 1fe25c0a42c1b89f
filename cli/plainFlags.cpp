// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "plainFlags.hpp"

#include <string>
#include <string_view>

namespace pelmora {

namespace {

// Tightens CLI11's handling of one app in two steps: it first sets each option's repeat policy,
// which takes effect when the app is parsed later, then scans the raw arguments itself for plain
// flags given a value. Both steps see only options already added, so flags must have had their
// override disabled by then.
void refuseRepeatedOptions(CLI::App& app) {
    for (CLI::Option* option : app.get_options()) {
        // Positionals may take several words, and the help and version flags keep CLI11's own
        // handling.
        if (option->get_positional() || option == app.get_help_ptr() || option == app.get_version_ptr()) continue;
        option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
}

void refuseValuesOfPlainFlags(const CLI::App& app, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--") return;
        const std::size_t equals = argument.find('=');
        if (!argument.starts_with("--") || equals == std::string_view::npos) continue;
        const std::string name(argument.substr(0, equals));
        const CLI::Option* option = app.get_option_no_throw(name);
        // Unknown names are left for the parser to report.
        if (option == nullptr || !option->get_disable_flag_override()) continue;
        throw CLI::ValidationError(name, "takes no value: give " + name + " alone, not \"" + std::string(argument) +
                                             "\"");
    }
}

}  // namespace

void refuseRepeatsAndFlagValues(CLI::App& app, int argc, const char* const* argv) {
    refuseRepeatedOptions(app);
    refuseValuesOfPlainFlags(app, argc, argv);
}

}  // namespace pelmora
