#pragma once

#include <filesystem>

namespace pelmora {

// A name ends with ".png", exactly and case-sensitively ("A.PNG" is not one).
bool isPngName(const std::filesystem::path& name);

// The name of the PNG copy of an entry: its whole name with ".png" appended.
std::filesystem::path copyNameFor(const std::filesystem::path& name);

// Where an entry is read from: the directory joined with the name.
std::filesystem::path entryPath(const std::filesystem::path& dir, const std::filesystem::path& name);

// Where a file is written: the directory text, a separator, the name (the separator always put in).
std::filesystem::path targetPath(const std::filesystem::path& dir, const std::filesystem::path& name);

}  // namespace pelmora
