// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "helpFormatter.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace pelmora {
namespace {

// The type words CLI11 gives a value nobody named.
bool isParserWord(std::string_view name) {
    static constexpr std::array<std::string_view, 6> words{"", "TEXT", "INT", "UINT", "FLOAT", "NUMBER"};
    return std::find(words.begin(), words.end(), name) != words.end();
}

// A value nobody named is called after its option: --shard -> SHARD.
std::string nameFromOption(const CLI::Option& option) {
    std::string name = option.get_lnames().empty() ? option.get_name(false, false) : option.get_lnames().front();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

}  // namespace

std::string helpFormatter::make_usage(const CLI::App* /*app*/, std::string name) const {
    return "Usage: " + name + " [OPTIONS] BASE WATERMARK OUTPUT\n       " + name +
           " [OPTIONS] --text TEXT BASE OUTPUT\n       " + name +
           " [OPTIONS] [--mark MARK-OPTIONS]... BASE [WATERMARK] OUTPUT\n"
           "Each --mark starts one more mark, laid on after those before it: --text TEXT or --logo FILE,\n"
           "and its own placement options (--size, --position, --margin, --opacity, --rotate, --color...).\n";
}

std::string helpFormatter::make_option_name(const CLI::Option* option, bool isPositional) const {
    if (isPositional && !option->get_option_text().empty()) return option->get_option_text();
    if (isPositional) return option->get_name(true, false);
    // Every name, without a flag's own value ("--keep-metadata{all}"): the value is in the opts.
    std::string names;
    for (const std::string& name : option->get_snames()) names += (names.empty() ? "-" : ",-") + name;
    for (const std::string& name : option->get_lnames()) names += (names.empty() ? "--" : ",--") + name;
    return names;
}

std::string helpFormatter::make_option_opts(const CLI::Option* option) const {
    if (option->get_positional() || option->get_type_size() == 0) return {};
    if (!option->get_option_text().empty()) return " " + option->get_option_text();
    // A check such as IsMember adds its choices behind a colon: "TEXT:{png,jpeg}".
    const std::string typeName = option->get_type_name();
    // A plain flag: nothing to name.
    if (typeName.empty()) return {};
    std::string name = typeName.substr(0, typeName.find(':'));
    if (isParserWord(name)) name = nameFromOption(*option);
    // A flag that may take a value: "--keep-metadata[=no-gps]".
    return option->get_expected_min() == 0 ? "[=" + name + "]" : " " + name;
}

}  // namespace pelmora
