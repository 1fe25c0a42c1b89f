// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "outputSettings.hpp"
#include "watermarkPlacement.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace pelmora {

// A preset: every option of a batch but its paths and threads, kept under a name. One TOML file
// a preset, in the user's config folder ($XDG_CONFIG_HOME/pelmora/presets/NAME.toml, else
// ~/.config/pelmora/presets/NAME.toml), read and written alike by the window and the command line.
// The format, each key optional (its default where missing):
//
//   [placement]
//   size = 22.0                # percent; without it the watermark is stretched
//   position = "bottom-right"  # as --position takes it
//   margin = 3.0               # percent of the shorter side, or pixels with:
//   margin-in-pixels = false
//   margin-y = 2.0             # at the top and bottom, where it differs from margin
//   margin-y-in-pixels = false
//   opacity = 100.0
//   tile = false
//   tile-gap = 50.0            # percent of the mark; without it one margin
//   tile-stagger = false
//   size-by = "fit"            # fit, shorter, longer, width, height
//   rotation = 0.0             # degrees, counter-clockwise; needs a size
//   blend = "normal"           # normal, multiply, screen, overlay
//   text = ""                  # a text mark instead of the watermark file
//   font = ""
//   colour = "ffffff"          # or "auto" (white or black), "auto:rrggbb" (it or its complement)
//   keep-colour = false        # grey pictures become colour ones under a colour mark
//   shadow = false             # a soft drop shadow beneath the mark (these four only where set)
//   plate = false              # a rounded, half-transparent plate behind it
//   outline = 2.5              # the text's outline in percent of a line's height; 0 none
//   align = "center"           # how a text's lines line up: left, center, right
//   [output]
//   copies = true
//   format = "png"             # as --format takes it
//   quality = 90
//   recursive = false
//   metadata = "off"           # off, all, no-gps
//   max-size = "2048"          # or "1920x1080"; without it full size
//   renditions = ["2048", "1024", "400"]  # each result at each size, in sub-folders
//   sharpen = false
//   name = ""                  # as --name takes it
//   on-conflict = "replace"    # replace, skip, unique
//   keep-going = false         # past PNG pictures that cannot be read
//   [[mark]]                   # a further mark, laid on after those before it; as many as wanted
//   logo = "/path/logo.png"    # or text = "..."; then every key of [placement]
struct presetOptions {
    watermarkPlacement placement;
    outputSettings output;
    std::vector<markRequest> moreMarks{};
};

// Throws pelmoraError "cannot read preset FILE: KEY: why" (or the line where the TOML breaks):
// an unknown key, a value of the wrong kind or out of range.
presetOptions readPreset(const std::filesystem::path& file);

// A preset from its TOML text, refused as readPreset refuses it, naming `file`.
presetOptions presetFromText(const std::string& text, const std::filesystem::path& file);
// The preset's TOML text, as writePreset writes it.
std::string presetText(const presetOptions& preset);

// Writes every key, complete or not at all. Throws pelmoraError naming the file.
void writePreset(const std::filesystem::path& file, const presetOptions& preset);

// The folder presets are kept in (not made here).
std::filesystem::path presetFolder();

// A preset's file: `nameOrFile` itself where it names a file (holds a "/" or ends in ".toml"),
// else NAME.toml in presetFolder(). Throws pelmoraError for an empty name.
std::filesystem::path presetFileFor(const std::string& nameOrFile);

// The names of the presets in presetFolder(), sorted.
std::vector<std::string> presetNames();

}  // namespace pelmora
