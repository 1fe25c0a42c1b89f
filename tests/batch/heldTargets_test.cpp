// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// How many results of a batch would take a name held in the output folder by something Pelmora
// did not make from the same source, counted before the batch: by a file of the user's, a folder,
// our own marked result, a copy the batch has yet to make, a name pattern, a rendition's folder.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string userBytes = "the user's own file\n";

struct heldRow {
    const char* label;
    std::vector<std::string> sources;  // pictures in the base; ".txt" ones are no pictures
    std::function<void(outputSettings&)> options;
    std::vector<std::string> userFiles;  // in the output folder
    std::vector<std::string> folders;    // in the output folder
    std::size_t held;
};

class heldTargets : public ::testing::TestWithParam<heldRow> {
protected:
    void SetUp() override { save(solid(8, 8, {255, 255, 255, 128}), mark); }
    directoryManager job(const outputSettings& output) const { return {base, mark, out, {}, output}; }
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
};

void plain(outputSettings&) {}

// Counts the results a batch skips because their names are held.
struct heldSkips : batchObserver {
    std::size_t held = 0;
    void entrySkipped(const fs::path&, const std::string& reason) override {
        held += reason.find("already exists and is not Pelmora's result") != std::string::npos ? 1 : 0;
    }
};

TEST_P(heldTargets, areCountedAndNothingIsWrittenOrPrinted) {
    const heldRow& row = GetParam();
    for (const std::string& name : row.sources) {
        if (name.ends_with(".txt")) {
            writeBytes(base / name, "notes\n");
        } else {
            save(quadrants(40, 30), base / name);
        }
    }
    for (const std::string& name : row.userFiles) {
        fs::create_directories((out / name).parent_path());
        writeBytes(out / name, userBytes);
    }
    for (const std::string& name : row.folders) fs::create_directories(out / name);
    outputSettings output;
    row.options(output);
    const auto baseBefore = snapshot(base), outBefore = snapshot(out);
    std::size_t held = 0;
    const capturedBatch counted = captureBatch([&] { held = job(output).heldTargets(); });
    ASSERT_FALSE(counted.error) << *counted.error;
    EXPECT_EQ(held, row.held);
    EXPECT_EQ(counted.out, "");
    EXPECT_EQ(snapshot(base), baseBefore);
    EXPECT_EQ(snapshot(out), outBefore);
    // The count is what the batch, told to skip, skips for that reason.
    output.onConflict = conflictChoice::skip;
    heldSkips skips;
    const capturedBatch batch = captureBatch([&] { job(output).runScript(&skips); });
    ASSERT_FALSE(batch.error) << *batch.error;
    EXPECT_EQ(skips.held, row.held);
}

const heldRow rows[] = {
    {"nothingThere", {"a.png", "b.png"}, plain, {}, {}, 0},
    {"othersNamesOnly", {"a.png"}, plain, {"b.png", "a.jpg"}, {}, 0},
    {"usersFile", {"a.png", "b.png"}, plain, {"b.png"}, {}, 1},
    {"folder", {"a.png"}, plain, {}, {"a.png"}, 1},
    {"twoOfThem", {"a.png", "b.png", "c.png"}, plain, {"a.png", "c.png"}, {}, 2},
    {"copyYetToBeMade", {"a.jpg"}, plain, {"a.jpg.png"}, {}, 1},
    {"noPictureNoCopy", {"notes.txt"}, plain, {"notes.txt.png"}, {}, 0},
    {"inJpeg", {"a.png", "b.jpg"}, [](outputSettings& o) { o.format = outputFormat::jpeg; }, {"b.jpg"}, {}, 1},
    {"ownFormats", {"a.png", "b.webp"}, [](outputSettings& o) { o.format = outputFormat::same; }, {"b.webp"}, {}, 1},
    {"namePattern", {"a.png"}, [](outputSettings& o) { o.namePattern = "{stem}-web.{ext}"; }, {"a-web.png", "a.png"},
     {}, 1},
    {"renditionFolders",
     {"a.png"},
     [](outputSettings& o) { o.renditions = {{20, 20}, {10, 10}}; },
     {"20/a.png", "a.png"},
     {"10/a.png"},
     2},
    {"subFolders", {"a.png"}, [](outputSettings& o) { o.recursive = true; }, {"a.png"}, {}, 1},
    {"whateverTheChoice", {"a.png"}, [](outputSettings& o) { o.onConflict = conflictChoice::unique; }, {"a.png"}, {}, 1},
};

INSTANTIATE_TEST_SUITE_P(batch, heldTargets, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.label); });

// Our own results, marked as a batch that keeps the user's files marks them, hold nothing; nor do
// the default batch's results of copies, which carry the copy's mark.
TEST(heldTargetsOfOurs, earlierMarkedResultsAndResultsOfCopiesAreNotCounted) {
    tempDir dir;
    const fs::path base = dir.folder("Pictures"), out = dir.folder("Marked"), mark = dir / "logo.png";
    save(solid(8, 8, {255, 255, 255, 128}), mark);
    save(quadrants(40, 30), base / "a.png");
    save(quadrants(40, 30), base / "b.jpg");
    outputSettings unique;
    unique.onConflict = conflictChoice::unique;
    ASSERT_FALSE(captureBatch([&] { directoryManager(base, mark, out, {}, unique).runScript(); }).error);
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.png", "b.jpg.png"}));
    EXPECT_EQ(directoryManager(base, mark, out, {}, unique).heldTargets(), 0U);
    EXPECT_EQ(directoryManager(base, mark, out).heldTargets(), 0U);
    fs::remove(out / "a.png");
    ASSERT_FALSE(captureBatch([&] { directoryManager(base, mark, out).runScript(); }).error);
    EXPECT_EQ(directoryManager(base, mark, out).heldTargets(), 1U) << "the default PNG result carries no mark";
}

// A batch that cannot start holds nothing: its run says why.
TEST(heldTargetsOfOurs, aBatchThatCannotStartHoldsNone) {
    tempDir dir;
    const fs::path base = dir.folder("Pictures"), mark = dir / "logo.png";
    save(quadrants(40, 30), base / "a.png");
    EXPECT_EQ(directoryManager(base, mark, dir / "missing").heldTargets(), 0U);
    EXPECT_EQ(directoryManager(dir / "none", mark, base).heldTargets(), 0U);
    EXPECT_EQ(directoryManager(base, mark, "").heldTargets(), 0U);
}

}  // namespace
}  // namespace pelmora
