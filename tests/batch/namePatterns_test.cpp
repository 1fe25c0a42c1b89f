// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Results named by a pattern: each field filled for its picture, two sources given one name (the
// second skipped with its reason), and names that would leave the output folder refused.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

class namePatterns : public ::testing::Test {
protected:
    void SetUp() override {
        save(solid(8, 8, {255, 255, 255, 128}), mark);
        save(quadrants(300, 200), base / "land.jpg");
        save(quadrants(20, 40), base / "port.png");
    }
    capturedBatch run(const outputSettings& output) {
        observer = {};
        return captureBatch([&] { directoryManager(base, mark, out, {}, output).runScript(&observer); });
    }
    static outputSettings named(const std::string& pattern, outputFormat format = outputFormat::png) {
        outputSettings output;
        output.namePattern = pattern;
        output.format = format;
        return output;
    }
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
    recordingObserver observer;
};

TEST_F(namePatterns, fieldsAreFilledForEachPicture) {
    struct row {
        outputSettings output;
        std::set<std::string> names;
    };
    outputSettings shrunk = named("{stem}-{width}x{height}.{ext}", outputFormat::webp);
    shrunk.maxSize = sizeLimit{150, 150};
    const row rows[] = {
        {named("{n}_{stem}.{ext}"), {"1_land.png", "2_port.png"}},
        {named("{name}.{ext}", outputFormat::jpeg), {"land.jpg.jpg", "port.png.jpg"}},
        {named("web/{stem}.{ext}", outputFormat::jpeg), {"web/land.jpg", "web/port.jpg"}},
        {shrunk, {"land-150x100.webp", "port-20x40.webp"}},
        {named("{stem} {{1}}.png"), {"land {1}.png", "port {1}.png"}},
    };
    for (const row& r : rows) {
        fs::remove_all(out);
        fs::create_directory(out);
        fs::remove(base / "land.jpg.png");  // the copy of the row before would be a source of its own
        const capturedBatch batch = run(r.output);
        ASSERT_FALSE(batch.error) << *batch.error;
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(out))
            if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), out).string());
        EXPECT_EQ(names, r.names) << r.output.namePattern;
    }
}

TEST_F(namePatterns, aSecondSourceForOneNameAndNamesOutsideTheOutputAreSkipped) {
    const std::pair<std::string, std::size_t> rows[] = {
        {"all.png", 1},             // two sources, one name: the first keeps it
        {"../{stem}.png", 0},       // would leave the output folder
        {"/tmp/{stem}.png", 0},     // an absolute path
        {"a/../../{stem}.png", 0},  // leaves it on the way
        {"{exif:Artist}", 0},       // no file name at all where the field is missing
    };
    for (const auto& [pattern, written] : rows) {
        fs::remove_all(out);
        fs::create_directory(out);
        const auto outside = snapshot(dir.path());
        const capturedBatch batch = run(named(pattern));
        ASSERT_FALSE(batch.error) << pattern << ": " << *batch.error;
        EXPECT_EQ(observer.done.size(), written) << pattern;
        EXPECT_EQ(observer.skipped.size(), 2 - written) << pattern;
        EXPECT_EQ(namesIn(out).size(), written) << pattern;
        EXPECT_EQ(snapshot(dir.path()), outside) << pattern;
        EXPECT_FALSE(fs::exists("/tmp/land.png"));
    }
}

TEST_F(namePatterns, aNameThatWouldReplaceASourceIsRefused) {
    // The output folder is the base: "port.png" must never be replaced by land.jpg's result.
    const auto before = readBytes(base / "port.png");
    outputSettings output = named("port.png");
    output.copies = false;
    const capturedBatch batch = captureBatch(
        [&] { directoryManager(base, mark, base, {}, output).runScript(&observer); });
    ASSERT_FALSE(batch.error) << *batch.error;
    EXPECT_EQ(observer.skipped.size(), 1U);
    EXPECT_EQ(observer.done.size(), 1U);  // port.png itself, in place
    EXPECT_NE(readBytes(base / "port.png"), before);
    EXPECT_EQ(load(base / "port.png").width(), 20);
}

TEST_F(namePatterns, unknownFieldsAreRefusedBeforeAnythingIsWritten) {
    for (const char* pattern : {"{size}.png", "{stem.png", "{exif:NoSuchTag}.png"}) {
        const capturedBatch batch = run(named(pattern));
        ASSERT_TRUE(batch.error) << pattern;
        EXPECT_NE(batch.error->find("name pattern"), std::string::npos) << *batch.error;
        EXPECT_TRUE(namesIn(out).empty());
        EXPECT_FALSE(fs::exists(base / "land.jpg.png"));
    }
}

}  // namespace
}  // namespace pelmora
