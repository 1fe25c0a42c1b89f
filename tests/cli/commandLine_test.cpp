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

TEST_F(commandLine, aFailureEndsWithTheErrorAndASummaryOfWhatWasDoneBeforeIt) {
    struct row {
        const char* name;
        fs::path output;
        bool damagedPicture;
        const char* error;  // in the line before the summary, after "pelmora-cli: "
    };
    const row rows[] = {
        // Copies are made before the output folder is needed.
        {"missing output folder", dir / "nowhere", false, "nowhere"},
        // The damaged picture ends the batch after the ones listed before it.
        {"damaged picture", out, true, "c.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(base / "a.jpg.png");
        if (row.damagedPicture) writeBytes(base / "c.png", "\x89PNG\r\n\x1a\n garbage");
        for (const auto& name : namesIn(out)) fs::remove(out / name);
        const commandResult run = runCommand({cli, base, mark, row.output});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.out, skip);
        const std::size_t written = fs::exists(row.output) ? namesIn(row.output).size() : 0;
        const std::string summary = std::to_string(written) + (written == 1 ? " picture" : " pictures") +
                                    " watermarked, 1 copy made, 1 entry skipped before the failure\n";
        ASSERT_TRUE(run.err.ends_with(summary)) << run.err;
        const std::string beforeSummary = "\n" + run.err.substr(0, run.err.size() - summary.size());
        const std::size_t lastLine = beforeSummary.rfind("\npelmora-cli: ");
        ASSERT_NE(lastLine, std::string::npos) << run.err;
        EXPECT_NE(beforeSummary.find(row.error, lastLine), std::string::npos) << run.err;
    }
}

TEST_F(commandLine, pathsWithSpacesAndNonUtf8BytesPassThrough) {
    const fs::path odd = dir.folder("my pictures \xff");
    save(quadrants(8, 8), odd / "x.jpg");
    const commandResult run = runCommand({cli, odd, mark, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(out / "x.jpg.png"));
}

}  // namespace
}  // namespace pelmora
