#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pelmora {

// PNG copies carry a text chunk naming their source, so a later batch knows which files it may
// replace: its own earlier copy of the same source, never a file the user made.
inline constexpr const char* copyMarkKey = "pelmora-copy-of";

// The chunk's text for a source name: printable ASCII kept, every other byte as %XX.
std::string copyMarkFor(const std::filesystem::path& sourceName);

// The mark of an existing PNG file, or nothing when it has none or is not a PNG.
std::optional<std::string> readCopyMark(const std::filesystem::path& file);

}  // namespace pelmora
