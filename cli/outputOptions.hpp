// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace pelmora {

// The command line's words for how a batch writes its files, read into outputSettings.
class outputOptions {
public:
    // Adds --no-copies, --format, --quality, --recursive, --keep-metadata and --threads to `app`;
    // CLI11 turns a bad value into a usage error before anything runs, settings() one of --threads.
    explicit outputOptions(CLI::App& app);

    // What was given over `preset` (a preset's, else the defaults), --quality checked against the
    // format of both together. Throws CLI::ValidationError for a bad --threads, or, without it, a
    // bad PELMORA_THREADS: the batch would pass over the variable in silence, and whoever set it
    // means it to be used.
    outputSettings settings(const outputSettings& preset = {}) const;

private:
    bool noCopies_ = false;
    std::optional<std::string> format_;
    std::optional<std::string> quality_;  // as typed: CLI11 would read 010 as octal and 0x32 as hex
    bool recursive_ = false;
    std::string keepMetadata_;
    std::optional<std::string> threads_;
    bool keepGoing_ = false;
};

}  // namespace pelmora
