// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// pelmora-cli as a user runs it: exit codes, stdout holding only skip lines, messages on stderr.
#include "support/fixtureBytes.hpp"
#include "support/testSupport.hpp"

#include "pelmoraError.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

// Runs the built program as a child process on small picture folders and judges it from outside,
// by exit code, stdout, stderr and the files left behind. The commandLine fixture supplies one
// folder that yields a copy, two watermarked pictures and a skip; the stoppedBatch fixture
// supplies a batch long enough to be interrupted. Rows of a table often share these folders, so
// what one run leaves is there for the next unless the loop clears it, and the order of some rows
// matters. The signal tests first wait until a picture is finished, then send signals and compare
// the summary with the output folder.
const std::string cli = PELMORA_CLI_PATH;
// Compared with the whole of stdout, line end included, so one extra or missing byte there fails a
// test.
const std::string skip = "This is not an image, but a folder, ignore this.\n";

class commandLine : public ::testing::Test {
protected:
    // One entry for each outcome: a.jpg is first copied to a.jpg.png beside it and that is
    // watermarked, b.png is watermarked directly, notes.txt is skipped. A plain run therefore
    // reports 2 pictures, 1 copy and 1 skipped entry.
    void SetUp() override {
        save(solid(20, 10, {255, 255, 255, 128}), mark);
        save(quadrants(16, 16), base / "a.jpg");
        save(solid(16, 16, {1, 2, 3}), base / "b.png");
        writeBytes(base / "notes.txt", "x");
    }
    // Declared first because members are initialised in this order and the three paths below are
    // made from it.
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

// Each picture announced takes its own number, one refused for its result's name too; entries
// that are not pictures take none.
TEST_F(commandLine, progressNumbersEachPictureOnce) {
    // Each X.png would be written to X.jpg as well: one of each pair is refused, wherever the
    // listing puts it.
    save(quadrants(16, 16), base / "b.jpg");
    // With b.jpg beside the fixture's b.png there are four clashing pairs, b to e, and a.jpg
    // stands alone: nine pictures in all.
    for (const char* stem : {"c", "d", "e"}) {
        save(quadrants(16, 16), base / (std::string(stem) + ".jpg"));
        save(solid(16, 16, {1, 2, 3}), base / (std::string(stem) + ".png"));
    }
    const commandResult run = runCommand({cli, "--format", "jpeg", base, mark, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> numbers, names;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("watermarking ")) continue;
        // The last " (" is taken, so a name that holds one itself stays whole. The 13 used below
        // is the length of "watermarking " with its space.
        const std::size_t open = line.rfind(" (");
        names.push_back(line.substr(13, open - 13));
        numbers.push_back(line.substr(open));
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= 9; ++i) expected.push_back(" (" + std::to_string(i) + " of 9)");
    // The numbers are compared in the order they were printed, the names only after sorting:
    // counting must run 1 to 9 without a gap or repeat, while the folder may be listed in whatever
    // order.
    EXPECT_EQ(numbers, expected) << run.err;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg", "b.png", "c.jpg", "c.png", "d.jpg", "d.png", "e.jpg",
                                               "e.png"}))
        << run.err;
    // Of the nine, one in each of the four pairs is refused, which leaves 5 watermarked; the 4
    // refused and notes.txt make 5 skipped.
    EXPECT_NE(run.err.find("5 pictures watermarked, 0 copies made, 5 entries skipped"), std::string::npos) << run.err;
}

TEST_F(commandLine, exitCodes) {
    struct row {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        const char* inOutput;  // looked for in stdout + stderr
    };
    // Code 1 is for a run that was understood but failed, 2 for a command line that was not. An
    // empty argument still fills its place, so "" for BASE ends in 1 with its own message, whereas
    // leaving an argument out ends in 2.
    const row rows[] = {
        {"batch fails", {base, dir / "missing.png", out}, 1, "missing.png"},
        {"empty watermark", {base, "", out}, 1, "pelmora-cli: no watermark given"},
        {"empty base", {"", mark, out}, 1, "no base directory given"},
        {"empty output", {base, mark, ""}, 1, "pelmora-cli: no output directory given"},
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
        // The copy and the results of the row before are cleared, so the counts below belong to
        // this run alone. On the first row there is no copy yet, and removing a file that is not
        // there is no error.
        fs::remove(base / "a.jpg.png");
        if (row.damagedPicture) writeBytes(base / "c.png", "\x89PNG\r\n\x1a\n garbage");
        for (const auto& name : namesIn(out)) fs::remove(out / name);
        const commandResult run = runCommand({cli, base, mark, row.output});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.out, skip);
        // How many pictures were finished before the damaged one depends on the listing order, so
        // the expected count is read from the output folder. A folder that was never there counts
        // as 0, and only 1 takes the singular "picture".
        const std::size_t written = fs::exists(row.output) ? namesIn(row.output).size() : 0;
        const std::string summary = std::to_string(written) + (written == 1 ? " picture" : " pictures") +
                                    " watermarked, 1 copy made, 1 entry skipped before the failure\n";
        ASSERT_TRUE(run.err.ends_with(summary)) << run.err;
        // The added line end lets the search below find an error that stands on the very first
        // line of stderr, where nothing comes before it.
        const std::string beforeSummary = "\n" + run.err.substr(0, run.err.size() - summary.size());
        // Searching backwards picks the last error line, and the cause is then looked for from
        // there on, so an earlier mention of the same name does not count.
        const std::size_t lastLine = beforeSummary.rfind("\npelmora-cli: ");
        ASSERT_NE(lastLine, std::string::npos) << run.err;
        EXPECT_NE(beforeSummary.find(row.error, lastLine), std::string::npos) << run.err;
    }
}

// Messages that come from libvips end in one clear line, without an escaped line end.
TEST_F(commandLine, aTextTooLongToDrawSaysSoInOneLine) {
    const commandResult run = runCommand({cli, "--text", std::string(5000, 'W'), base, out});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("pelmora-cli: cannot draw the watermark text: it is too long for one line, shorten it\n"),
              std::string::npos)
        << run.err;
    // A line end inside a message would be shown as \x0a, as the printableText rows further down
    // expect for names.
    EXPECT_EQ(run.err.find("\\x0a"), std::string::npos) << run.err;
    EXPECT_TRUE(namesIn(out).empty());
}

TEST_F(commandLine, pathsWithSpacesAndNonUtf8BytesPassThrough) {
    // The byte 0xff cannot occur in valid UTF-8, so a step that decoded or re-encoded the path
    // would no longer find this folder.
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
    // The value -45 stands as an argument of its own, so the parser has to take it as the angle
    // for --rotate and not as an unknown option.
    const row rows[] = {
        {"corner logo", {"--size", "25", "--position", "bottom-right", "--margin", "2.5", "--opacity", "70"}, false},
        {"auto corner", {"--size", "40", "--position", "auto"}, false},
        {"tiled logo", {"--size", "10", "--tile"}, false},
        {"text", {"--text", "© Pelmora", "--color", "#ff8800", "--font", "DejaVu Serif"}, true},
        {"tiled text", {"--tile", "--text", "Pelmora", "--opacity", "40"}, true},
        {"alike on every side", {"--size", "20", "--size-by", "shorter", "--margin", "40px,2"}, false},
        {"turned and multiplied", {"--size", "30", "--rotate", "-45", "--blend", "multiply"}, false},
        {"a turned pattern", {"--text", "P", "--tile", "--rotate", "30", "--tile-gap", "50", "--tile-stagger"}, true},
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
        // Emptied after each row, otherwise the names left by one row would satisfy the next. The
        // a.jpg.png copied into base by the first run stays there, and the later rows must still
        // end with the same two names.
        fs::remove_all(out);
        fs::create_directory(out);
    }
}

// The options reach the pixels: margins per axis in pixels, and tiled text at 40 % unless told.
TEST_F(commandLine, lookOptionsReachTheWrittenPictures) {
    // A separate pair of folders, since the fixture's small pictures would not give the round
    // numbers worked out below.
    tempDir here;
    const fs::path pictures = here.folder("in"), marked = here.folder("out");
    save(solid(200, 100, {0, 0, 0}), pictures / "p.png");
    save(solid(40, 20, {255, 0, 0, 255}), here / "red.png");
    // Runs the program with the given options and loads what it wrote. The runs share one output
    // path, so the pixels of a result are checked before the next run. A lambda that returns a
    // value cannot use ASSERT, hence the EXPECT.
    const auto reddest = [&](const std::vector<std::string>& options, bool text) {
        std::vector<std::string> command{cli};
        command.insert(command.end(), options.begin(), options.end());
        if (text)
            command.insert(command.end(), {pictures, marked});
        else
            command.insert(command.end(), {pictures, here / "red.png", marked});
        const commandResult run = runCommand(command);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return load(marked / "p.png");
    };
    // 10 % of the width: 20 x 10, its bottom-right corner 10 from the right and 4 from the bottom.
    const vips::VImage placed =
        reddest({"--size", "10", "--size-by", "width", "--position", "bottom-right", "--margin", "10px,4px"}, false);
    // The picture is 200 by 100, so the logo ends before column 200 - 10 = 190 and before row 100
    // - 4 = 96. It covers columns 170 to 189 and rows 86 to 95; two opposite corners must be fully
    // red, and the points one step outside on the left, bottom and right must still be black.
    EXPECT_EQ(pixelAt(placed, 170, 86)[0], 255);
    EXPECT_EQ(pixelAt(placed, 189, 95)[0], 255);
    EXPECT_EQ(pixelAt(placed, 169, 90)[0], 0);
    EXPECT_EQ(pixelAt(placed, 180, 96)[0], 0);
    EXPECT_EQ(pixelAt(placed, 190, 90)[0], 0);
    // On black, the light glyphs at 40 % give 0.4 times the light of the same glyphs at full strength.
    const double faint = reddest({"--text", "Pelmora", "--tile"}, true).avg();
    const double full = reddest({"--text", "Pelmora", "--tile", "--opacity", "100"}, true).avg();
    // The tolerance leaves room for rounding to whole pixel values: 0.38 to 0.42 passes.
    EXPECT_NEAR(faint / full, 0.4, 0.02);
}

// Hex digits in either case, with or without "#", name the same colour: every letter a digit here.
TEST_F(commandLine, textColourTakesHexInEitherCaseWithOrWithoutAHash) {
    const tempDir place;
    const fs::path grey = place.folder("grey");
    save(solid(60, 60, {128, 128, 128}), grey / "p.png");
    // Holds the file bytes from the first spelling as the reference; that spelling is compared
    // with itself and passes.
    std::optional<std::string> first;
    for (const char* spelling : {"abcdef", "ABCDEF", "#abcdef", "#ABCDEF", "#aBcDeF"}) {
        SCOPED_TRACE(spelling);
        const fs::path marked = place.folder(std::string("marked ") + spelling);
        // A full block fills its box: its middle shows the glyphs' own colour.
        const commandResult run =
            runCommand({cli, "--text", "\u2588", "--size", "100", "--color", spelling, grey, marked});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Point 30, 30 is the middle of the 60 by 60 picture. The exact value is asked for, so a
        // swapped channel or any trace of the grey ground fails.
        EXPECT_EQ(pixelAt(load(marked / "p.png"), 30, 30), (std::vector<double>{0xab, 0xcd, 0xef}));
        const std::string written = readBytes(marked / "p.png");
        if (!first) first = written;
        EXPECT_TRUE(written == *first) << "another colour than the first spelling's";
    }
}

// Each bad value must be refused while the command line is still being read: exit code 2, nothing
// on stdout, and neither folder touched.
TEST_F(commandLine, everyBadPlacementValueIsAUsageErrorAndNothingIsWritten) {
    struct row {
        std::vector<std::string> options;
        const char* inMessage;  // the option and what it accepts
    };
    const std::vector<std::string> picture{base, mark, out};
    // The limits are tried just outside, as 101 for --size or 51 for --margin. The value nan is
    // here because it compares false with both bounds, so a check that only rejects what is below
    // or above them would let it through.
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
        {{"--margin", "3,51"}, "--margin: expects a percentage from 0 to 50"},
        {{"--margin", "40pt"}, "--margin: expects a percentage from 0 to 50 of the picture's shorter side, or pixels"},
        {{"--margin", "-1px"}, "--margin: expects"},
        {{"--margin", "1,2,3"}, "--margin: expects"},
        {{"--size", "10", "--size-by", "diagonal"}, "--size-by: expects one of fit, shorter, longer, width, height"},
        {{"--blend", "darken"}, "--blend: expects one of normal, multiply, screen, overlay"},
        {{"--size", "10", "--rotate", "181"}, "--rotate: expects degrees from -180 to 180"},
        {{"--size", "10", "--rotate", "nan"}, "--rotate: expects degrees"},
        {{"--rotate", "10"}, "--rotate: needs --size"},
        {{"--size-by", "shorter"}, "--size-by: needs --size"},
        {{"--size", "10", "--tile-gap", "10"}, "--tile-gap: is only for tiles (--tile)"},
        {{"--size", "10", "--tile-stagger"}, "--tile-stagger: is only for tiles (--tile)"},
        {{"--size", "10", "--tile", "--tile-gap", "1001"}, "--tile-gap: expects a percentage from 0 to 1000"},
        {{"--color", "ff0000"}, "--color: is only for a text watermark"},
        {{"--font", "Sans"}, "--font: is only for a text watermark"},
        {{"--size"}, "--size"},
    };
    // These go with BASE and OUTPUT only. They are kept apart from the rows above because a
    // WATERMARK path beside --text is an error by itself and would hide the one under test.
    const row textRows[] = {
        {{"--text", ""}, "--text: expects a text with at least one visible character"},
        {{"--text", "   "}, "--text: expects a text with at least one visible character"},
        {{"--text", "\xff"}, "--text: the watermark text is not valid UTF-8"},
        {{"--text", "x", "--color", "red"}, "--color: expects a colour as RRGGBB in hexadecimal"},
        {{"--text", "x", "--color", "12345"}, "--color: expects a colour as RRGGBB"},
        {{"--text", "x", "--font", ""}, "--font: expects a font name"},
        {{"--text", "x", "--font", "No Such Family Bold"}, "--font: no font named \"No Such Family Bold\" is installed"},
        {{"--text", "x", "--size", "0"}, "--size: expects"},
    };
    const auto before = snapshot(base);
    // Takes the paths as a parameter because the two tables and the two single cases below differ
    // in how many they need.
    const auto tryRow = [&](const row& row, std::vector<std::string> paths) {
        SCOPED_TRACE(row.inMessage);
        std::vector<std::string> command{cli};
        command.insert(command.end(), row.options.begin(), row.options.end());
        command.insert(command.end(), paths.begin(), paths.end());
        const commandResult run = runCommand(command);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(row.inMessage), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // The copies of pictures such as a.jpg are made inside base, so an unchanged snapshot
        // shows that the run ended before that step.
        EXPECT_EQ(snapshot(base), before);
        EXPECT_TRUE(namesIn(out).empty());
    };
    for (const auto& row : rows) tryRow(row, picture);
    for (const auto& row : textRows) tryRow(row, {base, out});
    // The last two cases have good option values but the wrong number of paths: three with --text,
    // where the text replaces WATERMARK, and then one, which leaves OUTPUT without a value.
    tryRow({{"--text", "x"}, "--text: takes the place of WATERMARK"}, picture);
    tryRow({{"--text", "x"}, "OUTPUT is required"}, {base});
}

// --- Standard output that cannot be written --------------------------------------------------------

TEST_F(commandLine, lostSkipLinesFailTheRun) {
    struct row {
        const char* label;
        bool withSkipLine;
        std::function<bool()> stdoutIs;  // in the child, before exec
        int exitCode;
        const char* inStderr;
    };
    // Opening /dev/full works but every write to it fails as on a full disk, so the error appears
    // only when the skip lines are written out.
    const auto fullDevice = [] {
        const int fd = ::open("/dev/full", O_WRONLY);
        return fd >= 0 && ::dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
    };
    const auto closed = [] { return ::close(STDOUT_FILENO) == 0; };
    // The rows run on the same folders. The second and third find the a.jpg.png of the first
    // already in base, and the last row still expects it to be counted as 1 copy made.
    const row rows[] = {
        {"full device", true, fullDevice, 1, "pelmora-cli: cannot write the skip lines to standard output: no space left on the disk"},
        // Closed, its number must not go to a picture the batch opens, which would get the skip lines.
        {"closed", true, closed, 1, "pelmora-cli: cannot write the skip lines to standard output: it is closed or not open for writing"},
        {"full device, nothing to say (last: removes the entry skipped)", false, fullDevice, 0,
         "2 pictures watermarked, 1 copy made, 0 entries skipped"},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.label);
        // Without notes.txt there is no skip line, so nothing has to go to the full device and the
        // run succeeds.
        if (!row.withSkipLine) fs::remove(base / "notes.txt");
        const limitedCommandResult run = runCommandWithin({cli, base, mark, out}, std::chrono::seconds(60), row.stdoutIs);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_NE(run.err.find(row.inStderr), std::string::npos) << run.err;
        // The pictures are still written, and whole.
        EXPECT_EQ(namesIn(out), (std::set<std::string>{"a.jpg.png", "b.png"}));
        // Taking the average makes libvips decode every pixel, so a file cut short throws here
        // where reading its header alone would not.
        EXPECT_NO_THROW(load(out / "b.png").avg());
        EXPECT_NO_THROW(load(base / "a.jpg.png").avg());
    }
}

// --- Signals stop the batch ------------------------------------------------------------------------

// In the child: the ending signals as a shell gives them to a command, whatever the test runner
// ignores or blocks.
bool endingSignalsAtDefault() {
    sigset_t set;
    sigemptyset(&set);
    // An ignored signal stays ignored across exec, and the mask of blocked signals is inherited as
    // well. Both are undone, or a signal sent by a test might never reach the program.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&set, signal);
        if (std::signal(signal, SIG_DFL) == SIG_ERR) return false;
    }
    return ::sigprocmask(SIG_UNBLOCK, &set, nullptr) == 0;
}

// The names of the "watermarking NAME (k of N)" lines, in the order they came.
std::vector<std::string> announcedNames(const std::string& err) {
    std::vector<std::string> names;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        // The text may be read while the program is still writing it. A last line cut off before
        // its " (" is left out until the rest has come, so half a name is not returned.
        const std::size_t open = line.rfind(" (");
        if (line.starts_with("watermarking ") && open != std::string::npos) names.push_back(line.substr(13, open - 13));
    }
    return names;
}

// The count of the summary line "stopped by NAME: N pictures watermarked, ...", or -1 without one.
long stoppedCount(const std::string& err, const std::string& signalName) {
    // The leading line end ties the match to the start of a line, so the same words within another
    // message are not taken for the summary.
    const std::string lead = "\nstopped by " + signalName + ": ";
    const std::size_t at = err.rfind(lead);
    if (at == std::string::npos) return -1;
    // Reading stops at the first character that is no digit: "3 pictures watermarked" gives 3.
    return std::stol(err.substr(at + lead.size()));
}

// A batch long enough to be caught running: many copies of one large noise picture.
class stoppedBatch : public ::testing::Test {
protected:
    // Large enough that a stop after the first picture or two leaves many undone; the tests rely
    // on the batch not having finished by then.
    static constexpr std::size_t pictures = 40;
    void SetUp() override {
        save(solid(20, 10, {255, 255, 255, 128}), mark);
        const fs::path first = base / "p00.png";
        // Noise hardly compresses, so each picture stays large and takes time to read and write.
        // It is made once and then copied as a file.
        save(incompressibleNoise(1500, 1000), first);
        for (std::size_t i = 1; i < pictures; ++i)
            fs::copy_file(first, base / ((i < 10 ? "p0" : "p") + std::to_string(i) + ".png"));
    }
    // Starts the batch and returns once the second picture is announced and the first is named.
    void startAndWaitForTheFirstPicture(runningCommand& run) const {
        const bool caught = run.waitUntil(
            [&](const commandResult& soFar) {
                const std::vector<std::string> names = announcedNames(soFar.err);
                // The size is checked first because front() on an empty vector is undefined. A
                // second announcement alone would not do: the first result must also have its
                // final name, so at least one picture counts as kept.
                return names.size() >= 2 && fs::exists(out / names.front());
            },
            std::chrono::seconds(60));
        // A failed ASSERT returns only from this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(caught) << "the batch ended before its second picture";
    }
    // Every file in OUT is a whole picture, none is ours half-written.
    void expectOnlyWholePictures() const {
        EXPECT_EQ(temporaryNamesIn(out), std::vector<std::string>{});
        for (const std::string& name : namesIn(out)) EXPECT_NO_THROW(load(out / name).avg()) << name;
    }
    tempDir dir;
    fs::path base = dir.folder("Pictures");
    fs::path out = dir.folder("Marked");
    fs::path mark = dir / "logo.png";
};

TEST_F(stoppedBatch, theFirstSignalKeepsTheFinishedPicturesAndExitsWith128PlusIt) {
    struct row {
        const char* name;
        int signal;
        bool namedFiles;  // as on a file system without unnamed files: the pictures in flight have names
    };
    const row rows[] = {
        {"SIGINT", SIGINT, false},
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGTERM", SIGTERM, true},  // last: it skips where seccomp is missing
    };
    for (const row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.namedFiles ? ", named temporary files" : ""));
        // A harmless command is run with the filter first: if setting it up fails, the row cannot
        // be tried here. The skip ends the whole test, which is why this row comes after the
        // others.
        if (row.namedFiles && runCommandWithin({"true"}, std::chrono::seconds(10), refuseUnnamedFiles).exitCode ==
                                  childSetupFailed)
            GTEST_SKIP() << "no seccomp filter here";
        fs::remove_all(out);
        fs::create_directory(out);
        runningCommand run({cli, base, mark, out},
                           [&] { return endingSignalsAtDefault() && (!row.namedFiles || refuseUnnamedFiles()); });
        ASSERT_NO_FATAL_FAILURE(startAndWaitForTheFirstPicture(run));
        run.send(row.signal);
        const limitedCommandResult ended = run.finish(std::chrono::seconds(60));
        ASSERT_FALSE(ended.timedOut) << ended.err;
        // The program handles the signal and exits by itself with 128 plus its number: 130 for
        // SIGINT, 143 for SIGTERM, 129 for SIGHUP.
        EXPECT_EQ(ended.exitCode, 128 + row.signal) << ended.err;
        const long kept = stoppedCount(ended.err, row.name);
        ASSERT_GE(kept, 1) << "the picture named before the signal is kept\n" << ended.err;
        EXPECT_LT(std::size_t(kept), pictures) << "it stopped early";
        // Every input is a PNG, so no copies are made and nothing is skipped; only the count of
        // pictures varies.
        EXPECT_TRUE(ended.err.ends_with(std::string(kept == 1 ? " picture" : " pictures") +
                                        " watermarked, 0 copies made, 0 entries skipped\n"))
            << ended.err;
        // The pictures kept are the first ones announced, in the batch's own order.
        const std::vector<std::string> announced = announcedNames(ended.err);
        // Must hold before the range below is built, as begin() + kept would otherwise run past
        // the end. More names may be announced than kept, since pictures still in work at the
        // signal are dropped: with p00 to p03 announced and 3 kept, OUT holds p00, p01 and p02.
        ASSERT_LE(std::size_t(kept), announced.size()) << ended.err;
        EXPECT_EQ(namesIn(out), std::set<std::string>(announced.begin(), announced.begin() + kept)) << ended.err;
        expectOnlyWholePictures();
    }
}

// A stop that takes too long can still be cut short, and the named temporary files go with the
// process. Both signals are sent while the batch is held stopped, so the second comes before it
// could have ended by itself.
TEST_F(stoppedBatch, aSecondSignalEndsTheProcessAsTheSignalWould) {
    for (const bool namedFiles : {false, true}) {  // last: it skips where seccomp is missing
        SCOPED_TRACE(namedFiles ? "named temporary files" : "unnamed temporary files");
        if (namedFiles && runCommandWithin({"true"}, std::chrono::seconds(10), refuseUnnamedFiles).exitCode ==
                              childSetupFailed)
            GTEST_SKIP() << "no seccomp filter here";
        fs::remove_all(out);
        fs::create_directory(out);
        runningCommand run({cli, base, mark, out},
                           [&] { return endingSignalsAtDefault() && (!namedFiles || refuseUnnamedFiles()); });
        ASSERT_NO_FATAL_FAILURE(startAndWaitForTheFirstPicture(run));
        ASSERT_TRUE(run.pause()) << "the batch ended before the signals";
        // Two different signals are needed: a standard signal that is already pending is not
        // queued again, so two SIGINT sent to a stopped process would arrive as one. SIGCONT goes
        // last and lets the process meet both.
        run.send(SIGINT);
        run.send(SIGTERM);
        run.send(SIGCONT);
        const limitedCommandResult ended = run.finish(std::chrono::seconds(60));
        ASSERT_FALSE(ended.timedOut) << ended.err;
        EXPECT_EQ(ended.exitCode, -1) << ended.err;
        // Both signals are pending when the process resumes, and which is handled first is left
        // open, so either may be the one that ends it. The exit code of -1 above stands for an end
        // by signal.
        EXPECT_TRUE(ended.signal == SIGINT || ended.signal == SIGTERM) << "ended by signal " << ended.signal;
        EXPECT_EQ(ended.err.find("stopped by"), std::string::npos) << "no summary: it ended at once\n" << ended.err;
        expectOnlyWholePictures();
    }
}

// --- Names that hold control characters ------------------------------------------------------------

TEST(printableText, escapesControlCharactersOnly) {
    struct row {
        std::string text, shown;
    };
    const row rows[] = {
        {"plain name.png", "plain name.png"},
        {"x\x1b[2J\x1b]0;owned\a.png", "x\\x1b[2J\\x1b]0;owned\\x07.png"},
        {"tab\tnew\nline\rdel\x7f", "tab\\x09new\\x0aline\\x0ddel\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xbc", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xbc"},  // é € and an emoji
        {"c1 \xc2\x9b" "31m nbsp \xc2\xa0", "c1 \\u009b31m nbsp \xc2\xa0"},  // U+009B is CSI
        {"stray \x9b" "31m and \xff", "stray \\x9b31m and \xff"},  // not UTF-8
        {"cut short \xe2\x82", "cut short \xe2\\x82"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
    };
    for (const row& row : rows) EXPECT_EQ(printableText(row.text), row.shown) << row.text;
}

// Raw control characters other than the line ends a message is made of; C1 too, as UTF-8 or alone.
bool holdsControlBytes(std::string_view text, std::string_view allowed = "\n") {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and then 0x9b would be negative and pass for a value below
        // 0x20.
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 || c == 0x7f) && allowed.find(char(c)) == std::string_view::npos) return true;
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // C1 characters are 0xc2 followed by 0x80 to 0x9f; the no-break space, 0xc2 0xa0, lies
        // just past them and is allowed. The byte 0x9b counts wherever it stands, within a longer
        // UTF-8 sequence too. At the end of the text next is 0, which matches nothing.
        if (c == 0x9b || (c == 0xc2 && next >= 0x80 && next < 0xa0)) return true;
    }
    return false;
}

TEST_F(commandLine, controlCharactersInNamesReachTheTerminalEscaped) {
    const std::string odd = "x\x1b[2J\x1b]0;owned\a";
    const std::string shown = "x\\x1b[2J\\x1b]0;owned\\x07";
    save(quadrants(8, 8), base / (odd + ".jpg"));
    writeBytes(base / (odd + ".txt"), "not a picture");
    // Leaves the oddly named .txt as the only entry to skip, so stdout must again be exactly one
    // skip line.
    fs::remove(base / "notes.txt");

    const commandResult run = runCommand({cli, base, mark, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, skip) << "the skip line stays exact";
    EXPECT_FALSE(holdsControlBytes(run.err)) << run.err;
    for (const std::string& line : {"copied " + shown + ".jpg to " + shown + ".jpg.png", "watermarking " + shown + ".jpg.png",
                                    "skipped: cannot read " + base.native() + "/" + shown + ".txt"})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
    // Only messages are escaped: the file on disk keeps the raw bytes of its name.
    EXPECT_TRUE(fs::exists(out / (odd + ".jpg.png")));

    // The failure that names a file, and arguments refused.
    const commandResult failed = runCommand({cli, base, dir / (odd + "-logo.png"), out});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(holdsControlBytes(failed.err)) << failed.err;
    EXPECT_NE(failed.err.find(shown + "-logo.png"), std::string::npos) << failed.err;
    // The odd name is now one argument too many, so it passes through the usage message, a
    // different path from the two runs above.
    const commandResult refused = runCommand({cli, base, mark, out, odd});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_FALSE(holdsControlBytes(refused.err)) << refused.err;
}

// On a terminal the progress bar redraws its line with its own \r and clear-to-end, and nothing else.
TEST_F(commandLine, progressBarOnATerminalShowsNamesEscaped) {
    const std::string odd = "y\x1b]0;owned\a";
    save(quadrants(8, 8), base / (odd + ".png"));
    // script(1) gives the run a terminal; its own typescript goes nowhere.
    const std::string command = "'" + cli + "' '" + base.native() + "' '" + mark.native() + "' '" + out.native() + "'";
    // The command goes through a shell, hence the single quotes around each path; the odd name is
    // only found in base and never stands in the command. With -e script returns the exit code of
    // the program. Its terminal carries stdout and stderr together, so run.out holds both.
    const commandResult run = runCommand({"script", "-qec", command, "/dev/null"});
    if (run.exitCode == 127) GTEST_SKIP() << "no script(1) here";
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("y\\x1b]0;owned\\x07.png"), std::string::npos) << run.out;
    std::string withoutBar = run.out;
    // What the bar and the terminal add is taken out first. The clear sequence is removed as a
    // whole, so an escape byte that is left over must have come from somewhere else, such as a
    // name.
    for (const std::string own : {"\x1b[K", "\r", "\n"})
        for (std::size_t at; (at = withoutBar.find(own)) != std::string::npos;) withoutBar.erase(at, own.size());
    // The empty list replaces the default, which would tolerate line ends; those have just been
    // removed, so no control byte at all may remain.
    EXPECT_FALSE(holdsControlBytes(withoutBar, "")) << withoutBar;
}

}  // namespace
}  // namespace pelmora
