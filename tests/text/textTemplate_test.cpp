// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Text templates: how they read, and what they fill in from pictures whose fields exiftool wrote.
#include "support/testSupport.hpp"

#include "pelmoraError.hpp"
#include "reading/pictureFields.hpp"
#include "textTemplate.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

// Every field filled as "<name:argument>", but the picture has no {exif:Make} and an empty
// {exif:Software}.
std::optional<std::string> echoed(const templateField& field) {
    // Only the argument is compared. No value means the field is absent, so the next choice is
    // tried: "{exif:Make|iptc:By-line}" comes out as "<iptc:By-line>".
    if (field.argument == "Make") return std::nullopt;
    // A field that is present but empty must count like an absent one, which is why
    // "{exif:Software|\"fallback\"}" expects "fallback".
    if (field.argument == "Software") return "";
    // Echoing name and argument shows how the template was split: "{date:%Y-%m-%d %H:%M}" has to
    // keep its second colon in the argument, and "{n}" gives "<n>" with no colon.
    return "<" + field.name + (field.argument.empty() ? "" : ":" + field.argument) + ">";
}

struct fillCase {
    const char* text;
    const char* filled;
    // One entry for each field that found no value, spelled as in the template with all its
    // choices: "{exif:Make|exif:Software}" is a single entry. A quoted text counts as a value even
    // when empty, so "{\"\"}x" expects none.
    std::vector<std::string> missing;
};

TEST(textTemplate, fillsFieldsChoicesAndBraces) {
    const std::vector<fillCase> cases{
        {"plain © 2026", "plain © 2026", {}},
        {"{{name}} {{", "{name} {", {}},
        {"a }} b", "a } b", {}},
        {"{name}-{stem}.{ext} in {folder}", "<name>-<stem>.<ext> in <folder>", {}},
        {"#{n} {width}x{height}", "#<n> <width>x<height>", {}},
        {"© {exif:Artist}", "© <exif:Artist>", {}},
        {"{date:%Y-%m-%d %H:%M}", "<date:%Y-%m-%d %H:%M>", {}},
        {"{date}", "<date>", {}},
        {"{exif:Make|iptc:By-line}", "<iptc:By-line>", {}},
        {"{exif:Make|xmp:dc.creator|\"Studio\"}", "<xmp:dc.creator>", {}},
        {"{exif:Make|\"Studio Ana\"}", "Studio Ana", {}},
        {"{ exif:Make | \"a|b}\" }", "a|b}", {}},
        {"{exif:Software|\"fallback\"}", "fallback", {}},
        {"by {exif:Make}!", "by !", {"{exif:Make}"}},
        {"{exif:Make|exif:Software}", "", {"{exif:Make|exif:Software}"}},
        {"{\"\"}x", "x", {}},
        {"line\\nnext \\\\n \\x", "line\nnext \\n \\x", {}},
        {"{name}\\n{n}", "<name>\n<n>", {}},
    };
    for (const fillCase& row : cases) {
        const textTemplate parsed(row.text);
        const textTemplate::filled result = parsed.fill(echoed);
        EXPECT_EQ(result.text, row.filled) << row.text;
        EXPECT_EQ(result.missing, row.missing) << row.text;
    }
    // Doubled braces are plain text, so a template holding only those has no fields.
    EXPECT_FALSE(textTemplate("a {{b}} c").hasFields());
    EXPECT_TRUE(textTemplate("{n}").hasFields());
    EXPECT_FALSE(textTemplate("{n} {width}").readsMetadata());
    // The answer comes from the template alone: a date among the later choices is enough, although
    // {n} would be filled first.
    EXPECT_TRUE(textTemplate("{n|date:%Y}").readsMetadata());
}

TEST(textTemplate, refusesUnknownFieldsAndLoneBraces) {
    // Two kinds of refusal differ in wording: a field name that is not known, and a known family
    // (exif, xmp, iptc) with a tag it lacks. In "{\"open}" the quote is never closed, so the brace
    // after it belongs to the quoted text and the field stays open.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"{Artist}", "unknown field {Artist}"},
        {"{}", "unknown field {}"},
        {"{name:x}", "unknown field {name:x}"},
        {"{exif}", "unknown field {exif}"},
        {"{gps:Latitude}", "unknown field {gps:Latitude}"},
        {"{exif:Artst}", "{exif:Artst}, which is no exif tag"},
        {"{xmp:zz.creator}", "{xmp:zz.creator}, which is no xmp tag"},
        {"{xmp:creator}", "{xmp:creator}, which is no xmp tag"},
        {"{iptc:Nonsense}", "{iptc:Nonsense}, which is no iptc tag"},
        {"{name", "a { without its }"},
        {"{na{me}", "a { without its }"},
        {"{\"open}", "a { without its }"},
        {"name}", "a } that closes no field"},
        {"{name|Artist}", "unknown field {Artist}"},
    };
    for (const auto& [text, message] : cases) {
        try {
            // The constructor alone has to throw; nothing is filled, so a bad template is refused
            // before any picture is looked at.
            textTemplate parsed(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const pelmoraError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << text << ": " << error.what();
        }
    }
}

// Each tag is one argument and no shell is involved, so values with spaces or "©" need no quoting.
// -overwrite_original keeps exiftool from leaving a backup beside the picture.
bool exiftool(const std::vector<std::string>& tags, const fs::path& file) {
    std::vector<std::string> arguments{"exiftool", "-q", "-overwrite_original"};
    arguments.insert(arguments.end(), tags.begin(), tags.end());
    arguments.push_back(file);
    return runCommand(arguments).exitCode == 0;
}

// Fills `text` for one file the way a batch would, with a fixed position and size: {n} gives 7 and
// {width}x{height} gives 40x30 whatever the file holds. `missing` may be null when the caller does
// not need the list.
std::string filledFor(const fs::path& file, const char* text, std::vector<std::string>* missing = nullptr) {
    const textTemplate parsed(text);
    const pictureFields fields({.file = file, .position = 7, .width = 40, .height = 30}, parsed.readsMetadata());
    // std::cref passes a reference, so `fields` is called in place and not copied; it outlives the
    // call.
    textTemplate::filled result = parsed.fill(std::cref(fields));
    if (missing) *missing = result.missing;
    return result.text;
}

// The fields of JPEG, PNG, TIFF and WebP pictures as exiftool wrote them, read back through exiv2.
TEST(pictureFields, readsWhatExiftoolWrote) {
    tempDir dir;
    // The += adds a second creator to the list, and the two are expected joined as "Ana XMP, Bob".
    const std::vector<std::string> tags{"-EXIF:Artist=Ana Lima", "-EXIF:Copyright=© Ana", "-EXIF:Model=X100",
                                        "-EXIF:DateTimeOriginal=2024:05:06 14:03:22", "-EXIF:FNumber=2.8",
                                        "-XMP-dc:Creator=Ana XMP", "-XMP-dc:Creator+=Bob",
                                        "-XMP-dc:Rights=Rights XMP"};
    struct row {
        const char* name;
        bool iptc;  // PNG and WebP hold none
    };
    for (const row& each : {row{"p.jpg", true}, row{"p.png", false}, row{"p.tif", true}, row{"p.webp", false}}) {
        const fs::path file = dir / each.name;
        save(solid(40, 30, {128, 128, 128}), file);
        std::vector<std::string> all = tags;
        if (each.iptc) all.push_back("-IPTC:By-line=Ana IPTC");
        // Without the tags the checks below would mean nothing, so a failure here ends the whole
        // test, the remaining formats included.
        ASSERT_TRUE(exiftool(all, file)) << each.name;
        EXPECT_EQ(filledFor(file, "{exif:Artist}/{exif:Copyright}/{exif:Model}/{exif:FNumber}"),
                  "Ana Lima/© Ana/X100/F2.8")
            << each.name;
        EXPECT_EQ(filledFor(file, "{xmp:dc.creator} ({xmp:dc.rights})"), "Ana XMP, Bob (Rights XMP)") << each.name;
        EXPECT_EQ(filledFor(file, "{iptc:By-line|\"none\"}"), each.iptc ? "Ana IPTC" : "none") << each.name;
        // Taken from DateTimeOriginal, 2024:05:06 14:03:22, with the day first as the format asks.
        EXPECT_EQ(filledFor(file, "{date:%d.%m.%Y %H:%M}"), "06.05.2024 14:03") << each.name;
    }
}

TEST(pictureFields, fillsNamesSizesAndTheFileTime) {
    tempDir dir;
    // Two dots in the name show that only the last one splits it: the stem is "beach.photo" and
    // the extension "jpg". {folder} is the parent's bare name, not its path.
    const fs::path file = dir.folder("Holiday 2026") / "beach.photo.jpg";
    save(solid(40, 30, {128, 128, 128}), file);
    EXPECT_EQ(filledFor(file, "{name}|{stem}|{ext}|{folder}|{n}|{width}x{height}"),
              "beach.photo.jpg|beach.photo|jpg|Holiday 2026|7|40x30");
    // No EXIF date: the file's modification time, in local time.
    const std::chrono::sys_seconds noon{std::chrono::sys_days{std::chrono::year{2021} / 3 / 4} + std::chrono::hours{12}};
    // The file clock may count from another epoch than the system clock, so the time is converted,
    // not copied.
    const auto stamp = fs::file_time_type::clock::from_sys(noon);
    // This has to follow save(), since writing the file sets its modification time anew.
    fs::last_write_time(file, stamp);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // With the zone set to UTC, local time equals the stamp and the hour is 12 on every machine.
    // The setting stays for the rest of the process.
    EXPECT_EQ(filledFor(file, "{date:%Y-%m-%d %H}"), "2021-03-04 12");
    std::vector<std::string> missing;
    EXPECT_EQ(filledFor(file, "© {exif:Artist}", &missing), "© ");
    EXPECT_EQ(missing, std::vector<std::string>{"{exif:Artist}"});
    // A file exiv2 cannot read has no fields, and is no failure.
    writeBytes(dir / "notes.txt", "hello");
    EXPECT_EQ(filledFor(dir / "notes.txt", "{exif:Artist|\"-\"}"), "-");
}

}  // namespace
}  // namespace pelmora
