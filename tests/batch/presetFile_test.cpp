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

auto fieldsOf(const presetOptions& p) {
    const watermarkPlacement& a = p.placement;
    const outputSettings& o = p.output;
    return std::tie(a.size, a.position, a.margin, a.opacity, a.tile, a.text, a.font, a.colour, o.copies, o.format,
                    o.quality, o.recursive, o.metadata, o.maxSize, o.sharpen, o.namePattern, o.onConflict);
}

TEST(presetFile, whatIsWrittenIsReadBack) {
    tempDir dir;
    presetOptions changed;
    changed.placement.size = 22.5;
    changed.placement.position = watermarkPosition::bottomRight;
    changed.placement.margin = 6;
    changed.placement.opacity = 45;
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
    for (const presetOptions& preset : {presetOptions{}, changed}) {
        writePreset(dir / "p.toml", preset);
        EXPECT_EQ(fieldsOf(readPreset(dir / "p.toml")), fieldsOf(preset));
    }
    // Every key is optional: an empty file is the plain batch.
    writeBytes(dir / "empty.toml", "");
    EXPECT_EQ(fieldsOf(readPreset(dir / "empty.toml")), fieldsOf(presetOptions{}));
}

TEST(presetFile, badFilesNameTheFileAndTheKey) {
    tempDir dir;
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
        {"[colours]\n", "preset key colours: unknown"},
        {"[output\n", "preset line 1"},
        {"\xFF\xFE", "preset line"},
    };
    for (const auto& [text, named] : rows) {
        writeBytes(dir / "bad.toml", text);
        try {
            readPreset(dir / "bad.toml");
            ADD_FAILURE() << text << " was read";
        } catch (const pelmoraError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("bad.toml"), std::string::npos) << message;
            EXPECT_NE(message.find(named), std::string::npos) << message;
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
    EXPECT_EQ(presetFileFor("other.toml"), fs::path("other.toml"));
    EXPECT_THROW(presetFileFor(""), pelmoraError);
    fs::create_directories(presetFolder());
    writePreset(presetFileFor("b"), {});
    writePreset(presetFileFor("a"), {});
    writeBytes(presetFolder() / "notes.txt", "");
    EXPECT_EQ(presetNames(), (std::vector<std::string>{"a", "b"}));
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pelmora
