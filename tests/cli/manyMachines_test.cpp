// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// pelmora-cli over many machines: shards that together write one run's files, a list of files
// instead of the listing, and the JSON report programs read.
#include "support/testSupport.hpp"

#include "batchScope.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <thread>
#include <functional>
#include <sstream>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using json = nlohmann::json;

// The built program, named by a macro that is defined outside this source. It comes first in each
// command below, so these tests judge exit codes, both output streams and the files left on disk.
// Only shardHash and shardNamed are called directly.
const std::string cli = PELMORA_CLI_PATH;
// Printed to standard output for a skipped entry. The closing newline is part of the text, so
// countOf finds only a notice that ends its line.
const std::string skip = "This is not an image, but a folder, ignore this.\n";

// Relative path -> bytes of every file below `dir`.
std::map<std::string, std::string> treeOf(const fs::path& dir) {
    // The map is ordered by path, so == between two trees compares names and bytes whatever order
    // the folders were walked in. Directory links are not followed by this iterator, and empty
    // folders leave no trace in the result. native() keeps a name that is not UTF-8 byte for byte.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).native()] = readBytes(entry.path());
    return files;
}

// Matches do not overlap, as the search goes on behind the last one: "aa" is found twice in
// "aaaa". The piece must not be empty, because the search would then stay at the same place
// forever.
std::size_t countOf(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

// json::parse throws on a line that is cut or empty, which fails the calling test. A last line
// without its newline still passes here, so a test that cares about that has to look at the end of
// the text itself.
std::vector<json> reportLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// A folder with what makes shards hard: copies and their results, a copy refused by the user's
// file of its name, results that claim one name, sub-folders, entries that are no pictures and a
// name that is not UTF-8.
void makeFolder(const fs::path& base) {
    // Size and colour change with i (the JPEGs are 12 to 17 wide, the PNGs 8 to 13 high), so a
    // result written under another picture's name would show when the trees are compared.
    for (int i = 0; i < 6; ++i) {
        save(solid(12 + i, 9, {double(40 * i), 20, 200}), base / ("p" + std::to_string(i) + ".jpg"));
        save(solid(10, 8 + i, {20, double(40 * i), 90, 255}), base / ("q" + std::to_string(i) + ".png"));
    }
    save(quadrants(16, 16), base / "photo.jpg");  // photo.png and photo.jpg claim photo.jpg
    save(solid(16, 16, {9, 9, 9}), base / "photo.png");
    // Saved under a picture's name first and renamed after, which leaves a picture whose name has
    // no extension.
    save(quadrants(10, 10), base / "raw.jpg");
    fs::rename(base / "raw.jpg", base / "raw");  // its copy raw.png is the user's file below
    save(solid(10, 10, {1, 2, 3}), base / "raw.png");
    // Byte E9 opens a three-byte sequence in UTF-8 and the dot cannot continue it, so the name is
    // invalid there. The dot also ends the hex escape; a letter from a to f in its place would be
    // read as part of it.
    save(quadrants(8, 8), base / "caf\xe9.gif");
    writeBytes(base / "notes.txt", "not a picture");
    // Makes both levels in one call, so the saves into sub and deeper below find their folders.
    fs::create_directories(base / "sub" / "deeper");
    save(quadrants(14, 10), base / "sub" / "c.jpg");
    save(solid(9, 9, {5, 200, 5}), base / "sub" / "d.png");
    save(quadrants(9, 12), base / "sub" / "deeper" / "e.tif");
}

// What a whole set of shards left behind, in a form that can be compared with a single run. The
// base is kept as well as the output folder because copies are written into it.
struct folderRun {
    std::map<std::string, std::string> base, out;
    std::size_t skipLines = 0;
    std::vector<std::string> targets;  // every file a run made, by its report
};

// Makes the folder anew and runs the shards one after another over the same base and output
// folder, so a later shard meets the copies that earlier ones made. Zero shards means one run
// without --shard; one shard is a different case, since it passes 0/1.
folderRun runShards(const tempDir& dir, const std::vector<std::string>& options, std::size_t shards) {
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    makeFolder(base);
    save(solid(20, 10, {255, 255, 255, 128}), dir / "logo.png");
    folderRun run;
    // The lower bound of 1 gives the plain run its single round. With 3 shards the rounds pass
    // 0/3, 1/3 and 2/3.
    for (std::size_t shard = 0; shard < std::max<std::size_t>(shards, 1); ++shard) {
        std::vector<std::string> command{cli};
        command.insert(command.end(), options.begin(), options.end());
        if (shards > 0)
            command.insert(command.end(), {"--shard", std::to_string(shard) + "/" + std::to_string(shards)});
        command.insert(command.end(), {"--report", dir / "report.json", base, dir / "logo.png", out});
        // The report path is the same in each round, so it has to be read before the next shard
        // starts. The check below is an EXPECT because ASSERT macros need a function that returns
        // void.
        const commandResult ran = runCommand(command);
        EXPECT_EQ(ran.exitCode, 0) << ran.err;
        run.skipLines += countOf(ran.out, skip);
        // The summary line has no outcome of its own and falls out through the empty default. The
        // kind goes in front of the target because a copy in the base and its result in the output
        // folder can share a relative name, such as a.jpg.png. The escaped target is preferred, as
        // the plain one has lost the bytes that are not UTF-8.
        for (const json& line : reportLines(readBytes(dir / "report.json")))
            if (line.value("outcome", "") == "done")
                run.targets.push_back(line["kind"].get<std::string>() + ":" + line.value("target_escaped", line.value("target", "")));
    }
    fs::remove(dir / "report.json");
    run.base = treeOf(base);
    run.out = treeOf(out);
    return run;
}

// For each set of options, one plain run is the measure for sets of 1 to 5 shards. That is 1 + 15
// runs per set of options and 80 in all. Each set of shards gets a fresh folder, so nothing
// carries over from the one before.
TEST(manyMachines, theShardsTogetherWriteExactlyTheFilesOfOneRun) {
    const std::vector<std::vector<std::string>> batches = {
        {}, {"--recursive"}, {"--format", "jpeg"}, {"--format", "same", "--recursive"}, {"--no-copies"},
    };
    for (const auto& options : batches) {
        std::string name;
        for (const auto& option : options) name += option + " ";
        SCOPED_TRACE("options: " + name);
        const tempDir plainDir;
        const folderRun plain = runShards(plainDir, options, 0);
        // Guards the later comparison of skip lines, which would prove nothing if both sides were
        // 0.
        ASSERT_GT(plain.skipLines, 0U);
        for (std::size_t shards = 1; shards <= 5; ++shards) {
            SCOPED_TRACE(std::to_string(shards) + " shards");
            const tempDir dir;
            const folderRun shared = runShards(dir, options, shards);
            EXPECT_EQ(shared.base, plain.base);
            EXPECT_EQ(shared.out, plain.out);
            // The shards' counts are added up, so this holds only if they share out the skipped
            // entries. If two shards both told of notes.txt, the sum would be too high.
            EXPECT_EQ(shared.skipLines, plain.skipLines);
            // No file is made by two shards.
            std::vector<std::string> targets = shared.targets;
            // Equal trees cannot show work done twice, since a second write of the same bytes
            // leaves the same file. Sorting brings equal targets next to each other, where
            // adjacent_find sees them.
            std::sort(targets.begin(), targets.end());
            EXPECT_EQ(std::adjacent_find(targets.begin(), targets.end()), targets.end());
            std::vector<std::string> plainTargets = plain.targets;
            std::sort(plainTargets.begin(), plainTargets.end());
            EXPECT_EQ(targets, plainTargets);
        }
    }
}

// Machines that share no state can agree on who takes a file only if the same path bytes give the
// same number on each of them. The fixed values pin that down: a changed hash would let machines
// with different builds leave files out or do them twice.
TEST(manyMachines, theShardHashIsFnv1a64OfThePathsBytes) {
    // Reference values of FNV-1a 64 (offset basis 14695981039346656037, prime 1099511628211).
    EXPECT_EQ(shardHash(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(shardHash("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(shardHash("foobar"), 0x85944171f73967e8ULL);
    struct row {
        const char* text;
        bool valid;
        std::uint64_t index, count;
    };
    // K counts from 0 and must stay below N, so 3/4 is the last shard of four and 4/4 is refused.
    // The signs and the leading blank are listed because the standard library's string-to-number
    // functions accept them.
    const row rows[] = {
        {"0/1", true, 0, 1},  {"3/4", true, 3, 4},   {"4/4", false, 0, 0}, {"1/0", false, 0, 0},
        {"-1/2", false, 0, 0}, {"+1/2", false, 0, 0}, {" 1/2", false, 0, 0}, {"1/2/3", false, 0, 0},
        {"1", false, 0, 0},    {"a/b", false, 0, 0},  {"1/", false, 0, 0},  {"", false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto shard = shardNamed(row.text);
        ASSERT_EQ(shard.has_value(), row.valid);
        if (shard) {
            EXPECT_EQ(shard->index, row.index);
            EXPECT_EQ(shard->count, row.count);
        }
    }
    // The same rule seen from outside. Status 2 marks a wrong command line, as opposed to 1 for a
    // run that failed, and the three paths name nothing this test has made.
    const commandResult run = runCommand({cli, "--shard", "4/4", "base", "logo.png", "out"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--shard: expects K/N, two whole numbers with 0 <= K < N, not \"4/4\""), std::string::npos)
        << run.err;
}

// A base folder with its output folder inside it, plus files and links that lead out of it.
// GoogleTest builds a new object and calls SetUp for each test, so the two tests do not see each
// other's files.
class listedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        save(solid(20, 10, {255, 255, 255, 128}), mark);
        save(quadrants(16, 16), base / "a.jpg");
        save(solid(16, 16, {1, 2, 3}), base / "b.png");
        save(solid(16, 16, {4, 5, 6}), base / "sub" / "c.png");
        // A name with a line break cannot stand in a list split at line ends, which is why the
        // test that lists it uses --null.
        save(solid(16, 16, {7, 8, 9}), base / "line\nbreak.png");
        save(solid(16, 16, {7, 8, 9}), dir / "outside.png");
        // Both links lie inside the base but lead out of it: link.png to a file beside the base,
        // up to the folder that holds the base.
        fs::create_symlink(dir / "outside.png", base / "link.png");
        fs::create_directory_symlink(dir.path(), base / "up");
        save(solid(16, 16, {7, 8, 9}), out / "old.png");
    }
    // Members are initialised in the order they are declared. dir must stay first because the
    // other paths are made from it, and Pictures comes before the folders inside it.
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path sub = dir.folder("Pictures/sub");
    fs::path out = dir.folder("Pictures/Marked");
    fs::path mark = dir / "logo.png";
};

// One list mixes entries to take with entries to refuse. Refused ones are reported as skipped with
// a reason, and the run still ends with 0, so one bad line does not stop the others.
TEST_F(listedFiles, takeTheListedFilesAndRefuseWhatLiesOutsideOrIsNoFile) {
    struct row {
        std::string line;
        const char* refusal;  // in the reason; nullptr: taken
        const char* result;   // made in the output folder when taken
    };
    // The paths outside are spelled in three ways: climbing at once, absolute, and climbing only
    // after entering sub. A check of the first path component alone would let the last one
    // through. The taken rows show that ./ and an absolute path into the base lead to the same
    // result names as plain ones.
    const row rows[] = {
        {"a.jpg", nullptr, "a.jpg.png"},
        {"./sub/c.png", nullptr, "sub/c.png"},
        {(base / "b.png").native(), nullptr, "b.png"},
        {"../outside.png", "it lies outside", nullptr},
        {(dir / "outside.png").native(), "it lies outside", nullptr},
        {"sub/../../outside.png", "it lies outside", nullptr},
        {"missing.png", "it does not exist", nullptr},
        {"a.jpg/x.png", "is not a folder", nullptr},
        {"sub", "it is not a regular file", nullptr},
        {"link.png", "it is a symbolic link, which is not followed", nullptr},
        {"up/outside.png", "a symbolic link, which is not followed", nullptr},
        {"Marked/old.png", "it lies in the output folder", nullptr},
        {"line\nbreak.png", nullptr, "line\nbreak.png"},
    };
    std::string list;
    // Adding the character '\0' appends one NUL byte; adding the string "\0" would append nothing,
    // because it ends at that byte.
    for (const auto& row : rows) list += row.line + '\0';
    writeBytes(dir / "list", list + "a.jpg" + '\0');  // listed twice, taken once
    const commandResult run =
        runCommand({cli, "--files-from", dir / "list", "--null", "--report", dir / "report", base, mark, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> lines = reportLines(readBytes(dir / "report"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // The source is compared with the line as it was listed, so a refusal has to repeat the
        // user's own spelling. Taken rows do not use what is found here; they are judged by the
        // result on disk.
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const json& entry) {
            return entry.value("source", "") == row.line;
        });
        if (row.refusal != nullptr) {
            ASSERT_NE(line, lines.end());
            EXPECT_EQ((*line)["outcome"], "skipped");
            EXPECT_NE((*line)["message"].get<std::string>().find(row.refusal),
                      std::string::npos)
                << (*line)["message"];
        } else {
            EXPECT_TRUE(fs::exists(out / row.result));
        }
    }
    // One line for each of the nine refused rows. The second a.jpg adds none, so a repeated entry
    // is dropped without counting as skipped.
    EXPECT_EQ(countOf(run.out, skip), 9U);
    EXPECT_EQ(treeOf(out).size(), 5U);  // old.png and the four taken
    EXPECT_FALSE(fs::exists(out / "outside.png"));
    EXPECT_FALSE(fs::exists(out / "link.png"));
    // Four results, and one copy because a.jpg is the only JPEG taken.
    EXPECT_NE(run.err.find("4 pictures watermarked, 1 copy made, 9 entries skipped"), std::string::npos) << run.err;
}

// Three ways to give a list wrongly. A missing list and one with unexpected NUL bytes end with 1;
// --null without a list is a wrong command line and ends with 2.
TEST_F(listedFiles, aListThatCannotBeReadEndsTheRunBeforeAnythingIsWritten) {
    const commandResult run = runCommand({cli, "--files-from", dir / "nowhere", base, mark, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("nowhere"), std::string::npos) << run.err;
    // A run over this base would put the copy of a.jpg here, so its absence shows that the run
    // ended before that.
    EXPECT_FALSE(fs::exists(base / "a.jpg.png"));
    // The length is given because the constructor would otherwise stop at the first NUL. Two names
    // of 5 bytes and two NULs make 12.
    writeBytes(dir / "zero.list", std::string("a.jpg\0b.png\0", 12));
    const commandResult unsplit = runCommand({cli, "--files-from", dir / "zero.list", base, mark, out});
    EXPECT_EQ(unsplit.exitCode, 1);
    EXPECT_NE(unsplit.err.find("holds NUL bytes: give --null"), std::string::npos) << unsplit.err;
    EXPECT_FALSE(fs::exists(base / "a.jpg.png"));
    const commandResult alone = runCommand({cli, "--null", base, mark, out});
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_NE(alone.err.find("--files-from"), std::string::npos) << alone.err;
}

// Three files give four entries: b.png is watermarked, notes.txt is skipped, and the JPEG is first
// copied to a PNG, which then is the source of a result of its own. With the summary that makes
// five lines.
TEST(report, oneWholeLinePerEntryThenTheSummaryAndNamesThatAreNotUtf8Exactly) {
    const tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), dir / "logo.png");
    save(quadrants(16, 16), base / "caf\xe9.jpg");
    save(solid(16, 16, {1, 2, 3}), base / "b.png");
    writeBytes(base / "notes.txt", "x");
    const commandResult run = runCommand({cli, "--report", "-", base, dir / "logo.png", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> lines = reportLines(run.out);  // no skip lines among them
    ASSERT_EQ(lines.size(), 5U) << run.out;
    struct row {
        const char* source;  // as escaped where not UTF-8
        const char* kind;
        const char* target;
        const char* outcome;
    };
    const row rows[] = {
        {"b.png", "result", "b.png", "done"},
        {"caf%E9.jpg", "copy", "caf%E9.jpg.png", "done"},
        {"notes.txt", "skipped", "", "skipped"},
        {"caf%E9.jpg.png", "result", "caf%E9.jpg.png", "done"},
    };
    for (const auto& expected : rows) {
        SCOPED_TRACE(expected.source);
        // The search stops before the last line, which is the summary and has no kind. The escaped
        // source is used where there is one, and the plain source for names that are valid UTF-8.
        const auto line = std::find_if(lines.begin(), lines.end() - 1, [&](const json& entry) {
            return entry.value("source_escaped", entry.value("source", "")) == expected.source &&
                   entry["kind"] == expected.kind;
        });
        ASSERT_NE(line, lines.end() - 1) << run.out;
        EXPECT_EQ((*line)["outcome"], expected.outcome);
        EXPECT_EQ((*line).value("target_escaped", (*line).value("target", "")), expected.target);
        if ((*line)["outcome"] == "done") {
            EXPECT_GT((*line)["bytes"].get<std::uint64_t>(), 0U);
            EXPECT_TRUE((*line)["milliseconds"].is_number_unsigned());
        } else {
            EXPECT_NE((*line)["message"].get<std::string>().find("not a picture"), std::string::npos);
        }
    }
    // The copy is counted apart from the results: b.png and the copied JPEG make two results, and
    // the JPEG's copy is the one copy.
    const json& summary = lines.back()["summary"];
    EXPECT_EQ(summary["copies"], 1);
    EXPECT_EQ(summary["results"], 2);
    EXPECT_EQ(summary["skipped"], 1);
    EXPECT_EQ(summary["exit_status"], 0);
    EXPECT_TRUE(summary["stopped_by"].is_null());
    // The escaped field gives back the name's bytes exactly.
    EXPECT_TRUE(fs::exists(out / "caf\xe9.jpg.png"));
    // JSON text has to be UTF-8, so the plain field carries U+FFFD (bytes EF BF BD) in place of
    // E9. The raw output is searched because parsing would hide whether the character was written
    // directly or as an escape.
    EXPECT_NE(run.out.find("\"source\":\"caf\xef\xbf\xbd.jpg\""), std::string::npos) << run.out;
}

// Each line is written as its entry ends, and a SIGTERM leaves only whole lines and the summary.
// A report written into the base is the run's own file, not an entry: named like a picture, it
// would otherwise end the batch as a PNG that cannot be read.
TEST(report, aReportInsideTheBaseIsNoEntry) {
    const tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), dir / "logo.png");
    save(solid(16, 16, {1, 2, 3}), base / "a.png");
    for (const char* name : {"report.jsonl", "report.png"}) {
        SCOPED_TRACE(name);
        const commandResult run = runCommand({cli, "--report", base / name, base, dir / "logo.png", out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        const std::vector<json> lines = reportLines(readBytes(base / name));
        // One line for a.png and one for the summary. Were the report taken as an entry, it would
        // add a line of its own.
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_EQ(lines.front()["source"], "a.png");
        EXPECT_EQ(lines.back()["summary"]["skipped"], 0);
        // The next round reports under another name, so a report left here would be an ordinary
        // file of the base to that run.
        fs::remove(base / name);
    }
}

// Forty large pictures on one thread leave time to stop the batch between its first line and its
// last. They are all PNGs, so there are no copies and each line before the summary stands for one
// result.
TEST(report, linesComeAsEntriesEndAndStayWholeAfterSigterm) {
    const tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    save(solid(200, 100, {255, 255, 255, 128}), dir / "logo.png");
    for (int i = 0; i < 40; ++i) save(quadrants(1600, 1200), base / ("p" + std::to_string(100 + i) + ".png"));
    runningCommand batch(
        {cli, "--threads", "1", "--format", "jpeg", "--report", "-", base, dir / "logo.png", out});
    // Waits for one whole line, so at least one picture is done before the signal goes out.
    ASSERT_TRUE(batch.waitUntil([](const commandResult& sofar) { return sofar.out.find('\n') != std::string::npos; },
                                std::chrono::seconds(60)));
    batch.send(SIGTERM);
    const limitedCommandResult run = batch.finish(std::chrono::seconds(60));
    // 128 plus 15, the number of SIGTERM: the status a shell shows for a process ended by that
    // signal.
    EXPECT_EQ(run.exitCode, 143) << run.err;
    // Checked apart from the parsing, since reportLines also accepts a last line that lacks its
    // newline.
    ASSERT_TRUE(run.out.ends_with("\n"));
    const std::vector<json> lines = reportLines(run.out);  // throws on a cut line
    ASSERT_GE(lines.size(), 2U);
    // A batch that ran to its end would have written 40 entries and the summary, 41 lines.
    EXPECT_LT(lines.size(), 41U) << "the stop came before the end";
    const json& summary = lines.back()["summary"];
    EXPECT_EQ(summary["stopped_by"], "SIGTERM");
    EXPECT_EQ(summary["exit_status"], 143);
    EXPECT_EQ(summary["results"].get<std::size_t>(), lines.size() - 1);
    for (auto line = lines.begin(); line != lines.end() - 1; ++line) {
        EXPECT_EQ((*line)["outcome"], "done");
        // The reported size must be the size on disk, so a file named as done is complete.
        EXPECT_EQ(fs::file_size(out / (*line)["target"].get<std::string>()), (*line)["bytes"].get<std::uintmax_t>());
    }
    // The picture in work when the signal came must leave no file behind: the folder holds just
    // what the report names.
    EXPECT_EQ(treeOf(out).size(), lines.size() - 1);
}


// What each entry of a report came to, by source and kind ("a.jpg copy" -> "up-to-date").
std::map<std::string, std::string> outcomesIn(const std::string& report) {
    // The kind is part of the key because one source can have more than one line. The summary has
    // no source and is passed over. If a key came twice, the later line would win.
    std::map<std::string, std::string> outcomes;
    for (const json& line : reportLines(report))
        if (line.contains("source"))
            outcomes[line["source"].get<std::string>() + " " + line["kind"].get<std::string>()] = line["outcome"];
    return outcomes;
}

// Each row runs twice with --skip-done and makes its change in between. The second report must
// show exactly the named entries as made again, and the files must then equal those of a plain run
// over the changed folder.
TEST(skipDone, onlyWhatIsReallyDoneIsSkipped) {
    struct row {
        const char* name;
        std::function<void(const fs::path& base, const fs::path& out, const fs::path& mark)> change;
        std::vector<std::string> options;  // of the second run
        std::set<std::string> madeAgain;   // "source kind"; every other picture is up to date
    };
    // The four entries of a full run: the JPEG counts twice, once for its copy and once for the
    // result made from it. A change to a.jpg therefore calls for both to be made again.
    const std::vector<std::string> every = {"a.jpg copy", "a.jpg.png result", "b.png result", "sub/c.png result"};
    const row rows[] = {
        {"nothing changed", [](auto&, auto&, auto&) {}, {}, {}},
        {"a source changed", [](const fs::path& base, auto&, auto&) { save(solid(16, 16, {9, 8, 7}), base / "b.png"); },
         {}, {"b.png result"}},
        {"a copied source changed",
         [](const fs::path& base, auto&, auto&) { save(quadrants(18, 16), base / "a.jpg"); }, {},
         {"a.jpg copy", "a.jpg.png result"}},
        {"the watermark changed",
         [](auto&, auto&, const fs::path& mark) { save(solid(20, 10, {0, 0, 0, 128}), mark); }, {},
         {"a.jpg copy", "a.jpg.png result", "b.png result", "sub/c.png result"}},
        {"a setting changed", [](auto&, auto&, auto&) {}, {"--opacity", "50"},
         {"a.jpg copy", "a.jpg.png result", "b.png result", "sub/c.png result"}},
        {"a result was changed since",
         [](auto&, const fs::path& out, auto&) { writeBytes(out / "sub" / "c.png", "changed by hand"); }, {},
         {"sub/c.png result"}},
        {"a result was removed", [](auto&, const fs::path& out, auto&) { fs::remove(out / "b.png"); }, {},
         {"b.png result"}},
        {"the threads do not count", [](auto&, auto&, auto&) {}, {"--threads", "1"}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tempDir dir;
        const fs::path base = dir.folder("base"), out = dir.folder("out"), mark = dir / "logo.png";
        save(solid(20, 10, {255, 255, 255, 128}), mark);
        save(quadrants(16, 16), base / "a.jpg");
        save(solid(16, 16, {1, 2, 3}), base / "b.png");
        save(solid(16, 16, {4, 5, 6}), dir.folder("base/sub") / "c.png");
        const std::vector<std::string> first{cli, "--skip-done", "--recursive", "--report", dir / "report"};
        ASSERT_EQ(runCommand({first[0], first[1], first[2], first[3], first[4], base, mark, out}).exitCode, 0);
        row.change(base, out, mark);
        // The same command, with the row's options added in front of the paths. It writes to the
        // same report, so what is read below tells of the second run alone.
        std::vector<std::string> again = first;
        again.insert(again.end(), row.options.begin(), row.options.end());
        again.insert(again.end(), {base, mark, out});
        const commandResult run = runCommand(again);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::map<std::string, std::string> outcomes = outcomesIn(readBytes(dir / "report"));
        for (const std::string& entry : every) {
            SCOPED_TRACE(entry);
            // at() throws for an entry the report does not mention, so one that was silently left
            // out fails the test too.
            EXPECT_EQ(outcomes.at(entry), row.madeAgain.contains(entry) ? "done" : "up-to-date");
        }
        // What was skipped or made again is what one plain run makes.
        const tempDir plainDir;
        // Taken after the second run, so it holds the row's change. It also holds the copy
        // a.jpg.png, which goes in the next step so that the plain run has to make it itself.
        // fs::remove just returns false for a name that is not there.
        fs::copy(base, plainDir / "base", fs::copy_options::recursive);
        for (const auto& name : {"a.jpg.png", ".pelmora-done"}) fs::remove(plainDir / "base" / name);
        const fs::path plainOut = plainDir.folder("out");
        std::vector<std::string> plain{cli, "--recursive"};
        plain.insert(plain.end(), row.options.begin(), row.options.end());
        plain.insert(plain.end(), {plainDir / "base", mark, plainOut});
        ASSERT_EQ(runCommand(plain).exitCode, 0);
        std::map<std::string, std::string> made = treeOf(out);
        // The manifest is a file of --skip-done and has no counterpart in the plain run. Nothing
        // is taken out of the base for its comparison, so a manifest left there would show.
        made.erase(".pelmora-done");
        EXPECT_EQ(made, treeOf(plainOut));
        EXPECT_EQ(treeOf(base), treeOf(plainDir / "base"));
    }
}

// Each shard keeps its own manifest, and a later run of any shard count reads them all.
TEST(skipDone, shardsKeepTheirOwnManifestsAndAnyLaterRunReadsThemAll) {
    const tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out"), mark = dir / "logo.png";
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    for (int i = 0; i < 8; ++i) save(quadrants(10 + i, 10), base / ("p" + std::to_string(i) + ".jpg"));
    // The shards run one after another into the same output folder. Manifests under one shared
    // name would overwrite each other; with the shard and the count in the name, all three remain.
    for (const char* shard : {"0/3", "1/3", "2/3"})
        ASSERT_EQ(runCommand({cli, "--skip-done", "--shard", shard, base, mark, out}).exitCode, 0);
    EXPECT_EQ(namesIn(out), (std::set<std::string>{".pelmora-done-0-of-3", ".pelmora-done-1-of-3",
                                                   ".pelmora-done-2-of-3", "p0.jpg.png", "p1.jpg.png", "p2.jpg.png",
                                                   "p3.jpg.png", "p4.jpg.png", "p5.jpg.png", "p6.jpg.png",
                                                   "p7.jpg.png"}));
    // Only the manifests' own names are passed over: a picture whose name merely begins alike is not.
    save(quadrants(9, 9), base / ".pelmora-done-notes.jpg");
    const commandResult run = runCommand({cli, "--skip-done", "--report", "-", base, mark, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json summary = reportLines(run.out).back()["summary"];
    // Eight copies and eight results from the three shards, recognised by a run that has no shard
    // at all. The one new JPEG gives the copy and the result counted below.
    EXPECT_EQ(summary["up_to_date"], 16) << run.out;
    EXPECT_EQ(summary["copies"], 1);
    EXPECT_EQ(summary["results"], 1);
}


// How many lines of a report tell of `source` as `kind`.
std::size_t linesOf(const std::string& report, const std::string& source, const std::string& kind) {
    // Used on output that is still growing, where the last line may be cut short. With exceptions
    // turned off, parse gives back a discarded value for such a line; that is no object, so the
    // line is not counted until it is whole.
    std::size_t count = 0;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        const json entry = json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("source", "") == source && entry.value("kind", "") == kind) ++count;
    }
    return count;
}

// A picture copied in slowly (in several writes, and in two goes) is handled once, after its last
// write; one moved in is handled; a JPEG's copy is not taken again; SIGTERM ends the watch.
TEST(watch, picksUpWhatArrivesCompleteOnceAndEndsOnSigterm) {
    const tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out"), mark = dir / "logo.png";
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    // Already in the folder when the watch starts. Waiting for its result below makes sure that
    // the other files arrive while the watch is running.
    save(solid(16, 16, {1, 2, 3}), base / "first.png");
    save(quadrants(64, 48), dir / "slow.png");
    save(quadrants(40, 30), dir / "moved.png");
    save(quadrants(30, 20), dir / "late.jpg");
    runningCommand watching({cli, "--watch", "--report", "-", base, mark, out});
    // Makes a condition for waitUntil. It asks for source and kind together, because a JPEG's copy
    // is reported well before the result made from it. The strings are captured by copy, so the
    // condition does not depend on its arguments.
    const auto reported = [](const std::string& source, const std::string& kind) {
        return [=](const commandResult& sofar) { return linesOf(sofar.out, source, kind) > 0; };
    };
    ASSERT_TRUE(watching.waitUntil(reported("first.png", "result"), std::chrono::seconds(30)));

    const std::string slow = readBytes(dir / "slow.png");
    {
        std::ofstream file(base / "slow.png", std::ios::binary);
        // The step is a quarter of the file plus one byte, so it is never 0 and four writes are
        // enough: 1000 bytes go as 251, 251, 251 and 247. Each is flushed and followed by a pause,
        // so that the watch can meet the file half written.
        for (std::size_t at = 0; at < slow.size(); at += slow.size() / 4 + 1) {
            file.write(slow.data() + at, std::streamsize(std::min(slow.size() - at, slow.size() / 4 + 1)));
            file.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
    // Opened for writing again soon after (within the quiet time, past a poll of the watch): still
    // one picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Opens the file for appending and closes it without adding a byte. The picture stays the
    // same, yet a writer has closed it a second time.
    std::ofstream(base / "slow.png", std::ios::binary | std::ios::app).flush();
    // Both paths lie in one temporary folder, so the rename puts the whole file in place in one
    // step, without a write inside the base.
    fs::rename(dir / "moved.png", base / "moved.png");
    fs::copy_file(dir / "late.jpg", base / "late.jpg");
    ASSERT_TRUE(watching.waitUntil(reported("slow.png", "result"), std::chrono::seconds(30)));
    ASSERT_TRUE(watching.waitUntil(reported("moved.png", "result"), std::chrono::seconds(30)));
    ASSERT_TRUE(watching.waitUntil(reported("late.jpg.png", "result"), std::chrono::seconds(30)));
    // Nothing more comes of them.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Sent only after the pause, so that a second handling of a file had time to reach the report,
    // where the counts of exactly 1 below would catch it.
    watching.send(SIGTERM);
    const limitedCommandResult run = watching.finish(std::chrono::seconds(30));
    EXPECT_EQ(run.exitCode, 143) << run.err;
    for (const auto& [source, kind] : std::vector<std::pair<std::string, std::string>>{
             {"first.png", "result"}, {"slow.png", "result"}, {"moved.png", "result"}, {"late.jpg", "copy"},
             {"late.jpg.png", "result"}}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(linesOf(run.out, source, kind), 1U) << run.out;
    }
    const std::vector<json> lines = reportLines(run.out);
    EXPECT_EQ(lines.back()["summary"]["stopped_by"], "SIGTERM");
    // Taking slow.png up between two of its writes would mean reading a cut PNG, which would show
    // here as a failure.
    EXPECT_EQ(lines.back()["summary"]["failed"], 0);
    // The batches' own unnamed files, named by the kernel as they close, are no arrivals.
    EXPECT_EQ(lines.back()["summary"]["skipped"], 0) << run.out;
    // The results are those of the whole pictures.
    const tempDir plainDir;
    const fs::path plainBase = plainDir.folder("base"), plainOut = plainDir.folder("out");
    // Only the four files that came from outside are copied. late.jpg.png is left out, as the
    // plain run makes that copy itself.
    for (const char* name : {"first.png", "slow.png", "moved.png", "late.jpg"})
        fs::copy_file(base / name, plainBase / name);
    ASSERT_EQ(runCommand({cli, plainBase, mark, plainOut}).exitCode, 0);
    EXPECT_EQ(treeOf(out), treeOf(plainOut));
}

// Each batch of a watch counts its own pictures; the summary counts them all.
TEST(watch, eachArrivalIsCountedInItsOwnBatch) {
    // Here the messages on standard error are read instead of a report. A count kept across
    // batches would not show the second picture as 1 of 1.
    const tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out"), mark = dir / "logo.png";
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    save(solid(16, 16, {1, 2, 3}), base / "first.png");
    runningCommand watching({cli, "--watch", base, mark, out});
    const auto shown = [](const std::string& line) {
        return [=](const commandResult& sofar) { return sofar.err.find(line) != std::string::npos; };
    };
    ASSERT_TRUE(watching.waitUntil(shown("watermarking first.png (1 of 1)\n"), std::chrono::seconds(30)));
    save(solid(16, 16, {4, 5, 6}), dir / "second.png");
    // Saved beside the base and then moved in, so it arrives complete and makes a batch of its own
    // after the first has been shown.
    fs::rename(dir / "second.png", base / "second.png");
    ASSERT_TRUE(watching.waitUntil(shown("watermarking second.png (1 of 1)\n"), std::chrono::seconds(30)));
    watching.send(SIGTERM);
    const limitedCommandResult run = watching.finish(std::chrono::seconds(30));
    EXPECT_EQ(run.exitCode, 143) << run.err;
    EXPECT_NE(run.err.find("2 pictures watermarked"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace pelmora
