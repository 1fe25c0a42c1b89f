// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelmora {

// What a failure was doing. A batch without copies skips an entry it cannot read, as the copies
// would skip it, but stops when a result cannot be written.
enum class failedStep { other, reading, writing };

// The engine's one failure type. Its message names the file and the cause in words a user can act
// on, e.g. "cannot write Marked/b.png: the folder Marked does not exist".
class pelmoraError : public std::runtime_error {
public:
    explicit pelmoraError(const std::string& message, failedStep step = failedStep::other)
        : std::runtime_error(message), step_(step) {}
    explicit pelmoraError(const char* message, failedStep step = failedStep::other)
        : std::runtime_error(message), step_(step) {}

    failedStep step() const { return step_; }

private:
    failedStep step_;
};

// "cannot read <file>: <cause>", for `throw cannotRead(file, cause)`; its step is reading.
pelmoraError cannotRead(const std::filesystem::path& file, std::string_view cause);

// "cannot write <file>: <cause>"; its step is writing.
pelmoraError cannotWrite(const std::filesystem::path& file, std::string_view cause);

// "cannot write into <folder>: <cause>"; its step is writing.
pelmoraError cannotWriteInto(const std::filesystem::path& folder, std::string_view cause);

// "cannot read the folder <folder>: <cause>"; its step is reading.
pelmoraError cannotReadFolder(const std::filesystem::path& folder, std::string_view cause);

// "cannot use <file> as <role>: <cause>", e.g. role "the watermark".
pelmoraError cannotUse(const std::filesystem::path& file, std::string_view role, std::string_view cause);

// A path as a user reads it in a message; bytes that are not valid UTF-8 pass through unchanged.
std::string displayPath(const std::filesystem::path& path);

// `text` safe to show on a terminal or in a window: each control character (C0, DEL, and C1 both
// as UTF-8 and as a stray byte) becomes an escape ("\x1b", "\u009b"), so a file name cannot move
// the cursor, clear the screen or set a title, and so does each bidirectional control ("\u202e"),
// so that it cannot show its name, or the rest of the line, reversed. Everything else, bytes that
// are not UTF-8 too, stays.
std::string printableText(std::string_view text);

// True for a skip that is no fault: the entry is not a picture at all (a text file, a folder in a
// batch that does not go into sub-folders), the watermark, or an earlier result of the batch's.
// False for a damaged, unreadable or refused entry.
bool isHarmlessSkip(std::string_view reason);

// Words for an errno value, for messages about files ("no space left on device").
std::string describeErrno(int errorNumber);

// `bytes` with printable ASCII kept and every other byte, and each byte of `alsoEscaped`, written
// as `prefix` and two upper-case hex digits: escapedBytes("a%\n", "%", "%") is "a%25%0A".
std::string escapedBytes(std::string_view bytes, std::string_view prefix, std::string_view alsoEscaped = {});

}  // namespace pelmora
