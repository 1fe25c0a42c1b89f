// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/entryNames.hpp"

#include <string>
#include <string_view>

namespace pelmora {

namespace fs = std::filesystem;

// Derives the names and paths of a batch's copies and results from the names of its entries. These
// functions work on text alone and never touch the disk, so whether a name is taken is for the
// caller to find out.
bool isPngName(const fs::path& name) {
    std::string_view text = name.native();
    return text.size() >= 4 && text.substr(text.size() - 4) == ".png";
}

fs::path copyNameFor(const fs::path& name) { return fs::path(name.native() + ".png"); }

fs::path besideNameFor(const fs::path& name, savedFormat format) {
    return fs::path(name.native() + std::string(extensionOf(format)));
}

namespace {

// Only the last extension goes: "a.b.png" becomes "a.b.jpg" for JPEG, and "a.png" and "a.webp"
// both become "a.jpg".
fs::path withExtension(const fs::path& name, savedFormat format) {
    fs::path renamed = name;
    return renamed.replace_extension(fs::path(std::string(extensionOf(format))));
}

}  // namespace

resultFile resultFor(const fs::path& name, outputFormat format, std::optional<savedFormat> ownFormat) {
    switch (format) {
        case outputFormat::png:
            break;
        case outputFormat::jpeg:
            return {withExtension(name, savedFormat::jpeg), savedFormat::jpeg};
        case outputFormat::webp:
            return {withExtension(name, savedFormat::webp), savedFormat::webp};
        case outputFormat::avif:
            return {withExtension(name, savedFormat::avif), savedFormat::avif};
        case outputFormat::same:
            // Without a format of its own even a PNG name gets the suffix: "a.png" becomes
            // "a.png.png".
            if (ownFormat) return {name, *ownFormat};
            return {copyNameFor(name), savedFormat::png};
    }
    return {isPngName(name) ? name : copyNameFor(name), savedFormat::png};
}

fs::path entryPath(const fs::path& dir, const fs::path& name) { return dir / name; }

fs::path targetPath(const fs::path& dir, const fs::path& name) {
    // Joined as text because the path operator `/` would drop `dir` if `name` were absolute.
    return fs::path(dir.native() + fs::path::preferred_separator + name.native());
}

}  // namespace pelmora
