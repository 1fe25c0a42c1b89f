// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "markOptions.hpp"

#include "placementOptions.hpp"
#include "plainFlags.hpp"

#include <CLI/CLI.hpp>

#include <optional>
#include <string_view>

namespace pelmora {

// Cuts the command line into the batch's arguments and one list per --mark, and reads such a list
// into a markRequest with a CLI11 parser of its own. The lists hold argv's pointers, not copies,
// so argv must outlive them. A list starts with the program's name because the parser takes its
// first entry for that and not for an option.
markArguments splitAtMarks(int argc, const char* const* argv) {
    markArguments split;
    const char* program = argc > 0 ? argv[0] : "pelmora-cli";
    split.batch.push_back(program);
    std::vector<const char*>* part = &split.batch;
    bool pathsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // The "--" itself is still pushed, so the parser of that part sees it too.
        if (argument == "--") pathsOnly = true;
        if (argument == "--mark" && !pathsOnly) {
            // push_back can move the earlier lists, so `part` is aimed anew at the last one.
            split.marks.push_back({program});
            part = &split.marks.back();
            continue;
        }
        part->push_back(argv[i]);
    }
    return split;
}

markRequest parseMark(const std::vector<const char*>& arguments, std::size_t number, std::vector<std::string>& paths) {
    CLI::App app{"One more mark"};
    placementOptions options;
    addPlacementOptions(app, options);
    std::optional<std::string> logo;
    app.add_option("--logo", logo, "the picture of this mark");
    std::vector<std::string> words;
    app.add_option("PATHS", words);
    const std::string which = "mark " + std::to_string(number) + ": ";
    try {
        refuseRepeatsAndFlagValues(app, static_cast<int>(arguments.size()), arguments.data());
        app.parse(static_cast<int>(arguments.size()), arguments.data());
        if (options.text && logo)
            throw CLI::ValidationError("--logo", "and --text cannot both be the one mark: start another with --mark");
        if (!options.text && !logo) throw CLI::ValidationError("--mark", "needs --text TEXT or --logo FILE after it");
        if (logo && logo->empty()) throw CLI::ValidationError("--logo", "expects the path of a picture");
        markRequest mark{logo ? *logo : std::string(), placementFrom(options)};
        // Reached only when the whole mark was accepted; a refused one adds no paths.
        paths.insert(paths.end(), words.begin(), words.end());
        return mark;
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a ParseError; caught below, a request for help would be reported
        // as a bad mark.
        throw;
    } catch (const CLI::ParseError& error) {
        throw CLI::ValidationError("--mark", which + error.what());
    }
}

}  // namespace pelmora
