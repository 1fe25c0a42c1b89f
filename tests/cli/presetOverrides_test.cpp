// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Options typed after --preset win over the preset's, and what an option needs (--position a
// size, --tile-gap tiles, --sharpen a size limit) may come from the preset: the bytes written are
// those of the same options typed in full.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

// Checks that a preset and typed options combine into the same batch as one full list of options.
// Each row runs twice over the same pictures, first with its preset written to p.toml plus the
// typed options, then with the full list, and the two result folders must match. One run is the
// measure for the other, so no expected picture has to be stored.
const std::string cli = PELMORA_CLI_PATH;

struct overrideRow {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* label;
    const char* preset;
    std::vector<std::string> typed;  // after --preset
    std::vector<std::string> full;   // the same batch without a preset
    // Said per row because the text may come from the preset, where the typed options hold no
    // --text to go by.
    bool text = false;               // a text mark: no watermark path
};

class presetOverrides : public ::testing::TestWithParam<overrideRow> {
protected:
    void SetUp() override {
        // The mark has to be visible: with a fully transparent one, a wrong position or size could
        // leave the same bytes.
        save(solid(20, 10, {200, 30, 40, 160}), mark);
        save(quadrants(64, 48), base / "a.png");
        save(quadrants(48, 64), base / "b.jpg");
    }
    commandResult run(std::vector<std::string> options, const fs::path& out, bool text) const {
        options.insert(options.begin(), cli);
        options.push_back(base);
        if (!text) options.push_back(mark);
        options.push_back(out);
        return runCommand(options);
    }
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    // One folder for each run, so that the second does not meet the results of the first.
    fs::path viaPreset = dir.folder("a");
    fs::path typed = dir.folder("b");
    fs::path mark = dir / "logo.png";
};

TEST_P(presetOverrides, typedOptionsWinAndMayLeanOnThePreset) {
    const overrideRow& row = GetParam();
    const fs::path preset = dir / "p.toml";
    writeBytes(preset, row.preset);
    std::vector<std::string> options{"--preset", preset};
    options.insert(options.end(), row.typed.begin(), row.typed.end());
    const commandResult withPreset = run(options, viaPreset, row.text);
    ASSERT_EQ(withPreset.exitCode, 0) << withPreset.err;
    const commandResult full = run(row.full, typed, row.text);
    ASSERT_EQ(full.exitCode, 0) << full.err;
    // Two empty folders would compare equal, so there must be at least one result.
    EXPECT_FALSE(snapshot(viaPreset).empty());
    EXPECT_EQ(snapshot(viaPreset), snapshot(typed));
}

// A typed --max-size replaces the preset's renditions and the other way round: 25 typed over 30
// and 20 must equal --max-size 25 alone. The preset's sharpen = true stays in force when
// --renditions replaces its max-size. The limits lie below the pictures' sides of 48 and 64
// pixels, so they really shrink them.
const overrideRow rows[] = {
    {"positionOnThePresetsSize", "[placement]\nsize = 20.0\n", {"--position", "top-left"},
     {"--size", "20", "--position", "top-left"}},
    {"marginOnThePresetsSize", "[placement]\nsize = 20.0\nposition = \"bottom\"\n", {"--margin", "5px,2"},
     {"--size", "20", "--position", "bottom", "--margin", "5px,2"}},
    {"tileGapOnThePresetsTiles", "[placement]\nsize = 20.0\ntile = true\n", {"--tile-gap", "30"},
     {"--size", "20", "--tile", "--tile-gap", "30"}},
    {"rotationOnThePresetsSize", "[placement]\nsize = 25.0\n", {"--rotate", "15"}, {"--size", "25", "--rotate", "15"}},
    {"presetsStaggerKept", "[placement]\nsize = 20.0\ntile = true\ntile-stagger = true\n", {"--opacity", "50"},
     {"--size", "20", "--tile", "--tile-stagger", "--opacity", "50"}},
    {"sharpenOnThePresetsLimit", "[output]\nmax-size = \"30\"\n", {"--sharpen"}, {"--max-size", "30", "--sharpen"}},
    {"typedLimitOverThePresetsRenditions", "[output]\nrenditions = [\"30\", \"20\"]\n", {"--max-size", "25"},
     {"--max-size", "25"}},
    {"typedRenditionsOverThePresetsLimit", "[output]\nmax-size = \"30\"\nsharpen = true\n", {"--renditions", "20,10"},
     {"--renditions", "20,10", "--sharpen"}},
    {"presetsChoiceKept", "[output]\non-conflict = \"unique\"\nformat = \"jpeg\"\n", {"--quality", "70"},
     {"--on-conflict", "unique", "--format", "jpeg", "--quality", "70"}},
    {"colourOnThePresetsText", "[placement]\ntext = \"Ann\"\n", {"--color", "ff0000"},
     {"--text", "Ann", "--color", "ff0000"}, true},
    {"keepColourOverThePreset", "[placement]\nsize = 30.0\n", {"--keep-colour"}, {"--size", "30", "--keep-colour"}},
};

// Here cli is only the prefix of the test names, not the constant above; the label follows the
// test's name after a slash.
INSTANTIATE_TEST_SUITE_P(cli, presetOverrides, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pelmora
