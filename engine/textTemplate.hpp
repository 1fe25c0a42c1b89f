// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// The words of a template:
// - A field: a name in braces, filled in for each picture: {name} (the file's name), {stem} (the
//   name without its last extension), {ext} (that extension, without the dot), {folder} (the
//   name of the folder holding the file), {n} (its position in the listing, from 1), {width},
//   {height} (in pixels), {exif:TAG} (an EXIF tag by its standard name: Artist, Copyright,
//   Model), {xmp:PREFIX.NAME} (dc.creator, dc.rights), {iptc:NAME} (By-line, CopyrightNotice),
//   {date:FORMAT} (strftime's FORMAT; {date} alone is %Y-%m-%d).
// - Choices: {exif:Artist|iptc:By-line|"Studio Ana"} takes the first field that the picture has
//   and is not empty; a quoted text always counts.
// - {{ and }} are one literal brace each; \n (a backslash and n) breaks the line, \\ is one
//   backslash. A field's value never breaks a line: its control characters are drawn as U+FFFD.

// One field as a template names it.
struct templateField {
    std::string name;      // name, stem, ext, folder, n, width, height, exif, xmp, iptc or date
    std::string argument;  // after the colon: the tag, the property, the date's format

    // As written in the template, in braces: "{exif:Artist}".
    std::string written() const;
    // Whether it is filled from the file's metadata (EXIF, XMP, IPTC, or a date).
    bool readsMetadata() const;
    bool operator==(const templateField&) const = default;
};

// A field's value for one picture; nothing (or an empty text) where the picture lacks it.
using fieldValues = std::function<std::optional<std::string>(const templateField&)>;

class textTemplate {
public:
    // Throws pelmoraError naming the first unknown field, unknown tag or lone brace.
    explicit textTemplate(std::string_view text);

    // Whether any field is named: otherwise fill() gives the same text for every picture.
    bool hasFields() const;
    bool readsMetadata() const;

    struct filled {
        std::string text;
        // The choices that were left empty, as written ("{exif:Artist}").
        std::vector<std::string> missing;
    };
    filled fill(const fieldValues& values) const;

private:
    struct choice {
        std::optional<templateField> field;  // none: the quoted `literal`
        std::string literal;
    };
    struct piece {
        std::string literal;          // where `choices` is empty
        std::vector<choice> choices;  // a field in braces
        std::string written;          // as the template wrote it, for the note on what is missing
    };

    std::vector<piece> pieces_;
};

// The exiv2 keys ("Exif.Image.Artist") an exif, xmp or iptc field is read from, in the order they
// are tried; empty when the field names no tag exiv2 knows, or is of another kind.
std::vector<std::string> metadataKeysOf(const templateField& field);

// Throws pelmoraError as textTemplate does when `text` cannot be read as a template.
void checkTextTemplate(std::string_view text);

}  // namespace pelmora
