#pragma once

#include "png/pngWriter.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace pelmora {

// Results written where a batch must tell its own earlier results from the user's files carry a
// mark naming their source (its name relative to the base): PNG a text chunk, the other formats
// an XMP property.
inline constexpr const char* resultMarkKey = "pelmora-result-of";

// The mark's text for a source: printable ASCII kept, every other byte and what XML would read
// as markup as %XX.
std::string resultMarkFor(const std::filesystem::path& entry);

pngText resultMarkText(const std::filesystem::path& entry);

// Whether `file` is a result this program made from `entry`: it carries the mark naming it, or,
// as the default batch's results of copies do, the copy mark of `copiedFrom`. Anything else, a
// folder, a file that cannot be read, is not.
bool isOurResultOf(const std::filesystem::path& file, const std::filesystem::path& entry,
                   const std::optional<std::filesystem::path>& copiedFrom);

}  // namespace pelmora
