#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelmora {

// The engine's one failure type. Its message names the file and the cause in words a user can act
// on, e.g. "cannot write Marked/b.png: the folder Marked does not exist".
class pelmoraError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A path as a user reads it in a message; bytes that are not valid UTF-8 pass through unchanged.
std::string displayPath(const std::filesystem::path& path);

// `text` safe to show on a terminal or in a window: each control character (C0, DEL, and C1 both
// as UTF-8 and as a stray byte) becomes an escape ("\x1b", "\u009b"), so a file name cannot move
// the cursor, clear the screen or set a title. Everything else, bytes that are not UTF-8 too, stays.
std::string printableText(std::string_view text);

// Words for an errno value, for messages about files ("no space left on device").
std::string describeErrno(int errorNumber);

}  // namespace pelmora
