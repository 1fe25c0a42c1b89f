// pelmora-cli as a user runs it: exit codes, stdout holding only skip lines, messages on stderr.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;
const std::string skip = "This is not an image, but a folder, ignore this.\n";

class commandLine : public ::testing::Test {
protected:
    void SetUp() override {
        save(solid(20, 10, {255, 255, 255, 128}), mark);
        save(quadrants(16, 16), base / "a.jpg");
        save(solid(16, 16, {1, 2, 3}), base / "b.png");
        writeBytes(base / "notes.txt", "x");
    }
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
};

TEST_F(commandLine, successPrintsOnlySkipLinesOnStdoutAndASummaryOnStderr) {
    const commandResult run = runCommand({cli, base, mark, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, skip);
    EXPECT_NE(run.err.find("2 pictures watermarked, 1 copy made, 1 entry skipped"), std::string::npos) << run.err;
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.jpg.png", "b.png"}));
}

TEST_F(commandLine, exitCodes) {
    struct row {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        const char* inOutput;  // looked for in stdout + stderr
    };
    const row rows[] = {
        {"batch fails", {base, dir / "missing.png", out}, 1, "missing.png"},
        {"output missing", {base, mark, dir / "nowhere"}, 1, "nowhere"},
        {"no arguments", {}, 2, "BASE"},
        {"too few", {base, mark}, 2, "OUTPUT"},
        {"too many", {base, mark, out, "extra"}, 2, "extra"},
        {"unknown option", {"--frobnicate", base, mark, out}, 2, "frobnicate"},
        {"help", {"--help"}, 0, "WATERMARK"},
        {"version", {"--version"}, 0, "pelmora-cli"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> command{cli};
        command.insert(command.end(), row.arguments.begin(), row.arguments.end());
        const commandResult run = runCommand(command);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(row.inOutput), std::string::npos) << run.out << run.err;
        if (row.exitCode == 1) {
            EXPECT_EQ(run.out.find("cannot"), std::string::npos) << "errors belong on stderr";
        }
    }
}

TEST_F(commandLine, pathsWithSpacesAndNonUtf8BytesPassThrough) {
    const fs::path odd = dir.folder("my pictures \xff");
    save(quadrants(8, 8), odd / "x.jpg");
    const commandResult run = runCommand({cli, odd, mark, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(out / "x.jpg.png"));
}

TEST_F(commandLine, placementOptionsAndTheTextForm) {
    struct row {
        const char* name;
        std::vector<std::string> options;
        bool text;  // the text form: BASE OUTPUT
    };
    const row rows[] = {
        {"corner logo", {"--size", "25", "--position", "bottom-right", "--margin", "2.5", "--opacity", "70"}, false},
        {"auto corner", {"--size", "40", "--position", "auto"}, false},
        {"tiled logo", {"--size", "10", "--tile"}, false},
        {"text", {"--text", "© Pelmora", "--color", "#ff8800", "--font", "DejaVu Serif"}, true},
        {"tiled text", {"--tile", "--text", "Pelmora", "--opacity", "40"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> command{cli};
        command.insert(command.end(), row.options.begin(), row.options.end());
        if (row.text)
            command.insert(command.end(), {base, out});
        else
            command.insert(command.end(), {base, mark, out});
        const commandResult run = runCommand(command);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.jpg.png", "b.png"}));
        fs::remove_all(out);
        fs::create_directory(out);
    }
}

TEST_F(commandLine, everyBadPlacementValueIsAUsageErrorAndNothingIsWritten) {
    struct row {
        std::vector<std::string> options;
        const char* inMessage;  // the option and what it accepts
    };
    const std::vector<std::string> picture{base, mark, out};
    const row rows[] = {
        {{"--size", "0"}, "--size: expects a percentage above 0 and at most 100"},
        {{"--size", "101"}, "--size: expects a percentage above 0 and at most 100"},
        {{"--size", "nan"}, "--size: expects"},
        {{"--size", "10%"}, "--size: expects"},
        {{"--opacity", "-1"}, "--opacity: expects a percentage from 0 to 100"},
        {{"--opacity", "100.5"}, "--opacity: expects a percentage from 0 to 100"},
        {{"--position", "middle"}, "--position: expects one of top-left, top, top-right, left, center"},
        {{"--size", "10", "--position", ""}, "--position: expects one of"},
        {{"--margin", "abc"}, "--margin: expects a percentage from 0 to 50"},
        {{"--margin", "51"}, "--margin: expects a percentage from 0 to 50"},
        {{"--tile"}, "--tile: needs --size"},
        {{"--color", "ff0000"}, "--color: is only for a text watermark"},
        {{"--font", "Sans"}, "--font: is only for a text watermark"},
        {{"--size"}, "--size"},
    };
    const row textRows[] = {
        {{"--text", ""}, "--text: expects a text with at least one visible character"},
        {{"--text", "   "}, "--text: expects a text with at least one visible character"},
        {{"--text", "\xff"}, "--text: the watermark text is not valid UTF-8"},
        {{"--text", "x", "--color", "red"}, "--color: expects a colour as RRGGBB in hexadecimal"},
        {{"--text", "x", "--color", "12345"}, "--color: expects a colour as RRGGBB"},
        {{"--text", "x", "--font", ""}, "--font: expects a font name"},
        {{"--text", "x", "--size", "0"}, "--size: expects"},
    };
    const auto before = snapshot(base);
    const auto tryRow = [&](const row& row, std::vector<std::string> paths) {
        SCOPED_TRACE(row.inMessage);
        std::vector<std::string> command{cli};
        command.insert(command.end(), row.options.begin(), row.options.end());
        command.insert(command.end(), paths.begin(), paths.end());
        const commandResult run = runCommand(command);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(row.inMessage), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(snapshot(base), before);
        EXPECT_TRUE(namesIn(out).empty());
    };
    for (const auto& row : rows) tryRow(row, picture);
    for (const auto& row : textRows) tryRow(row, {base, out});
    tryRow({{"--text", "x"}, "--text: takes the place of WATERMARK"}, picture);
    tryRow({{"--text", "x"}, "OUTPUT is required"}, {base});
}

}  // namespace
}  // namespace pelmora
