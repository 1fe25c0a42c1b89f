// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// --strict's exit status for skips that are faults, and --help free of the parser's notation.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

TEST(strictOption, exitsWith3OnlyWhenAnEntryWasSkippedForAFault) {
    struct row {
        const char* name;
        bool strict;
        bool damagedJpeg;
        bool textFileAndFolder;
        bool markedInPlace;  // the watermark in the base, written into it: skipped by design
        int exitCode;
    };
    const row rows[] = {
        {"nothing skipped", true, false, false, false, 0},
        {"only entries that are no pictures", true, false, true, false, 0},
        {"the watermark among the pictures, marked in place", true, false, false, true, 0},
        {"a damaged JPEG", true, true, true, false, 3},
        {"a damaged JPEG without --strict", false, true, false, false, 0},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        tempDir dir;
        const fs::path base = dir.folder("Pictures");
        const fs::path out = row.markedInPlace ? base : dir.folder("Marked");
        const fs::path logo = row.markedInPlace ? base / "logo.png" : dir / "logo.png";
        save(solid(20, 10, {255, 255, 255, 128}), logo);
        save(quadrants(16, 16), base / "b.png");
        if (row.damagedJpeg) {
            save(quadrants(64, 64), dir / "whole.jpg");
            const std::string bytes = readBytes(dir / "whole.jpg");
            writeBytes(base / "cut.jpg", bytes.substr(0, bytes.size() / 3));
        }
        if (row.textFileAndFolder) {
            writeBytes(base / "notes.txt", "x");
            fs::create_directory(base / "sub");
        }
        std::vector<std::string> command{cli, base, logo, out};
        if (row.strict) command.insert(command.begin() + 1, "--strict");
        const commandResult run = runCommand(command);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        // The batch still does all it can; only the status tells.
        EXPECT_TRUE(namesIn(out).contains("b.png")) << run.err;
        const bool said = run.err.find("--strict: 1 entry was skipped as damaged") != std::string::npos;
        EXPECT_EQ(said, row.exitCode == 3) << run.err;
        // The batch ran to its end: the summary speaks of no failure.
        EXPECT_EQ(run.err.find("before the failure"), std::string::npos) << run.err;
    }
}

// The option column of every line: everything before the description's column.
std::vector<std::string> optionColumns(const std::string& help) {
    std::vector<std::string> columns;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  ") || line.starts_with("   ")) continue;
        columns.push_back(line.substr(2, line.find("  ", 2) - 2));
    }
    return columns;
}

TEST(helpText, namesEveryValueAndShowsNoParserNotation) {
    const commandResult run = runCommand({cli, "--help"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> columns = optionColumns(run.out);
    ASSERT_GT(columns.size(), 20U) << run.out;
    EXPECT_EQ(columns.front(), "BASE WATERMARK OUTPUT") << run.out;
    // Choices in braces (after "TEXT:"), a number type word, "Needs:"/"Excludes:", defaults after "=", repetition marks.
    const std::regex notation(R"([{}:]|\bU?INT\b|\bFLOAT\b|\bPATHS\b|Needs|Excludes| \.\.\.|[^[]=)");
    for (const std::string& column : columns) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(std::regex_search(column, notation));
    }
    for (const char* named : {"--format FORMAT", "--on-conflict ACTION", "--keep-metadata[=no-gps]", "--null",
                              "-h,--help", "--strict"}) {
        EXPECT_NE(std::find(columns.begin(), columns.end(), named), columns.end()) << named << "\n" << run.out;
    }
}

}  // namespace
}  // namespace pelmora
