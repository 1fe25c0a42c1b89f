// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// What a batch does where a result's name is taken: by a file of the user's, by its own earlier
// result of the same source, by a folder; for each choice and for PNG and JPEG results. Also the
// marks that tell them apart, looked for in the files' bytes by exiftool and by hand.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string userBytes = "the user's own file\n";

enum class holder { userFile, ourResult, folder };

struct conflictRow {
    const char* label;
    outputFormat format;
    conflictChoice choice;
    holder held;
    // Expected afterwards: the holder untouched, a result under its name, a numbered result
    // beside it, a skip line.
    bool heldKept;
    bool numbered;
    bool skipped;
};

class nameConflicts : public ::testing::TestWithParam<conflictRow> {
protected:
    void SetUp() override {
        save(solid(8, 8, {255, 255, 255, 128}), mark);
        save(quadrants(40, 30), base / "photo.png");
    }
    capturedBatch run(outputFormat format, conflictChoice choice) {
        outputSettings output;
        output.format = format;
        output.onConflict = choice;
        return captureBatch([&] { directoryManager(base, mark, out, {}, output).runScript(&observer); });
    }
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
    recordingObserver observer;
};

TEST_P(nameConflicts, eachChoiceAgainstEachHolder) {
    const conflictRow& row = GetParam();
    const std::string name = row.format == outputFormat::jpeg ? "photo.jpg" : "photo.png";
    const std::string second = row.format == outputFormat::jpeg ? "photo (2).jpg" : "photo (2).png";
    std::string before;
    if (row.held == holder::userFile) writeBytes(out / name, userBytes);
    if (row.held == holder::folder) fs::create_directory(out / name);
    if (row.held == holder::ourResult) {
        // An earlier batch that marked its result; the picture has changed since.
        ASSERT_FALSE(run(row.format, conflictChoice::unique).error);
        save(quadrants(30, 40), base / "photo.png");
    }
    if (fs::is_regular_file(out / name)) before = readBytes(out / name);
    const capturedBatch batch = run(row.format, row.choice);
    ASSERT_FALSE(batch.error) << *batch.error;
    EXPECT_EQ(fs::exists(out / second), row.numbered);
    EXPECT_EQ(!batch.out.empty(), row.skipped) << batch.out;
    if (row.held == holder::folder) {
        EXPECT_TRUE(fs::is_directory(out / name));
    } else {
        EXPECT_EQ(readBytes(out / name) == before, row.heldKept);
    }
    // Whatever was written is the new picture, turned as it now is.
    const fs::path written = row.numbered ? out / second : out / name;
    if (!row.skipped) {
        EXPECT_EQ(load(written).width(), row.held == holder::ourResult ? 30 : 40);
    }
}

const conflictRow rows[] = {
    {"replaceUsersPng", outputFormat::png, conflictChoice::replace, holder::userFile, false, false, false},
    {"skipUsersPng", outputFormat::png, conflictChoice::skip, holder::userFile, true, false, true},
    {"uniqueUsersPng", outputFormat::png, conflictChoice::unique, holder::userFile, true, true, false},
    {"skipOursPng", outputFormat::png, conflictChoice::skip, holder::ourResult, false, false, false},
    {"uniqueOursPng", outputFormat::png, conflictChoice::unique, holder::ourResult, false, false, false},
    {"replaceOursPng", outputFormat::png, conflictChoice::replace, holder::ourResult, false, false, false},
    {"skipFolderPng", outputFormat::png, conflictChoice::skip, holder::folder, true, false, true},
    {"uniqueFolderPng", outputFormat::png, conflictChoice::unique, holder::folder, true, true, false},
    {"replaceUsersJpeg", outputFormat::jpeg, conflictChoice::replace, holder::userFile, false, false, false},
    {"skipUsersJpeg", outputFormat::jpeg, conflictChoice::skip, holder::userFile, true, false, true},
    {"uniqueUsersJpeg", outputFormat::jpeg, conflictChoice::unique, holder::userFile, true, true, false},
    {"skipOursJpeg", outputFormat::jpeg, conflictChoice::skip, holder::ourResult, false, false, false},
    {"uniqueOursJpeg", outputFormat::jpeg, conflictChoice::unique, holder::ourResult, false, false, false},
    {"skipFolderJpeg", outputFormat::jpeg, conflictChoice::skip, holder::folder, true, false, true},
    {"uniqueFolderJpeg", outputFormat::jpeg, conflictChoice::unique, holder::folder, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(batch, nameConflicts, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.label); });

class numberedNames : public ::testing::Test {
protected:
    void SetUp() override { save(solid(8, 8, {255, 255, 255, 128}), mark); }
    capturedBatch run(const outputSettings& output) {
        return captureBatch([&] { directoryManager(base, mark, out, {}, output).runScript(); });
    }
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
};

// A numbered name held by the user is passed over as the first one is; one held by our own result
// of another source is too, and the name another source of this batch takes is not given twice.
TEST_F(numberedNames, takenNumbersArePassedOverAndNoNameIsGivenTwice) {
    save(quadrants(20, 20), base / "a.jpg");
    save(quadrants(20, 20), base / "a.png");
    writeBytes(out / "a.webp", userBytes);
    writeBytes(out / "a (2).webp", userBytes);
    outputSettings output;
    output.format = outputFormat::webp;
    output.onConflict = conflictChoice::unique;
    const capturedBatch batch = run(output);
    ASSERT_FALSE(batch.error) << *batch.error;
    // a.jpg takes "a (3).webp"; a.png would take the same name as a.jpg and is skipped, as today.
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.webp", "a (2).webp", "a (3).webp"}));
    EXPECT_NE(batch.out.find("This is not an image"), std::string::npos);
    EXPECT_EQ(readBytes(out / "a (2).webp"), userBytes);
    // Run again: a (3).webp is ours from a.jpg, so it is made again in place.
    ASSERT_FALSE(run(output).error);
    EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.webp", "a (2).webp", "a (3).webp"}));
}

// The mark is what an XMP reader sees, and a copy's mark in a default batch's results still counts.
TEST_F(numberedNames, marksAreXmpForOtherFormatsAndDefaultResultsOfCopiesCount) {
    save(quadrants(20, 20), base / "b.jpg");
    outputSettings jpeg;
    jpeg.format = outputFormat::jpeg;
    jpeg.onConflict = conflictChoice::skip;
    jpeg.metadata = metadataKeeping::all;
    ASSERT_FALSE(run(jpeg).error);
    const commandResult xmp = runCommand({"exiftool", "-s3", "-XMP-pelmora:ResultOf", out / "b.jpg"});
    EXPECT_EQ(xmp.out, "b.jpg\n") << xmp.err;
    // The default batch makes a copy and marks nothing new; its result still names the copy's source.
    ASSERT_FALSE(run({}).error);
    outputSettings unique;
    unique.onConflict = conflictChoice::unique;
    ASSERT_FALSE(run(unique).error);
    EXPECT_FALSE(fs::exists(out / "b.jpg (2).png"));
    EXPECT_TRUE(fs::exists(out / "b.jpg.png"));
}

}  // namespace
}  // namespace pelmora
