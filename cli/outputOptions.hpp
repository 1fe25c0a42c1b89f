#pragma once

#include "pelmora.hpp"

#include <CLI/CLI.hpp>

#include <string>

namespace pelmora {

// The command line's words for how a batch writes its files, read into outputSettings.
class outputOptions {
public:
    // Adds --no-copies, --format, --quality, --recursive and --keep-metadata to `app`; CLI11 turns
    // a bad value into a usage error before anything runs.
    explicit outputOptions(CLI::App& app);

    outputSettings settings() const;

private:
    bool noCopies_ = false;
    std::string format_ = "png";
    int quality_ = outputSettings{}.quality;
    bool recursive_ = false;
    std::string keepMetadata_;
};

}  // namespace pelmora
