// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace pelmora {

// The command line cut at each --mark: the batch's own arguments, then those of each further
// mark, each part led by the program's name as a parser takes it. Nothing after "--" is cut.
struct markArguments {
    std::vector<const char*> batch;
    std::vector<std::vector<const char*>> marks;
};

markArguments splitAtMarks(int argc, const char* const* argv);

// One further mark from its arguments: the placement options (a text with --text, or a picture
// with --logo FILE). Its other words are the batch's paths, added to `paths`. Throws
// CLI::ValidationError "--mark: mark N: ..." naming the option and what it accepts.
markRequest parseMark(const std::vector<const char*>& arguments, std::size_t number, std::vector<std::string>& paths);

}  // namespace pelmora
