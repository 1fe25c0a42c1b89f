#pragma once

#include "pelmora.hpp"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// --preset NAME|FILE: a preset's options, under every option typed on the command line.
class presetOption {
public:
    explicit presetOption(CLI::App& app);

    // `placement` and `settings` as the preset has them, but for the options given in `app`,
    // which keep the values they were read as. Nothing without --preset. Throws
    // CLI::ValidationError naming the preset's file and key when it cannot be read.
    // The preset's further marks are taken where none is typed (`moreMarks` empty).
    void applyTo(const CLI::App& app, watermarkPlacement& placement, outputSettings& settings,
                 std::vector<markRequest>& moreMarks) const;

private:
    std::optional<std::string> preset_;
};

}  // namespace pelmora
