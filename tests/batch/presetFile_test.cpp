// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Presets as files: what is written is read back the same, and a bad file is refused with one
// line naming the file and the key.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

// Checks that a preset survives the trip through writePreset and readPreset, that broken files end
// in a pelmoraError with a useful message, and that preset names map to files in the config
// folder. The first test compares through fieldsOf, which strings the settings into one tuple; the
// second compares whole placements and the list of further marks. Each test works in its own
// tempDir. The last one also points XDG_CONFIG_HOME there before it asks for paths, and clears the
// variable at the end.
auto fieldsOf(const presetOptions& p) {
    const watermarkPlacement& a = p.placement;
    const outputSettings& o = p.output;
    // The tuple holds references into p, so it must not outlive the preset. A setting missing from
    // both ties is not compared by the first test: colouring, outline, align, shadow, plate and
    // moreMarks are left to the second.
    return std::tuple_cat(
        std::tie(a.size, a.position, a.margin, a.opacity, a.tile, a.text, a.font, a.colour, o.copies, o.format,
                 o.quality, o.recursive, o.metadata, o.maxSize, o.sharpen, o.namePattern, o.onConflict),
        std::tie(a.keepColour, a.sizeBy, a.marginInPixels, a.marginY, a.marginYInPixels, a.rotation, a.tileGap,
                 a.tileStagger, a.blend, o.renditions, o.keepGoing));
}

TEST(presetFile, whatIsWrittenIsReadBack) {
    tempDir dir;
    presetOptions changed;
    changed.placement.size = 22.5;
    changed.placement.position = watermarkPosition::bottomRight;
    changed.placement.margin = 6;
    changed.placement.opacity = 45;
    // Tiles need a size. A file with tile = true alone is among the refused ones below, so the
    // size set above has to stay.
    changed.placement.tile = true;
    changed.placement.text = "\xC2\xA9 Ann \"quoted\"";
    changed.placement.colour = {200, 30, 4};
    changed.output = {.copies = false,
                      .format = outputFormat::webp,
                      .quality = 70,
                      .recursive = true,
                      .metadata = metadataKeeping::noGps,
                      .maxSize = sizeLimit{1920, 1080},
                      .sharpen = true,
                      .onConflict = conflictChoice::unique,
                      .namePattern = "{stem}-web.{ext}"};
    // The look of the mark, the margins in pixels, renditions and going on past unreadable pictures.
    presetOptions look;
    // These settings lean on each other: rotation needs size, and marginYInPixels needs marginY.
    // Dropping either partner would make the written file one that readPreset refuses.
    look.placement = {.size = 30,
                      .margin = 40,
                      .keepColour = true,
                      .sizeBy = markSizeBy::longer,
                      .marginInPixels = true,
                      .marginY = 24.5,
                      .marginYInPixels = true,
                      .rotation = -12.5,
                      .blend = blendMode::overlay};
    // One square and one oblong limit, because sizeLimitText names them in two ways: a single
    // number for equal sides, and width x height otherwise.
    look.output.renditions = {{2048, 2048}, {1024, 768}};
    look.output.keepGoing = true;
    presetOptions tiles;
    // The gap and the stagger are accepted only together with tile, and 150 lies inside the gap's
    // range of 0 to 1000.
    tiles.placement = {.size = 10, .tile = true, .tileGap = 150, .tileStagger = true, .blend = blendMode::screen};
    for (const presetOptions& preset : {presetOptions{}, changed, look, tiles}) {
        // Each pass writes over the file of the pass before, so anything left from the earlier
        // preset would show up as a difference.
        writePreset(dir / "p.toml", preset);
        // The preset read here is a temporary, yet the references from fieldsOf stay valid, since
        // it lives until the comparison is done.
        EXPECT_EQ(fieldsOf(readPreset(dir / "p.toml")), fieldsOf(preset));
    }
    // Every key is optional: an empty file is the plain batch.
    writeBytes(dir / "empty.toml", "");
    EXPECT_EQ(fieldsOf(readPreset(dir / "empty.toml")), fieldsOf(presetOptions{}));
}

// Every setting of a mark, and marks after the first, each a text or a logo.
TEST(presetFile, furtherMarksAndEverySettingOfAMarkAreReadBack) {
    tempDir dir;
    presetOptions preset;
    // This is a reference, so the lines below change the preset itself.
    watermarkPlacement& first = preset.placement;
    first.size = 20;
    first.position = watermarkPosition::bottomLeft;
    first.sizeBy = markSizeBy::shorter;
    first.margin = 40;
    first.marginInPixels = true;
    // Here the side margin is in pixels and the vertical one is not; credit below has it the other
    // way round. Mixing up the two unit flags would therefore fail.
    first.marginY = 2.5;
    first.rotation = -12;
    first.blend = blendMode::multiply;
    first.keepColour = true;
    first.shadow = true;
    first.plate = true;
    watermarkPlacement credit;
    // The doubled backslash puts a backslash and an n into the text, not a line break. Both must
    // come back as two characters, next to quotes and braces.
    credit.text = "\xC2\xA9 {exif:Artist|\"Ana\"}\\n{date:%Y}";
    credit.size = 8;
    credit.colouring = colourChoice::givenOrComplement;
    credit.colour = {255, 200, 0};
    credit.outline = 0;
    credit.align = textAlign::right;
    credit.tile = true;
    credit.tileGap = 50;
    credit.tileStagger = true;
    credit.marginY = 24;
    credit.marginYInPixels = true;
    watermarkPlacement automatic;
    automatic.text = "b";
    automatic.colouring = colourChoice::blackOrWhite;
    // An empty path marks a text, a filled one a logo. The first placement is copied here, so its
    // settings have to be complete by now. No logo file is created, so reading must not depend on
    // one.
    preset.moreMarks = {{"", credit}, {dir / "second logo.png", first}, {"", automatic}};
    writePreset(dir / "marks.toml", preset);
    const presetOptions read = readPreset(dir / "marks.toml");
    EXPECT_EQ(read.placement, preset.placement);
    EXPECT_EQ(read.moreMarks, preset.moreMarks);
    // A plain preset holds none of the keys of a readable mark or of further marks.
    writePreset(dir / "plain.toml", presetOptions{});
    const std::string plain = readBytes(dir / "plain.toml");
    // The search covers the whole file text, so one of these words inside a longer key or a remark
    // would fail as well.
    for (const char* key : {"mark", "shadow", "plate", "outline", "align"})
        EXPECT_EQ(plain.find(key), std::string::npos) << key << " in\n" << plain;
}

TEST(presetFile, badFilesNameTheFileAndTheKey) {
    tempDir dir;
    // Each row pairs a file's text with a part of the message it must cause. Where keys depend on
    // each other, the row supplies the partner: rotation = 190 comes with size = 20, so the range
    // is what gets refused, while rotation = 10 stands alone to get the complaint about size. The
    // margin's limit follows its unit: 60 is too much against 50, but in pixels the limit is
    // 100000.
    const std::pair<const char*, const char*> rows[] = {
        {"[output]\nqualty = 3\n", "output.qualty: unknown key"},
        {"[output]\nquality = 0\n", "output.quality: expects a number from 1 to 100"},
        {"[output]\nquality = \"high\"\n", "output.quality"},
        {"[output]\nformat = \"bmp\"\n", "output.format: expects one of png, jpeg"},
        {"[output]\nmax-size = \"0\"\n", "output.max-size"},
        {"[output]\nsharpen = \"yes\"\n", "output.sharpen: expects true or false"},
        {"[output]\nname = \"{size}\"\n", "unknown field {size}"},
        {"[placement]\nposition = \"middle\"\n", "placement.position"},
        {"[placement]\ncolour = \"red\"\n", "placement.colour"},
        {"[placement]\ntile = true\n", "tiling"},
        {"[placement]\nkeep-colour = 1\n", "placement.keep-colour: expects true or false"},
        {"[placement]\nsize-by = \"diagonal\"\n", "placement.size-by: expects one of fit, shorter"},
        {"[placement]\nmargin = 60\n", "placement.margin: expects a number from 0 to 50"},
        {"[placement]\nmargin-in-pixels = true\nmargin = 100001\n", "placement.margin: expects a number from 0 to 100000"},
        {"[placement]\nmargin-in-pixels = \"px\"\n", "placement.margin-in-pixels: expects true or false"},
        {"[placement]\nmargin-y = -1\n", "placement.margin-y: expects a number from 0 to 50"},
        {"[placement]\nmargin-y-in-pixels = true\n", "placement.margin-y-in-pixels: needs margin-y"},
        {"[placement]\nrotation = 190\nsize = 20\n", "placement.rotation: expects a number from -180 to 180"},
        {"[placement]\nrotation = 10\n", "placement.rotation: needs size"},
        {"[placement]\ntile-gap = 1001\nsize = 9\ntile = true\n", "placement.tile-gap: expects a number from 0 to 1000"},
        {"[placement]\ntile-gap = 10\nsize = 9\n", "placement.tile-gap: is only for tiles"},
        {"[placement]\ntile-stagger = true\nsize = 9\n", "placement.tile-stagger: is only for tiles"},
        {"[placement]\nblend = \"darken\"\n", "placement.blend: expects one of normal, multiply"},
        {"[output]\nkeep-going = \"yes\"\n", "output.keep-going: expects true or false"},
        {"[output]\nrenditions = \"2048\"\n", "output.renditions: expects a list of sizes"},
        {"[output]\nrenditions = [\"big\"]\n", "output.renditions: expects sizes"},
        {"[output]\nrenditions = [\"20\", \"20\"]\n", "the rendition 20 is given twice"},
        {"[colours]\n", "preset key colours: unknown"},
        {"[placement]\ncolour = \"auto:red\"\n", "placement.colour"},
        {"[placement]\noutline = 30\n", "placement.outline: expects a number from 0 to 20"},
        {"[placement]\nalign = \"middle\"\n", "placement.align: expects one of left, center, right"},
        {"[placement]\nmargin = \"40pt\"\n", "placement.margin"},
        {"[placement]\nlogo = \"a.png\"\n", "placement.logo: unknown key"},
        {"[placement]\noutline = 3\n", "outline is only for a text mark"},
        {"[[mark]]\nsize = 10\n", "mark[1].text: a mark has a text or a logo"},
        {"[[mark]]\ntext = \"a\"\nlogo = \"b.png\"\n", "mark[1].logo: a mark has a text or a logo"},
        {"[[mark]]\ntext = \"a\"\n[[mark]]\ntext = \"{nope}\"\n", "unknown field {nope}"},
        {"mark = 3\n", "preset key mark: expects [[mark]] tables"},
        {"[output\n", "preset line 1"},
        {"\xFF\xFE", "preset line"},
    };
    for (const auto& [text, named] : rows) {
        writeBytes(dir / "bad.toml", text);
        try {
            readPreset(dir / "bad.toml");
            // This records a failure without leaving the loop, so the remaining rows are still
            // tried.
            ADD_FAILURE() << text << " was read";
        } catch (const pelmoraError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("bad.toml"), std::string::npos) << message;
            EXPECT_NE(message.find(named), std::string::npos) << message;
            // The parser's own errors must obey this too, such as the one for the unclosed [output
            // header.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    EXPECT_THROW(readPreset(dir / "missing.toml"), pelmoraError);
}

TEST(presetFile, namesAreKeptInTheConfigFolder) {
    tempDir dir;
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(presetFileFor("Web gallery"), dir / "pelmora/presets/Web gallery.toml");
    EXPECT_EQ(presetFileFor("./mine.toml"), fs::path("./mine.toml"));
    // Without a slash in it, the .toml ending alone is enough to make this a path instead of a
    // name in the folder.
    EXPECT_EQ(presetFileFor("other.toml"), fs::path("other.toml"));
    EXPECT_THROW(presetFileFor(""), pelmoraError);
    // Creating the folder through presetFolder() ties it to presetFileFor: if the two disagreed,
    // the names written below would not be listed.
    fs::create_directories(presetFolder());
    writePreset(presetFileFor("b"), {});
    writePreset(presetFileFor("a"), {});
    writeBytes(presetFolder() / "notes.txt", "");
    // The files were written b first, so this order comes from sorting. The names lose their .toml
    // ending, and notes.txt is passed over.
    EXPECT_EQ(presetNames(), (std::vector<std::string>{"a", "b"}));
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pelmora
