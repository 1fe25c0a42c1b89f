// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace pelmora {

// --help in the words of the manual page: both forms of the command, each option with the name of
// its value (`--format FORMAT`, `--keep-metadata[=no-gps]`), and none of the parser's notation
// (no "TEXT:{png,jpeg}", "Needs:", "..."): the choices and defaults are in each description.
// A positional shows its option text (`BASE WATERMARK OUTPUT`) in place of its name.
class helpFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_option_name(const CLI::Option* option, bool isPositional) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
};

}  // namespace pelmora
