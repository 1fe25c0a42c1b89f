// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// pelmora-cli's output options as typed: good values reach the batch, bad ones are usage errors
// that write nothing.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

// Runs pelmora-cli as a command on a small picture folder and judges it by exit code, its two
// output streams and the files left on disk. The fixture makes its folders anew for each test, and
// its run() turns options into a full command line. Table-driven tests loop over their rows inside
// one test, so those rows share the same folders; where a run may succeed, the loop clears the
// result folder and the copy beside the source before the next run. Exit code 2 goes with refused
// options, 1 with a batch that broke off, 0 with a finished one.
const std::string cli = PELMORA_CLI_PATH;

// Gives each test three pictures: a.jpg, which gets a longer name as PNG, b.png, which keeps its
// own, and sub/c.png, which needs --recursive to be reached.
class outputOptionsCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Alpha 0 makes the mark invisible; these tests look at names, messages and exit codes,
        // not at pixels.
        save(solid(20, 10, {255, 255, 255, 0}), mark);
        save(quadrants(16, 16), base / "a.jpg");
        save(solid(16, 16, {1, 2, 3}), base / "b.png");
        save(quadrants(8, 8), dir.folder("Pictures/sub") / "c.png");
    }
    // `environment` ("NAME=value") is set for the command alone, through env(1).
    commandResult run(std::vector<std::string> options, std::vector<std::string> environment = {}) const {
        std::vector<std::string> command;
        // Without a setting the program is started directly. With one, the order is env, then
        // NAME=value, then the program, as env(1) needs it.
        if (!environment.empty()) command.emplace_back("env");
        command.insert(command.end(), environment.begin(), environment.end());
        command.push_back(cli);
        command.insert(command.end(), options.begin(), options.end());
        // The three paths go last, so an option typed without its value, such as a lone --format,
        // is followed by the base path.
        for (const fs::path& path : {base, mark, out}) command.push_back(path);
        return runCommand(command);
    }
    // Must stay the first member: base, out and mark are initialised from it, in the order of
    // declaration.
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
};

TEST_F(outputOptionsCommand, badValuesAreUsageErrorsAndWriteNothing) {
    struct row {
        std::vector<std::string> options;
        const char* named;  // looked for in stderr
    };
    const row rows[] = {
        {{"--format", "bmp"}, "bmp"},
        {{"--format", "PNG"}, "PNG"},
        {{"--format", ""}, "format"},
        {{"--format"}, "format"},
        {{"--quality", "0"}, "0"},
        {{"--quality", "101"}, "101"},
        {{"--quality", "-5"}, "quality"},
        {{"--quality", "high"}, "high"},
        {{"--quality", "9.5"}, "9.5"},
        {{"--keep-metadata=gps"}, "gps"},
        {{"--keep-metadata=yes"}, "yes"},
        {{"--no-copies=maybe"}, "no-copies"},
        {{"--recursive=2"}, "recursive"},
        {{"--threads", "0"}, "--threads: expects a whole number from 1 to 1024, not \"0\""},
        {{"--threads", "abc"}, "not \"abc\""},
        {{"--threads", "1025"}, "not \"1025\""},
        {{"--threads", "-3"}, "threads"},
        {{"--threads", "2.5"}, "not \"2.5\""},
        {{"--threads", "99999999999999999999"}, "not \"99999999999999999999\""},
        {{"--threads"}, "threads"},
    };
    // Taken once, before the loop: a refused run may not change the folder, so one snapshot serves
    // for all rows.
    const auto before = snapshot(base);
    for (const row& row : rows) {
        // Calls front(), so a row here needs at least one option; the value is added to the trace
        // where there is one.
        SCOPED_TRACE(row.options.front() + (row.options.size() > 1 ? " " + row.options[1] : ""));
        const commandResult result = run(row.options);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find(row.named), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(snapshot(base), before);
        // The result folder is not emptied between these rows, so a file written by a refused run
        // would show here.
        EXPECT_TRUE(namesIn(out).empty());
    }
}

TEST_F(outputOptionsCommand, goodValuesReachTheBatch) {
    struct row {
        std::vector<std::string> options;
        std::set<std::string> results;
        bool copiesMade;
    };
    // In these rows a copy is expected only where a.jpg gets a PNG result without --no-copies:
    // a.jpg.png then appears beside it in base. The jpeg, webp and same rows expect none.
    const row rows[] = {
        {{}, {"a.jpg.png", "b.png"}, true},
        {{"--no-copies"}, {"a.jpg.png", "b.png"}, false},
        {{"--format", "jpeg", "--quality", "1"}, {"a.jpg", "b.jpg"}, false},
        {{"--format=webp", "--quality=100"}, {"a.webp", "b.webp"}, false},
        {{"--format", "same"}, {"a.jpg", "b.png"}, false},
        {{"--format", "png", "--recursive", "--no-copies"}, {"a.jpg.png", "b.png", "sub/c.png"}, false},
        {{"--keep-metadata", "--no-copies"}, {"a.jpg.png", "b.png"}, false},
        {{"--keep-metadata=no-gps", "--no-copies"}, {"a.jpg.png", "b.png"}, false},
        {{"--threads", "1"}, {"a.jpg.png", "b.png"}, true},
        {{"--threads=1024", "--format", "jpeg"}, {"a.jpg", "b.jpg"}, false},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.options));
        fs::remove_all(out);
        fs::create_directory(out);
        // The first row leaves this copy in base; if it stayed, the --no-copies row after it would
        // fail the exists check. fs::remove reports no error when the file is not there.
        fs::remove(base / "a.jpg.png");
        const commandResult result = run(row.options);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::set<std::string> results;
        // Paths are taken relative to the result folder and only regular files count, so the
        // recursive row yields sub/c.png and no entry for the folder sub.
        for (const auto& entry : fs::recursive_directory_iterator(out))
            if (entry.is_regular_file()) results.insert(fs::relative(entry.path(), out).string());
        EXPECT_EQ(results, row.results);
        EXPECT_EQ(fs::exists(base / "a.jpg.png"), row.copiesMade);
    }
}

TEST_F(outputOptionsCommand, aBadPelmoraThreadsIsAUsageErrorUnlessThreadsIsGiven) {
    struct row {
        const char* variable;
        std::vector<std::string> options;
        int exitCode;
        const char* named;  // looked for in stderr where refused
    };
    // The variable has the same range as --threads, 1 to 1024. A leading blank is refused, an
    // empty value is accepted, and abc no longer matters once --threads 2 is given.
    const row rows[] = {
        {"PELMORA_THREADS=abc", {}, 2, "PELMORA_THREADS: expects a whole number from 1 to 1024, not \"abc\""},
        {"PELMORA_THREADS=0", {}, 2, "not \"0\""},
        {"PELMORA_THREADS=-1", {}, 2, "not \"-1\""},
        {"PELMORA_THREADS=1025", {}, 2, "not \"1025\""},
        {"PELMORA_THREADS= 4", {}, 2, "not \" 4\""},
        {"PELMORA_THREADS=abc", {"--threads", "2"}, 0, ""},
        {"PELMORA_THREADS=3", {}, 0, ""},
        {"PELMORA_THREADS=", {}, 0, ""},
    };
    const auto before = snapshot(base);
    for (const row& row : rows) {
        SCOPED_TRACE(row.variable);
        fs::remove_all(out);
        fs::create_directory(out);
        // An accepted row makes a.jpg.png in base. It has to go before a refused row is compared
        // with `before`, whatever the order of the rows.
        fs::remove(base / "a.jpg.png");
        const commandResult result = run(row.options, {row.variable});
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        if (row.exitCode == 2) {
            EXPECT_NE(result.err.find(row.named), std::string::npos) << result.err;
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(snapshot(base), before);
            EXPECT_TRUE(namesIn(out).empty());
        } else {
            EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.jpg.png", "b.png"}));
        }
    }
}

// A PNG name promises a picture: one that is none ends the batch, with copies or without, after
// the pictures before it. (Going on past it is for an option of its own.)
TEST_F(outputOptionsCommand, aPngNamedEntryThatIsNoPictureEndsTheBatchWithOrWithoutCopies) {
    // The name sorts after a.jpg and b.png; the checks below rest on both being finished before
    // the batch reaches it.
    writeBytes(base / "notes.png", "not a picture\n");
    // Keeps the first run, the one with copies, so that the stdout of the second can be compared
    // with it.
    std::optional<commandResult> withCopies;
    using arguments = std::vector<std::string>;
    for (const arguments& options : {arguments{}, arguments{"--no-copies"}}) {
        SCOPED_TRACE(::testing::PrintToString(options));
        fs::remove_all(out);
        fs::create_directory(out);
        fs::remove(base / "a.jpg.png");
        const commandResult result = run(options);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("pelmora-cli: cannot read " + (base / "notes.png").native() + ": not a picture\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.jpg.png", "b.png"})) << "the pictures before it";
        if (!withCopies) {
            withCopies = result;
        } else {
            EXPECT_EQ(result.out, withCopies->out) << "the same skip lines";
        }
    }
}

TEST_F(outputOptionsCommand, aSecondSourceForOneNameIsSkippedWithItsReason) {
    // With --format jpeg both b.png and b.tif would become b.jpg, so one has to give way. That is
    // a skip with exit code 0, not a failed batch.
    save(solid(16, 16, {9, 9, 9}), base / "b.tif");
    const commandResult result = run({"--format", "jpeg"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // One skip line for the folder sub, one for the second source.
    EXPECT_EQ(result.out,
              "This is not an image, but a folder, ignore this.\n"
              "This is not an image, but a folder, ignore this.\n");
    EXPECT_NE(result.err.find("already the result of"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("would be written to " + (out / "b.jpg").string()), std::string::npos) << result.err;
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.jpg", "b.jpg"}));
}

}  // namespace
}  // namespace pelmora
