// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "textTemplate.hpp"

#include "pelmoraError.hpp"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace pelmora {

namespace {

// Reads a text with fields in braces once into a list of pieces, which can then be filled for one
// picture after another. The constructor gathers plain characters into literal pieces and cuts
// each brace group into choices, and fieldFrom() checks every unquoted choice against these two
// lists and, for tags, against exiv2. A wrong name therefore throws while the template is built,
// before any value is asked for. fill() joins the pieces in order and gets its values from the
// caller's function, so no picture is opened here. The pieces hold copies, so the template does
// not depend on the text it was built from.
constexpr std::array<std::string_view, 7> plainFields{"name", "stem", "ext", "folder", "n", "width", "height"};
// `date` is listed because readsMetadata() must count it, though it has no exiv2 key and
// fieldFrom() returns it before the tag checks.
constexpr std::array<std::string_view, 4> metadataFields{"exif", "xmp", "iptc", "date"};

// Used for the error message alone. Nothing ties it to the two arrays above, so a new field has to
// be added here as well.
const char* const fieldList =
    "name, stem, ext, folder, n, width, height, exif:TAG, xmp:PREFIX.NAME, iptc:NAME, date:FORMAT";

bool isOneOf(std::string_view word, const auto& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Strips spaces only, not tabs or line breaks. The result is a view into the caller's text.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Where the field opened at `open` ends: its `}`, outside quotes.
std::size_t closingBrace(std::string_view text, std::size_t open) {
    // Quotes hide braces: in {"a}b"} the first } is passed over and the second one closes the
    // field.
    bool quoted = false;
    for (std::size_t at = open + 1; at < text.size(); ++at) {
        if (text[at] == '"') quoted = !quoted;
        if (text[at] == '}' && !quoted) return at;
        // Fields do not nest, so a second { outside quotes means the first was never closed;
        // leaving the loop leads to the throw.
        if (text[at] == '{' && !quoted) break;
    }
    throw pelmoraError("the text has a { without its }: write {{ for a brace, or close the field");
}

// The choices of a field, split at `|` outside quotes.
std::vector<std::string_view> choicesIn(std::string_view inside) {
    std::vector<std::string_view> choices;
    bool quoted = false;
    std::size_t start = 0;
    // Goes one step past the end so that the last choice is stored by the same branch as the
    // others. An empty field gives one empty choice, which fieldFrom() then refuses as unknown.
    for (std::size_t at = 0; at <= inside.size(); ++at) {
        if (at < inside.size() && inside[at] == '"') quoted = !quoted;
        if (at == inside.size() || (inside[at] == '|' && !quoted)) {
            choices.push_back(trimmed(inside.substr(start, at - start)));
            start = at + 1;
        }
    }
    return choices;
}

[[noreturn]] void unknownField(std::string_view written) {
    throw pelmoraError("the text names an unknown field {" + std::string(written) + "}: the fields are " + fieldList +
                       ", and {{ }} write braces");
}

templateField fieldFrom(std::string_view written) {
    // Only the first colon splits, so a date's format may hold more of them: date:%H:%M becomes
    // `date` and %H:%M.
    const std::size_t colon = written.find(':');
    templateField field{std::string(written.substr(0, colon)),
                        colon == std::string_view::npos ? "" : std::string(written.substr(colon + 1))};
    // A plain field with a colon, such as {name:x}, does not return here and ends in
    // unknownField().
    if (isOneOf(field.name, plainFields) && colon == std::string_view::npos) return field;
    // Must come before the test for an empty argument, since {date} may stand alone. The format is
    // not checked.
    if (field.name == "date") return field;
    if (!isOneOf(field.name, metadataFields) || field.argument.empty()) unknownField(written);
    if (metadataKeysOf(field).empty())
        throw pelmoraError("the text names {" + std::string(written) + "}, which is no " + field.name +
                           " tag exiv2 knows (exiv2 -pa lists a picture's tags)");
    return field;
}

// IPTC's names as the IIM standard and exiftool write them, for exiv2's shorter ones.
std::string exiv2IptcName(std::string name) {
    // The separators go first because the aliases are written without them: Caption-Abstract
    // becomes CaptionAbstract and then Caption, while By-line becomes Byline and matches no alias.
    // Case is kept and has to match.
    std::erase_if(name, [](char c) { return c == '-' || c == ' ' || c == '_'; });
    static const std::array<std::pair<std::string_view, std::string_view>, 6> aliases{
        {{"CopyrightNotice", "Copyright"},
         {"CaptionAbstract", "Caption"},
         {"WriterEditor", "Writer"},
         {"CountryPrimaryLocationName", "CountryName"},
         {"CountryPrimaryLocationCode", "CountryCode"},
         {"Sublocation", "SubLocation"}}};
    for (const auto& [iim, exiv2] : aliases)
        if (name == iim) return std::string(exiv2);
    return name;
}

// exiv2's key constructors throw on a name they do not accept, so the exception is the answer and
// the key itself is dropped.
template <typename key>
bool isKnownKey(const std::string& name) {
    try {
        const key known(name);
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

std::vector<std::string> exifKeysOf(const std::string& tag) {
    std::vector<std::string> keys;
    // One tag name can exist in several groups. Every key that exiv2 knows is kept, and the order
    // of this list is the order in which they are tried.
    for (const char* group : {"Exif.Image.", "Exif.Photo.", "Exif.GPSInfo.", "Exif.Iop."})
        if (isKnownKey<Exiv2::ExifKey>(group + tag)) keys.push_back(group + tag);
    return keys;
}

}  // namespace

std::string templateField::written() const { return "{" + name + (argument.empty() ? "" : ":" + argument) + "}"; }

bool templateField::readsMetadata() const { return isOneOf(name, metadataFields); }

std::vector<std::string> metadataKeysOf(const templateField& field) {
    if (field.name == "exif") return exifKeysOf(field.argument);
    if (field.name == "xmp" && field.argument.find('.') != std::string::npos &&
        isKnownKey<Exiv2::XmpKey>("Xmp." + field.argument))
        return {"Xmp." + field.argument};
    // Built whatever the field's kind, but used only for iptc. Only the Application2 record is
    // looked in.
    const std::string iptc = "Iptc.Application2." + exiv2IptcName(field.argument);
    if (field.name == "iptc" && isKnownKey<Exiv2::IptcKey>(iptc)) return {iptc};
    return {};
}

textTemplate::textTemplate(std::string_view text) {
    std::string literal;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // Pairs are taken from the left, before a brace can open or close a field: {{{name}}}
        // gives a literal {, the field {name} and a literal }.
        const bool doubled = at + 1 < text.size() && text[at + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            literal += c;
            ++at;
            continue;
        }
        // A command line has no easy line break: \n is one, and \\ a backslash.
        if (c == '\\' && at + 1 < text.size() && (text[at + 1] == 'n' || text[at + 1] == '\\')) {
            literal += text[at + 1] == 'n' ? '\n' : '\\';
            ++at;
            continue;
        }
        if (c == '}') throw pelmoraError("the text has a } that closes no field: write }} for a brace");
        if (c != '{') {
            literal += c;
            continue;
        }
        const std::size_t end = closingBrace(text, at);
        // The text gathered so far has to be stored before the field to keep the order; the
        // exchange also empties `literal` for the next run.
        if (!literal.empty()) pieces_.push_back({std::exchange(literal, ""), {}, ""});
        piece field{"", {}, std::string(text.substr(at, end - at + 1))};
        for (const std::string_view written : choicesIn(text.substr(at + 1, end - at - 1))) {
            // The quotes are cut off. An empty pair "" gives an empty text, which fill() still
            // accepts, so {exif:Artist|""} is never reported as missing.
            if (written.size() >= 2 && written.front() == '"' && written.back() == '"')
                field.choices.push_back({std::nullopt, std::string(written.substr(1, written.size() - 2))});
            else
                field.choices.push_back({fieldFrom(written), ""});
        }
        pieces_.push_back(std::move(field));
        // Leaves `at` on the closing brace, and the loop's own step moves past it.
        at = end;
    }
    if (!literal.empty()) pieces_.push_back({std::move(literal), {}, ""});
}

bool textTemplate::hasFields() const {
    return std::any_of(pieces_.begin(), pieces_.end(), [](const piece& each) { return !each.choices.empty(); });
}

bool textTemplate::readsMetadata() const {
    return std::any_of(pieces_.begin(), pieces_.end(), [](const piece& each) {
        return std::any_of(each.choices.begin(), each.choices.end(),
                           [](const choice& one) { return one.field && one.field->readsMetadata(); });
    });
}

textTemplate::filled textTemplate::fill(const fieldValues& values) const {
    filled out;
    for (const piece& each : pieces_) {
        if (each.choices.empty()) {
            out.text += each.literal;
            continue;
        }
        // The first choice with something to show wins, and later ones are not asked for. A quoted
        // text ends the search at once, so choices written after it are never reached.
        const auto found = [&]() -> std::optional<std::string> {
            for (const choice& one : each.choices) {
                if (!one.field) return one.literal;
                std::optional<std::string> value = values(*one.field);
                if (value && !value->empty()) return value;
            }
            return std::nullopt;
        }();
        if (found)
            out.text += *found;
        else
            out.missing.push_back(each.written);
    }
    return out;
}

// Builds a template and drops it, so the check accepts exactly what the constructor accepts.
void checkTextTemplate(std::string_view text) { static_cast<void>(textTemplate(text)); }

}  // namespace pelmora
