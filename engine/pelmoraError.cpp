// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pelmoraError.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pelmora {

namespace {

// Builds the engine's failures and turns paths, raw bytes and errno values into text for the user.
// The reading and writing failures go through this one helper, which joins verb, path and cause
// and records the step; cannotUse builds its message itself. Messages carry the path unescaped;
// printableText is the separate pass that replaces control characters, walking the text one UTF-8
// sequence at a time. isHarmlessSkip later judges a skip by the wording of such a message, so the
// separator and some causes must keep their exact text.
pelmoraError failure(std::string_view verb, const std::filesystem::path& file, std::string_view cause,
                     failedStep step) {
    std::string message(verb);
    message += displayPath(file);
    message += ": ";
    message += cause;
    return pelmoraError(message, step);
}

}  // namespace

pelmoraError cannotRead(const std::filesystem::path& file, std::string_view cause) {
    return failure("cannot read ", file, cause, failedStep::reading);
}

pelmoraError cannotWrite(const std::filesystem::path& file, std::string_view cause) {
    return failure("cannot write ", file, cause, failedStep::writing);
}

pelmoraError cannotWriteInto(const std::filesystem::path& folder, std::string_view cause) {
    return failure("cannot write into ", folder, cause, failedStep::writing);
}

pelmoraError cannotReadFolder(const std::filesystem::path& folder, std::string_view cause) {
    return failure("cannot read the folder ", folder, cause, failedStep::reading);
}

// No step is passed, so the failure keeps failedStep::other and counts as neither a reading nor a
// writing one.
pelmoraError cannotUse(const std::filesystem::path& file, std::string_view role, std::string_view cause) {
    return pelmoraError("cannot use " + displayPath(file) + " as " + std::string(role) + ": " + std::string(cause));
}

// On POSIX native() is the path's own byte string, so nothing is converted and control characters
// in a name are still there.
std::string displayPath(const std::filesystem::path& path) { return path.native(); }

namespace {

constexpr const char* lowerHex = "0123456789abcdef";
constexpr const char* upperHex = "0123456789ABCDEF";

// `prefix` and the byte's two hex digits: the one way every escape here is written.
std::string escaped(std::string_view prefix, unsigned char value, const char* digits = lowerHex) {
    std::string text(prefix);
    // The high four bits come first: 0x9B gives "9" and then "b".
    text += digits[value >> 4];
    text += digits[value & 0xF];
    return text;
}

// Continuation bytes have the form 10xxxxxx, 0x80 to 0xBF.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The characters that reorder the text shown after them (embeddings, overrides, isolates, marks):
// a name holding U+202E would show "gpj.exe" as "exe.jpg".
bool reordersText(char32_t c) {
    // The 0 that characterOf gives for other lengths matches none of these, so such text is left
    // alone.
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The code point of the well-formed two- or three-byte sequence at the start of `text`; 0 otherwise.
char32_t characterOf(std::string_view text, std::size_t length) {
    // The lead byte holds the top five bits and the second byte the low six: D8 9C gives 0x600 |
    // 0x1C, U+061C.
    if (length == 2) return (char32_t(text[0] & 0x1F) << 6) | char32_t(text[1] & 0x3F);
    // E2 80 AE gives 0x2000 | 0 | 0x2E, U+202E.
    if (length == 3) return (char32_t(text[0] & 0x0F) << 12) | (char32_t(text[1] & 0x3F) << 6) | char32_t(text[2] & 0x3F);
    return 0;
}

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when there is none.
std::size_t utf8Length(std::string_view text) {
    // The text must not be empty. The cast matters where char is signed: a byte of 0x80 or more
    // would be negative and pass as ASCII below.
    const auto lead = static_cast<unsigned char>(text[0]);
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, and 0xF5 upwards lies beyond
    // U+10FFFF, so none of them is a lead byte.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    // A sequence cut off by the end of the text counts as none, which also keeps the loop below
    // within bounds.
    if (length == 0 || length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (!isContinuation(static_cast<unsigned char>(text[i]))) return 0;
    return length;
}

}  // namespace

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        const std::size_t length = utf8Length(text);
        // Only a byte outside a sequence is tested here: a 0x9B that continues a character is
        // consumed together with its lead byte.
        const bool strayC1 = length == 0 && byte >= 0x80 && byte < 0xA0;
        // Newline and tab are control characters here too: a newline comes out as "\x0a".
        if (byte < 0x20 || byte == 0x7F || strayC1) {
            out += escaped("\\x", byte);
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
            out += escaped("\\u00", static_cast<unsigned char>(text[1]));
        } else if (const char32_t c = characterOf(text, length); reordersText(c)) {
            // Four digits are enough, as the characters reordersText accepts all lie below
            // U+10000: 0x202E splits into "20" and "2e".
            out += escaped("\\u", static_cast<unsigned char>(c >> 8)) + escaped("", static_cast<unsigned char>(c & 0xFF));
        } else {
            out.append(text.substr(0, std::max<std::size_t>(length, 1)));
        }
        // A byte that starts no sequence has length 0; stepping by at least one keeps the loop
        // from standing still on it.
        text.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return out;
}

std::string describeErrno(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
            return "no space left on the disk";
        case EDQUOT:
            return "the disk quota is used up";
        case EFBIG:
            return "the file is too large for this disk or account";
        case EPIPE:
            return "nothing reads it any more (the pipe is closed)";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EROFS:
            return "the disk is read-only";
        case ENOENT:
            return "no such file or folder";
        case ENOTDIR:
            return "a part of the path is not a folder";
        case EISDIR:
            return "it is a folder";
        case ELOOP:
            return "too many symbolic links";
        case ENAMETOOLONG:
            return "the name is too long";
        default:
            // strerror may reuse its buffer at a later call; the returned std::string holds a
            // copy.
            return std::strerror(errorNumber);
    }
}

// Goes by wording alone: "cannot read notes.txt: not a picture" is harmless, and rewording such a
// cause where it is made would turn the skip into a fault.
bool isHarmlessSkip(std::string_view reason) {
    // The causes cannotRead gives openPicture's two answers for what is no picture to begin with,
    // the watermark itself, and the batch's own earlier results: none is to be marked.
    return reason.ends_with(": not a picture") || reason.ends_with(": it is a folder") ||
           (reason.starts_with("not watermarked: ") && reason.ends_with(" is the watermark")) ||
           reason.ends_with(", not a picture to watermark again");
}

std::string escapedBytes(std::string_view bytes, std::string_view prefix, std::string_view alsoEscaped) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes are judged singly, so a UTF-8 letter such as C3 A9 becomes two escapes, "%C3%A9"
        // with the prefix "%". Unless `alsoEscaped` holds the prefix's character, a literal one in
        // the input looks like the start of an escape.
        if (byte >= 0x20 && byte < 0x7F && alsoEscaped.find(c) == std::string_view::npos)
            text += c;
        else
            text += escaped(prefix, byte, upperHex);
    }
    return text;
}

}  // namespace pelmora
