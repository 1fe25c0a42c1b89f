#pragma once

namespace pelmora {

// The line written to standard output for every entry a pass passes over.
inline constexpr const char* skipLine = "This is not an image, but a folder, ignore this.";

// Writes the skip line to standard output.
void writeSkipLine();

}  // namespace pelmora
