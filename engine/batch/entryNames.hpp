// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "outputSettings.hpp"
#include "saving/savedFormat.hpp"

#include <filesystem>
#include <optional>

namespace pelmora {

// A name ends with ".png", exactly and case-sensitively ("A.PNG" is not one).
bool isPngName(const std::filesystem::path& name);

// The name of the PNG copy of an entry: its whole name with ".png" appended.
std::filesystem::path copyNameFor(const std::filesystem::path& name);

// The name of a result in `format` written beside its source `name` rather than over it, as a
// copy is named: "photo.jpg" -> "photo.jpg.jpg".
std::filesystem::path besideNameFor(const std::filesystem::path& name, savedFormat format);

// Where and how one source's result is written: its name (relative, like the entry's) and format.
struct resultFile {
    std::filesystem::path name;
    savedFormat format;
};

// The result of the entry `name` under `format`: png keeps PNG names and gives the others their
// copy name; jpeg, webp and avif replace the extension (photo.png -> photo.jpg); same keeps the
// name in the picture's own format `ownFormat` where libvips writes it, else PNG under the copy name.
resultFile resultFor(const std::filesystem::path& name, outputFormat format, std::optional<savedFormat> ownFormat);

// Where an entry is read from: the directory joined with the name.
std::filesystem::path entryPath(const std::filesystem::path& dir, const std::filesystem::path& name);

// Where a file is written: the directory text, a separator, the name (the separator always put in).
std::filesystem::path targetPath(const std::filesystem::path& dir, const std::filesystem::path& name);

}  // namespace pelmora
