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
//   margin = 3.0
//   opacity = 100.0
//   tile = false
//   text = ""                  # a text mark instead of the watermark file
//   font = ""
//   colour = "ffffff"          # or "auto" (white or black), "auto:rrggbb" (it or its complement)
//   size-by = "fit"            # as --size-by takes it; these keys only where not the default
//   margin-y = 3.0             # margins are percent, or pixels as "40px"
//   rotate = 0.0
//   tile-gap = 3.0
//   tile-stagger = false
//   blend = "normal"
//   keep-colour = false
//   shadow = false
//   plate = false
//   outline = 2.5              # percent of a line's height; 0 none
//   align = "center"           # left, center, right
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
