// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// pelmora-cli's options for publishing (--max-size, --sharpen, --on-conflict, --name) as typed: good values
// reach the batch, bad ones are usage errors that write nothing.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

// Runs pelmora-cli on a folder with one 64x32 JPEG and checks how size limits, result names and
// name conflicts turn out. One test loops over refused option lists and compares the folder before
// and after. The other makes three runs into the same result folder, where each finds the files
// already there, so their order matters.
const std::string cli = PELMORA_CLI_PATH;

class publishingOptionsCommand : public ::testing::Test {
protected:
    void SetUp() override {
        save(solid(20, 10, {255, 255, 255, 0}), mark);
        save(quadrants(64, 32), base / "a.jpg");
    }
    commandResult run(std::vector<std::string> options) const {
        options.insert(options.begin(), cli);
        for (const fs::path& path : {base, mark, out}) options.push_back(path);
        return runCommand(options);
    }
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
};

TEST_F(publishingOptionsCommand, badValuesAreUsageErrorsAndWriteNothing) {
    // --sharpen alone lacks a size limit, while --sharpen=no comes with --max-size 20, so that
    // only its value is left to refuse.
    const std::pair<std::vector<std::string>, const char*> rows[] = {
        {{"--max-size", "0"}, "--max-size: expects N or WxH"},
        {{"--max-size", "12x"}, "not \"12x\""},
        {{"--max-size", "-12"}, "max-size"},
        {{"--max-size", "100001"}, "not \"100001\""},
        {{"--max-size", "1e3"}, "not \"1e3\""},
        {{"--sharpen"}, "--sharpen"},
        {{"--sharpen=no", "--max-size", "20"}, "sharpen"},
        {{"--on-conflict", "overwrite"}, "overwrite"},
        {{"--on-conflict"}, "on-conflict"},
        {{"--name", "{size}.png"}, "--name: the name pattern: the text names an unknown field {size}"},
        {{"--name", ""}, "--name: expects a pattern"},
        {{"--renditions", "2048,,400"}, "--renditions: expects sizes"},
        {{"--renditions", "400,400"}, "gives 400 twice"},
        {{"--renditions", "400", "--max-size", "300"}, "leave out --max-size"},
    };
    const auto before = snapshot(base);
    for (const auto& [options, named] : rows) {
        SCOPED_TRACE(::testing::PrintToString(options));
        const commandResult result = run(options);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
        EXPECT_EQ(snapshot(base), before);
        EXPECT_TRUE(namesIn(out).empty());
    }
}

TEST_F(publishingOptionsCommand, goodValuesReachTheBatch) {
    // Has to be there before the first run, whose result then finds the name a.jpg taken and
    // becomes "a (2).jpg".
    writeBytes(out / "a.jpg", "mine");
    const commandResult result =
        run({"--format", "jpeg", "--max-size", "16x16", "--sharpen", "--on-conflict", "unique"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // 64x32 limited to 20 gives 20x10, so {width} is 20; without --format the extension is png,
    // hence web-a-20.png.
    const commandResult named = run({"--no-copies", "--name", "web-{stem}-{width}.{ext}", "--max-size", "20"});
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_TRUE(fs::exists(out / "web-a-20.png"));
    EXPECT_EQ(readBytes(out / "a.jpg"), "mine");
    // 16x16 is a box to fit into: 64x32 is scaled by 1/4 to 16x8. The identify command is
    // ImageMagick's and must be on the PATH.
    EXPECT_EQ(runCommand({"identify", "-format", "%wx%h", out / "a (2).jpg"}).out, "16x8");
    // The file a.jpg is in the way again, but skip leaves the picture out instead of finding a new
    // name. That still ends with exit code 0, one skip line on stdout and the reason on stderr.
    const commandResult skipped = run({"--format", "jpeg", "--on-conflict", "skip", "--max-size", "2000"});
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
    EXPECT_EQ(skipped.out, "This is not an image, but a folder, ignore this.\n");
    EXPECT_NE(skipped.err.find("a.jpg already exists and is not Pelmora's result of a.jpg"), std::string::npos)
        << skipped.err;
}

}  // namespace
}  // namespace pelmora
