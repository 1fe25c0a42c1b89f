// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Whatever lies in a user's folder, the batch ends in one of the outcomes its passes allow: a skip
// line for a non-PNG name, the batch's error naming the entry for a PNG name, or a copy (and its
// watermarked result) that decodes. Each case runs the command line in its own process with a
// time limit, so a crash or a hang fails the case instead of the test run.
#include "batch/skipLine.hpp"
#include "batch/conversionPass.hpp"
#include "batch/entryNames.hpp"
#include "reading/formats/icnsReader.hpp"
#include "imageLibrary.hpp"
#include "pelmora.hpp"
#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"
#include "support/fixtureBytes.hpp"
#include "support/passJob.hpp"
#include "support/testSupport.hpp"
#include "pixels/watermarkImage.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using vips::VImage;
using namespace std::chrono_literals;

// Generous: the sanitizer build runs several times slower, and a hang is what it must catch.
constexpr auto caseTimeLimit = 120s;

// --- The table ------------------------------------------------------------------------------------

enum class outcome {
    skipped,             // one skip line, nothing written
    batchFails,          // exit 1 with the batch's error naming the entry, nothing written
    copied,              // a copy beside it and its watermarked result, both decodable
    skippedOrCopied,     // damaged data that may still decode: either of the two, never a crash
    failsOrWatermarked,  // the same for a PNG name: the batch's error, or a decodable result
};

using maker = std::function<void(const fs::path& entry)>;

// One case of the table: what is put into the base folder, how it is made, and which outcome the
// batch must reach.
struct badInput {
    // An empty label makes labelFor derive one from the entry's name. It must not be null, as
    // labelFor reads its first character.
    const char* label;
    std::string entry;  // the entry's name in the base folder (bytes)
    maker make;
    outcome expected;
    // Searched in the standard error text, whichever outcome was reached. Left empty, the check is
    // dropped.
    std::string words = {};  // to be found in the error or skip reason
};

// Takes a function rather than the bytes, so building the table makes no pictures: the content is
// produced when its case runs.
maker bytesOf(const std::function<std::string()>& bytes) {
    return [bytes](const fs::path& entry) { writeBytes(entry, bytes()); };
}

// The target is stored as given, so a relative one is resolved from the entry's own folder. A link
// named loop.jpg with the target loop.jpg therefore points at itself.
maker symlinkTo(const fs::path& target) {
    return [target](const fs::path& entry) { fs::create_symlink(target, entry); };
}

maker folder() {
    return [](const fs::path& entry) { fs::create_directory(entry); };
}

// Opening a pipe for reading blocks until a writer comes, and here none does, so a reader that
// simply opens the entry would hang. The ASSERT leaves just this lambda, which is why the tests
// ask for fatal failures after calling a maker.
maker fifo() {
    return [](const fs::path& entry) { ASSERT_EQ(::mkfifo(entry.c_str(), 0644), 0); };
}

// Each name here must also be a key of extensionOf, because nonPng looks it up with at(), which
// throws for an unknown key.
const std::vector<std::string> damageableFormats{"jpeg", "png", "gif", "tiff", "webp", "ico", "icns"};
// Besides giving extensions, this map is the list absurdSizeRows walks through: a format added
// here gets two huge-size cases, so claimingHugeSize has to handle it too.
const std::map<std::string, std::string> extensionOf{
    {"jpeg", "jpg"}, {"png", "png"}, {"gif", "gif"}, {"tiff", "tif"}, {"webp", "webp"}, {"ico", "ico"}, {"icns", "icns"},
    {"bmp", "bmp"}, {"psd", "psd"}, {"sgi", "sgi"}, {"pcx", "pcx"}, {"tga", "tga"}, {"dds", "dds"}, {"xpm", "xpm"},
    {"xbm", "xbm"}, {"ppm", "ppm"}, {"jpeg2000", "jp2"}};

// PNG data gets the extension "pic" here, because a .png name would move the case from the skip
// outcomes to those that end the batch.
std::string nonPng(const std::string& format) { return extensionOf.at(format) == "png" ? "pic" : extensionOf.at(format); }

// Makes 8 rows per format: a truncated file and three kinds of flipped ones, each under a non-PNG
// name and under a PNG name. The format is part of both names, so "truncated.jpg" and
// "truncated-jpg.png" lead to different labels.
std::vector<badInput> damagedRows() {
    std::vector<badInput> rows;
    for (const std::string& format : damageableFormats) {
        const std::string ext = nonPng(format);
        // The format is captured by value because the rows outlive this function and make their
        // bytes much later.
        const auto whole = [format] { return wholePicture(format); };
        rows.push_back({"", "truncated." + ext, bytesOf([whole] { return firstHalf(whole()); }), outcome::skipped});
        rows.push_back({"", "truncated-" + ext + ".png", bytesOf([whole] { return firstHalf(whole()); }), outcome::batchFails});
        // A few flips in the data, many flips, and flips among the header's first bytes.
        struct flips {
            const char* kind;
            unsigned seed;
            int count;
            std::size_t from;
        };
        for (const flips& flip : {flips{"few", 1, 3, 64}, flips{"many", 2, 60, 16}, flips{"header", 3, 4, 0}}) {
            const auto flipped = [whole, flip] { return bitFlipped(whole(), flip.seed, flip.count, flip.from); };
            // Flipped bits may hit pixel values that still decode or structure that does not, so
            // the table leaves the outcome open and the test reads from the run which one it was.
            rows.push_back({"", "flipped-" + std::string(flip.kind) + "." + ext, bytesOf(flipped), outcome::skippedOrCopied});
            rows.push_back({"", "flipped-" + std::string(flip.kind) + "-" + ext + ".png", bytesOf(flipped),
                            outcome::failsOrWatermarked});
        }
    }
    return rows;
}

// Every other format cut short, and the cuts that hit one part of a format: each is refused with
// a skip line.
std::vector<badInput> cutShortRows() {
    // One shortened file: the format and ImageMagick options it is made with, and how much of its
    // end is missing.
    struct cut {
        const char* entry;
        std::string format;
        std::vector<std::string> magickOptions;
        std::size_t missing;  // bytes cut from the end; 0 for the whole second half
    };
    // Cutting 100 bytes aims at what lies at the end of a file. A 256-colour PCX palette takes the
    // last 769 bytes, for example, so the shorter file no longer has the palette's marker where a
    // reader looks for it.
    const std::vector<cut> cuts{
        {"truncated.bmp", "bmp", {}, 0},
        {"truncated.dds", "dds", {}, 0},
        {"truncated.jp2", "jp2", {}, 0},
        {"truncated.pcx", "pcx", {}, 0},
        {"truncated.ppm", "ppm", {}, 0},
        {"truncated.psd", "psd", {}, 0},
        {"truncatedRaw.psd", "psd", {"-compress", "None"}, 100},
        {"truncatedRle.psd", "psd", {"-compress", "RLE"}, 100},
        {"truncatedCmyk.psd", "psd", {"-colorspace", "CMYK", "-compress", "RLE"}, 100},
        {"truncated.sgi", "sgi", {}, 0},
        {"truncatedRle.sgi", "sgi", {"-compress", "RLE"}, 100},
        {"truncatedVerbatim.sgi", "sgi", {"-compress", "None"}, 100},
        {"withoutItsPalette.pcx", "pcx", {"-colors", "200"}, 100},
        {"lastSizeCut.ico", "ico", {"-define", "icon:auto-resize=256,32"}, 100},
        {"truncated.tga", "tga", {}, 0},
        {"truncated.xpm", "xpm", {}, 0},
        {"truncated.heic", "heic", {}, 0},
        {"truncated.avif", "avif", {}, 0},
        {"truncated.jxl", "jxl", {}, 0},
    };
    std::vector<badInput> rows;
    // Each row is captured by value, since the table of cuts is gone by the time a case makes its
    // file.
    for (const cut& c : cuts)
        rows.push_back({"", c.entry, bytesOf([c] {
                            const std::string whole = wholePicture(c.format, c.magickOptions);
                            return c.missing ? withoutLast(whole, c.missing) : firstHalf(whole);
                        }),
                        outcome::skipped});
    // A run-length coded CMYK Photoshop file whose row lengths all say zero: nothing to decode from.
    rows.push_back({"", "emptyRowsCmyk.psd", bytesOf([] {
                        return psdWithEmptyRows(wholePicture("psd", {"-colorspace", "CMYK", "-compress", "RLE", "-depth", "8"}));
                    }),
                    outcome::skipped});
    return rows;
}

// Every format yields two rows, one with a name that is skipped and one with a PNG name that ends
// the batch. Asking for "claims" in the message separates a refusal because of the size from a
// failure to decode.
std::vector<badInput> absurdSizeRows() {
    std::vector<badInput> rows;
    for (const auto& [format, ext] : extensionOf) {
        // libwebp itself refuses a canvas larger than the frame inside it, before any size is known.
        const std::string words = format == "webp" ? "not a picture or damaged" : "claims";
        // The init capture copies the name, as C++17 does not let a lambda capture a structured
        // binding directly.
        const auto bytes = [kind = format] { return claimingHugeSize(kind); };
        rows.push_back({"", "huge." + (ext == "png" ? std::string("pic") : ext), bytesOf(bytes), outcome::skipped, words});
        // Without its extension a Targa file is not known for one.
        rows.push_back({"", "huge-" + ext + ".png", bytesOf(bytes), outcome::batchFails, format == "tga" ? "not a picture" : words});
    }
    return rows;
}

std::vector<badInput> otherRows() {
    const auto jpeg = [] { return wholePicture("jpeg"); };
    // Here the name decides between a skip and a failed batch, while the content decides whether
    // the entry is a picture: a JPEG called x.txt is still copied. The links to /dev/zero stand
    // for input that never ends, which a reader must refuse rather than read through. The
    // .DS_Store bytes are given with their length because they begin with zeros, at which a plain
    // string literal would stop.
    return {
        {"emptyJpg", "empty.jpg", bytesOf([] { return std::string(); }), outcome::skipped, "empty"},
        {"emptyPng", "empty.png", bytesOf([] { return std::string(); }), outcome::batchFails, "empty"},
        {"garbageJpg", "garbage.jpg", bytesOf([] { return garbage(3000, 11); }), outcome::skipped},
        {"garbageGif", "garbage.gif", bytesOf([] { return garbage(3000, 12); }), outcome::skipped},
        {"garbageTif", "garbage.tif", bytesOf([] { return garbage(3000, 13); }), outcome::skipped},
        {"garbageWebp", "garbage.webp", bytesOf([] { return garbage(3000, 14); }), outcome::skipped},
        {"garbageIco", "garbage.ico", bytesOf([] { return garbage(3000, 15); }), outcome::skipped},
        {"garbageIcns", "garbage.icns", bytesOf([] { return garbage(3000, 16); }), outcome::skipped},
        {"garbageBmp", "garbage.bmp", bytesOf([] { return garbage(3000, 17); }), outcome::skipped},
        // Targa carries no signature: only a plausible header makes garbage one, and then it decodes.
        {"garbageTga", "garbage.tga", bytesOf([] { return garbage(3000, 18); }), outcome::skippedOrCopied},
        {"garbagePng", "garbage.png", bytesOf([] { return garbage(3000, 19); }), outcome::batchFails, "not a picture"},
        {"signatureOnlyPng", "signature.png", bytesOf([] { return std::string("\x89PNG\r\n\x1a\n"); }), outcome::batchFails},
        {"pdf", "document.pdf", bytesOf([] { return std::string(minimalPdf); }), outcome::skipped},
        {"pdfNamedPng", "document.png", bytesOf([] { return std::string(minimalPdf); }), outcome::batchFails, "not a picture"},
        {"svg", "drawing.svg", bytesOf([] { return std::string(smallSvg); }), outcome::skipped},
        {"svgNamedPng", "drawing.png", bytesOf([] { return std::string(smallSvg); }), outcome::batchFails, "not a picture"},
        {"textNamedJpg", "x.jpg", bytesOf([] { return std::string("hello, this is text\n"); }), outcome::skipped},
        {"pictureNamedTxt", "x.txt", bytesOf(jpeg), outcome::copied},
        {"symlinkLoop", "loop.jpg", symlinkTo("loop.jpg"), outcome::skipped},
        {"symlinkLoopPng", "loop.png", symlinkTo("loop.png"), outcome::batchFails},
        {"brokenLink", "broken.jpg", symlinkTo("nowhere.jpg"), outcome::skipped},
        {"brokenLinkPng", "broken.png", symlinkTo("nowhere.png"), outcome::batchFails, "does not exist"},
        {"linkToDevZero", "zero.jpg", symlinkTo("/dev/zero"), outcome::skipped},
        {"linkToDevZeroPng", "zero.png", symlinkTo("/dev/zero"), outcome::batchFails},
        {"namedPipe", "pipe.jpg", fifo(), outcome::skipped},
        {"namedPipePng", "pipe.png", fifo(), outcome::batchFails},
        {"notUtf8Picture", "caf\xE9-\xFF.jpg", bytesOf(jpeg), outcome::copied},
        {"notUtf8Garbage", "caf\xE9-\xFF.png", bytesOf([] { return garbage(500, 20); }), outcome::batchFails},
        {"hiddenPicture", ".hidden.jpg", bytesOf(jpeg), outcome::copied},
        {"hiddenSystemFile", ".DS_Store", bytesOf([] { return std::string("\0\0\0\1Bud1", 8) + garbage(500, 21); }),
         outcome::skipped},
        {"subDirectory", "holiday", folder(), outcome::skipped, "folder"},
        {"subDirectoryJpg", "holiday.jpg", folder(), outcome::skipped, "folder"},
        {"subDirectoryPng", "holiday.png", folder(), outcome::batchFails, "folder"},
    };
}

// GoogleTest allows letters, digits and underscores in a case name and demands that names be
// unique. "truncated-jpg.png" becomes "truncated_jpg_png", so two entries that differ in
// punctuation alone would collide.
std::string labelFor(const badInput& row) {
    if (*row.label) return row.label;
    std::string label;
    // The cast is needed because isalnum is undefined for negative values, which bytes above 0x7F
    // have where char is signed.
    for (const char c : row.entry) label += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return label;
}

// --- Running a case ------------------------------------------------------------------------------

struct folderEntry {
    std::string kind;  // "file", "folder", "link" or "other"
    // The bytes of a file or the target of a link; empty for the other kinds.
    std::string content;
};

// Like snapshot(), but never follows links, so loops and dangling links are recorded as they are.
std::map<std::string, folderEntry> entriesOf(const fs::path& dir) {
    std::map<std::string, folderEntry> entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // Asks about the entry itself. The following variant would report a link to a file as a
        // file and could not describe a loop.
        const fs::file_status status = entry.symlink_status();
        // Pipes keep this default and are not opened, since reading one here would block the test
        // itself.
        folderEntry seen{"other", ""};
        if (fs::is_symlink(status)) seen = {"link", fs::read_symlink(entry.path()).native()};
        else if (fs::is_regular_file(status)) seen = {"file", readBytes(entry.path())};
        else if (fs::is_directory(status)) seen = {"folder", ""};
        entries[entry.path().filename().native()] = seen;
    }
    return entries;
}

bool decodes(const fs::path& file) {
    try {
        // libvips opens a picture from its header and decodes on demand. Taking the average below
        // pulls every pixel through the decoder, so damage further on is found as well.
        const VImage image = load(file);
        (void)image.avg();
        return image.width() > 0;
    } catch (const vips::VError&) {
        // libvips gathers messages in one buffer for the whole process; left there, this one would
        // turn up in the text of a later error.
        vips_error_clear();
        return false;
    }
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// badInput. Without it a failure would print the raw bytes of the struct.
void PrintTo(const badInput& row, std::ostream* out) { *out << row.entry; }

class badInputs : public ::testing::TestWithParam<badInput> {};

// Puts one entry into an otherwise empty base folder, runs the command line on it, and compares
// the folder before and after. The checks run from general to specific: no hang, no crash, no
// sanitizer report, originals intact, and then what the outcome itself requires.
TEST_P(badInputs, endInAnOutcomeThePassesAllow) {
    const badInput& row = GetParam();
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), out = scratch.folder("out");
    // A valid watermark of grey and alpha, kept outside the base folder, so that a failure can
    // only come from the entry under test.
    save(solid(8, 8, {200, 128}), scratch / "mark.png");
    row.make(base / row.entry);
    // An ASSERT inside the maker returns from the maker alone; without this check the batch would
    // run on an entry that was never made.
    if (::testing::Test::HasFatalFailure()) return;
    const auto before = entriesOf(base);

    const limitedCommandResult run =
        runCommandWithin({PELMORA_CLI_PATH, base.native(), (scratch / "mark.png").native(), out.native()}, caseTimeLimit);
    const std::string context = "entry " + row.entry + "\nstdout: " + run.out + "\nstderr: " + run.err;

    // Checked before the exit code, which says nothing useful about a process that was stopped for
    // running too long.
    ASSERT_FALSE(run.timedOut) << "hung\n" << context;
    // The command line ends with 0 or 1 in every outcome of the table, so another code means that
    // the process died.
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "crashed (exit " << run.exitCode << ")\n" << context;
    // A sanitizer can report undefined behaviour and let the program go on, so the exit code alone
    // would not reveal it.
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << context;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << context;

    // No original changed or went missing, and no temporary file stayed behind.
    const auto after = entriesOf(base);
    // Goes through the entries from before the run, so an added copy is not an error here; the
    // outcome's own checks count the entries.
    for (const auto& [name, seen] : before) {
        ASSERT_TRUE(after.count(name)) << name << " went missing\n" << context;
        EXPECT_TRUE(after.at(name).kind == seen.kind && after.at(name).content == seen.content) << name << " changed\n" << context;
    }
    // Searching backwards from position 0 tests that position alone, so this asks whether the name
    // begins with the prefix.
    for (const fs::path& dir : {base, out})
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_NE(entry.path().filename().native().rfind(".pelmora-", 0), 0u) << entry.path() << "\n" << context;

    // The extension is added to the whole name, not put in place of the old one: x.txt becomes
    // x.txt.png.
    const std::string copyName = row.entry + ".png";
    const bool pngName = isPngName(row.entry);
    outcome seen = row.expected;
    // A skip prints a line on standard output and a copy prints nothing. A run that failed
    // outright also prints nothing there, but is then caught by the exit code check for copies.
    if (seen == outcome::skippedOrCopied) seen = run.out.empty() ? outcome::copied : outcome::skipped;
    if (seen == outcome::failsOrWatermarked) seen = run.exitCode == 1 ? outcome::batchFails : outcome::copied;

    switch (seen) {
    // The line on standard output is compared as a whole, so a second skip line or other text
    // fails the case. The reason goes to standard error and has to name the entry.
    case outcome::skipped:
        EXPECT_EQ(run.exitCode, 0) << context;
        EXPECT_EQ(run.out, std::string(skipLine) + "\n") << context;
        EXPECT_EQ(after.size(), before.size()) << "something was written beside the entry\n" << context;
        EXPECT_TRUE(fs::is_empty(out)) << context;
        EXPECT_NE(run.err.find(row.entry), std::string::npos) << "the reason does not name the entry\n" << context;
        break;
    case outcome::batchFails:
        EXPECT_EQ(run.exitCode, 1) << context;
        EXPECT_EQ(run.out, "") << context;
        EXPECT_EQ(after.size(), before.size()) << context;
        EXPECT_TRUE(fs::is_empty(out)) << context;
        // The full path is expected right after the fixed words, so a message that merely mentions
        // the name somewhere is not enough.
        EXPECT_NE(run.err.find("pelmora-cli: cannot read " + (base / row.entry).native()), std::string::npos)
            << "the error does not name the entry\n" << context;
        break;
    // The two open outcomes were settled above and do not arrive here; naming them keeps the
    // switch complete for the enum.
    case outcome::copied:
    case outcome::skippedOrCopied:
    case outcome::failsOrWatermarked: {
        EXPECT_EQ(run.exitCode, 0) << context;
        EXPECT_EQ(run.out, "") << context;
        // A PNG is watermarked under its own name and gains no copy. Other pictures first get a
        // copy in the base folder, and the result takes the copy's name: x.txt gives x.txt.png in
        // both folders.
        const std::string result = pngName ? row.entry : copyName;
        if (!pngName) {
            EXPECT_EQ(after.size(), before.size() + 1) << context;
            EXPECT_TRUE(decodes(base / copyName)) << "the copy does not decode\n" << context;
        }
        EXPECT_TRUE(decodes(out / result)) << "the watermarked result does not decode\n" << context;
        // Exactly one file may be in the output folder, so a result written twice under different
        // names is caught.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << context;
        break;
    }
    }
    if (!row.words.empty()) {
        EXPECT_NE(run.err.find(row.words), std::string::npos) << context;
    }
}

// All groups end up in one suite, so their labels must be unique across the groups and not just
// within each.
std::vector<badInput> allRows() {
    std::vector<badInput> rows = otherRows();
    for (auto& group : {damagedRows(), cutShortRows(), absurdSizeRows()}) rows.insert(rows.end(), group.begin(), group.end());
    return rows;
}

INSTANTIATE_TEST_SUITE_P(everyKind, badInputs, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<badInput>& info) { return labelFor(info.param); });

// --- Bad watermarks: the batch ends before anything is written ------------------------------------

struct badWatermark {
    // Used as the case name without conversion, so it may hold nothing but letters, digits and
    // underscores.
    const char* label;
    maker make;                         // makes the watermark at the path given
    std::string words;                  // in the message after "pelmora-cli: cannot ... <the watermark's path>"
    // For pictures saved through libvips the extension also selects the format that is written.
    std::string name = "mark.png";  // the watermark's name
};

void PrintTo(const badWatermark& row, std::ostream* out) { *out << row.label; }

class badWatermarks : public ::testing::TestWithParam<badWatermark> {};

// Three bands and no alpha, which is the property the "no transparency" rows need.
VImage opaqueColour() { return solid(30, 10, {200, 100, 50}); }

// An opaque colour picture written by libvips, the format from the watermark's name.
maker opaqueSaved(bool palette = false) {
    return [palette](const fs::path& mark) {
        const VImage picture = opaqueColour();
        // The palette is an option of the PNG saver, so this branch calls that saver directly and
        // writes PNG whatever the name says.
        if (palette)
            picture.pngsave(mark.c_str(), VImage::option()->set("palette", true));
        else
            save(picture, mark);
    };
}

TEST_P(badWatermarks, endTheBatchBeforeAnythingIsWritten) {
    const badWatermark& row = GetParam();
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), out = scratch.folder("out"), mark = scratch / row.name;
    // Both entries are good pictures, one that would need a copy and one that would not. An
    // unchanged base folder and an empty output folder therefore show that the batch stopped
    // before either was handled.
    writeBytes(base / "a.jpg", wholePicture("jpeg"));
    writeBytes(base / "b.png", wholePicture("png"));
    row.make(mark);
    if (::testing::Test::HasFatalFailure()) return;
    const auto before = entriesOf(base);

    const limitedCommandResult run = runCommandWithin({PELMORA_CLI_PATH, base.native(), mark.native(), out.native()}, caseTimeLimit);
    const std::string context = "stdout: " + run.out + "\nstderr: " + run.err;
    ASSERT_FALSE(run.timedOut) << "hung\n" << context;
    EXPECT_EQ(run.exitCode, 1) << context;
    EXPECT_EQ(run.out, "") << context;
    const std::size_t at = run.err.find("pelmora-cli: cannot ");
    // The searches below start at this position, so that earlier lines on standard error cannot
    // satisfy them. The ASSERT keeps them from starting at npos.
    ASSERT_NE(at, std::string::npos) << context;
    EXPECT_NE(run.err.find(mark.native(), at), std::string::npos) << "the error does not name the watermark\n" << context;
    EXPECT_NE(run.err.find(row.words, at), std::string::npos) << context;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << context;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << context;
    const auto after = entriesOf(base);
    // The count catches added files and the loop catches missing or changed ones; neither is
    // enough alone.
    EXPECT_EQ(after.size(), before.size()) << context;
    for (const auto& [name, seen] : before) EXPECT_TRUE(after.count(name) && after.at(name).content == seen.content) << name;
    EXPECT_TRUE(fs::is_empty(out)) << context;
}

// The rows claiming 100000 x 100000 stand for ten thousand million pixels, about 37 times the
// limit of 2^28, and expect those numbers in the message. The symlinkLoop row depends on the
// default name: its target is mark.png, so under another name it would be a broken link and no
// longer a loop.
INSTANTIATE_TEST_SUITE_P(
    everyKind, badWatermarks,
    ::testing::Values(
        badWatermark{"empty", bytesOf([] { return std::string(); }), "empty"},
        badWatermark{"truncated", bytesOf([] { return firstHalf(wholePicture("png")); }), "damaged"},
        badWatermark{"flippedData", bytesOf([] { return bitFlipped(wholePicture("png"), 4, 40, 64); }), "damaged"},
        badWatermark{"garbage", bytesOf([] { return garbage(2000, 30); }), "not a picture"},
        badWatermark{"text", bytesOf([] { return std::string("hello"); }), "not a picture"},
        badWatermark{"document", bytesOf([] { return std::string(minimalPdf); }), "not a picture"},
        // A drawing is a watermark now; a damaged or empty one is refused like any damaged picture.
        badWatermark{"drawing", bytesOf([] { return std::string(smallSvg.substr(0, smallSvg.size() - 10)); }),
                     "not a picture or damaged (", "mark.svg"},
        badWatermark{"drawingOfNoSize",
                     bytesOf([] { return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\"/>"); }),
                     "not a picture or damaged (", "mark.svg"},
        badWatermark{"drawingTooLarge",
                     bytesOf([] { return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000000000\" height=\"10\"/>"); }),
                     "the drawing is larger than 10000000 pixels across", "mark.svg"},
        // The decompression bomb: refused from its header, before a pixel is decoded.
        badWatermark{"claimsHugeSize", bytesOf([] { return pngClaiming(100000, 100000); }), "100000 x 100000"},
        badWatermark{"huge_bmp", bytesOf([] { return claimingHugeSize("bmp"); }), "100000 x 100000"},
        badWatermark{"colourWithoutAlpha", opaqueSaved(), "no transparency"},
        badWatermark{"paletteWithoutTransparency", opaqueSaved(true), "no transparency"},
        badWatermark{"gifWithoutTransparency", opaqueSaved(), "transparen", "mark.gif"},
        badWatermark{"jpeg", opaqueSaved(), "no transparency", "mark.jpg"},
        badWatermark{"cmykJpeg", bytesOf([] { return viaImageMagick(opaqueColour(), "jpg", {"-colorspace", "CMYK"}); }), "CMYK",
                     "mark.jpg"},
        badWatermark{"fiveChannels",
                     [](const fs::path& mark) { VImage::black(8, 8, VImage::option()->set("bands", 5)).tiffsave(mark.c_str()); },
                     "5 channels", "mark.tif"},
        badWatermark{"missing", [](const fs::path&) {}, ""},
        badWatermark{"folder", folder(), "folder"},
        badWatermark{"namedPipe", fifo(), "not a regular file"},
        badWatermark{"symlinkLoop", symlinkTo("mark.png"), "symbolic links"},
        badWatermark{"brokenLink", symlinkTo("nowhere.png"), "does not exist"}),
    [](const auto& info) { return std::string(info.param.label); });

// Stands apart from the table because there is no path for the message to name, so the expected
// wording differs.
TEST(badWatermarks, anEmptyWatermarkPathEndsTheBatchBeforeAnythingIsWritten) {
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), out = scratch.folder("out");
    writeBytes(base / "a.jpg", wholePicture("jpeg"));
    const auto before = entriesOf(base);
    const limitedCommandResult run = runCommandWithin({PELMORA_CLI_PATH, base.native(), "", out.native()}, caseTimeLimit);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("pelmora-cli: no watermark given"), std::string::npos) << run.err;
    EXPECT_EQ(entriesOf(base).size(), before.size());
    EXPECT_TRUE(fs::is_empty(out));
}

// --- Bombs met in-process: the limit itself ---------------------------------------------------------

TEST(decompressionBombs, theLimitSitsJustAboveTheLargestPictureAllowed) {
    const tempDir scratch;
    // The rows below are worked out for this limit: 268435456 pixels is both 16384 x 16384 and
    // 32768 x 8192. Should the limit change, this stops the build until the sizes are adapted.
    static_assert(maxPicturePixels == std::uint64_t{1} << 28);
    const auto dds = [](std::uint32_t width, std::uint32_t height) {
        std::string bytes = viaImageMagick(noisePicture(4, 4, 3), "dds");
        // Starts from a real 4 x 4 file and overwrites just the two sizes, height at byte 12 and
        // width at byte 16, so the rest of the header stays valid.
        putLittleEndian(bytes, 12, height, 4), putLittleEndian(bytes, 16, width, 4);
        return bytes;
    };
    // The last value covers any refusal with another message, such as libvips turning down a side
    // that is too long.
    enum class result { opened, refusedForSize, refused };
    struct sizeRow {
        const char* what;
        std::string bytes;
        result expected;
    };
    // 2^28 pixels opens, one row more is refused. Sizes whose product overflows 64 bits in a
    // careless check come through our own header parsing (DDS); libvips refuses any side above
    // ten million by itself.
    const std::vector<sizeRow> rows{
        {"PNG 16384 x 16384", pngClaiming(16384, 16384), result::opened},
        {"PNG 16384 x 16385", pngClaiming(16384, 16385), result::refusedForSize},
        {"PNG 32768 x 8192", pngClaiming(32768, 8192), result::opened},
        {"PNG 32768 x 8193", pngClaiming(32768, 8193), result::refusedForSize},
        {"PNG 2^31 - 1 squared", pngClaiming(0x7FFFFFFF, 0x7FFFFFFF), result::refused},
        {"DDS 16384 x 16385", dds(16384, 16385), result::refusedForSize},
        {"DDS 2^32 - 1 squared", dds(0xFFFFFFFF, 0xFFFFFFFF), result::refusedForSize},
    };
    for (const sizeRow& row : rows) {
        const fs::path file = scratch / "claim";
        writeBytes(file, row.bytes);
        // This text survives only if openPicture returns. Another type of exception is not caught
        // here and fails the test.
        std::string message = "(opened)";
        try {
            (void)openPicture(file);
        } catch (const pelmoraError& error) {
            message = error.what();
        }
        // The message is the one thing that tells a refusal by Pelmora's own limit from any other,
        // so rewording it in the reader means changing the text here.
        const result seen = message == "(opened)"                                       ? result::opened
                            : message.find("more than Pelmora opens") != std::string::npos ? result::refusedForSize
                                                                                             : result::refused;
        EXPECT_EQ(seen, row.expected) << row.what << ": " << message;
    }
}

// --- Truncated pictures read again and again ----------------------------------------------------------

// libvips 8.14 reads a truncated PNG on several threads and now and then reports success with
// black rows in place of the missing ones. Read often enough, every way in must still refuse it.
TEST(truncatedPictures, areRefusedEveryTimeTheyAreRead) {
    const tempDir scratch;
    const std::string png = firstHalf(wholePicture("png"));
    writeBytes(scratch / "cut.png", png);
    // The same cut PNG is wrapped in an ICNS container that is itself complete, so the fault lies
    // in the element and not around it.
    const std::string icns = icnsFile({icnsElement("ic07", png)});
    const fs::path base = scratch.folder("base");
    constexpr int reads = 30;
    // The extension is not .png, so each file is skipped and the pass moves on. A PNG name would
    // end the batch at the first one.
    for (int i = 0; i < reads; ++i) writeBytes(base / ("cut" + std::to_string(i) + ".pic"), png);

    struct wayIn {
        const char* what;
        std::function<void()> read;
    };
    // Each entry reads the cut picture once by a different route. The random access one also asks
    // for the average, so a refusal may come on opening or while the pixels are read.
    const std::vector<wayIn> ways{
        {"as a watermark", [&] { (void)watermarkImage::open(scratch / "cut.png"); }},
        {"for random access", [&] { (void)openPicture(scratch / "cut.png", pixelAccess::random).image.avg(); }},
        {"as an ICNS element", [&] { (void)decodeIcns(icns.data(), icns.size()); }},
    };
    for (const wayIn& way : ways) {
        // Counted over all the reads instead of stopping at the first, so a failure shows how
        // often the damage slipped through.
        int accepted = 0;
        for (int i = 0; i < reads; ++i) {
            try {
                way.read();
                // Reached only when the read did not throw. Just pelmoraError counts as a refusal;
                // a bare libvips error would leave the loop and fail the test.
                ++accepted;
            } catch (const pelmoraError&) {
            }
        }
        EXPECT_EQ(accepted, 0) << way.what;
    }
    // The conversion pass, one truncated picture after another in the same batch.
    recordingObserver observer;
    ::testing::internal::CaptureStdout();
    // Standard output is captured around the pass and dropped, so its text does not mix with the
    // test report. The verdict comes from what the observer recorded.
    const passJob pass(base, base, unusedWatermark(), observer);
    runConversionPass(pass.job);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(observer.copies.empty()) << observer.copies.size() << " copies made";
    // No copies alone could also mean that the files were never looked at. The count shows that
    // all 30 were met and refused.
    EXPECT_EQ(observer.skipped.size(), std::size_t(reads));
}

// --- Loaders out of reach ---------------------------------------------------------------------------

TEST(blockedLoaders, onlyTheLoadersOfPicturesPelmoraOpensCanRun) {
    // The rows below call libvips directly and not through Pelmora's reader, so the library is
    // started here by hand before any of them runs.
    startImageLibrary();
    const tempDir scratch;
    writeBytes(scratch / "a.bmp", viaImageMagick(noisePicture(8, 8, 3), "bmp"));
    writeBytes(scratch / "a.svg", std::string(smallSvg));
    writeBytes(scratch / "a.pdf", std::string(minimalPdf));
    writeBytes(scratch / "a.csv", "1,2,3\n4,5,6\n");
    writeBytes(scratch / "a.mat", "2 2\n1 2\n3 4\n");
    struct loaderRow {
        const char* what;
        std::function<VImage()> load;
    };
    // The BMP and PDF rows for new_from_file let libvips pick the loader itself, so the block has
    // to hold there as well as for a loader called by name.
    const std::vector<loaderRow> blocked{
        {"ImageMagick from a file", [&] { return VImage::magickload((scratch / "a.bmp").c_str()); }},
        {"a BMP through format sniffing", [&] { return VImage::new_from_file((scratch / "a.bmp").c_str()); }},
        {"SVG", [&] { return VImage::svgload((scratch / "a.svg").c_str()); }},
        {"PDF", [&] { return VImage::new_from_file((scratch / "a.pdf").c_str()); }},
        {"CSV", [&] { return VImage::csvload((scratch / "a.csv").c_str()); }},
        {"matrix", [&] { return VImage::matrixload((scratch / "a.mat").c_str()); }},
    };
    for (const loaderRow& row : blocked) {
        try {
            (void)row.load().avg();
            // ADD_FAILURE does not end the test, so the remaining loaders are still tried.
            ADD_FAILURE() << row.what << " was loaded";
        } catch (const vips::VError& error) {
            // The word is required because a loader can fail for other reasons, such as a libvips
            // built without PDF support, and that would not show that it is blocked.
            EXPECT_NE(std::string(error.what()).find("blocked"), std::string::npos) << row.what << ": " << error.what();
        }
        // The text of a VError is taken from libvips's shared buffer. If it were not emptied,
        // "blocked" from one row could make the next row pass.
        vips_error_clear();
    }
    // The one way into ImageMagick the reader uses still works, and so does picture opening.
    const std::string bmp = readBytes(scratch / "a.bmp");
    // vips_blob_copy makes its own copy of the bytes and hands over a reference, which is given
    // back below once the width has been read.
    VipsBlob* blob = vips_blob_copy(bmp.data(), bmp.size());
    EXPECT_EQ(VImage::magickload_buffer(blob).width(), 8);
    vips_area_unref(VIPS_AREA(blob));
    EXPECT_EQ(openPicture(scratch / "a.bmp").image.width(), 8);
    // The suffix selects the saver, and reading the file back shows that blocking did not take the
    // matching loader away.
    for (const char* suffix : {".jpg", ".png", ".gif", ".tif", ".webp", ".jp2", ".ppm", ".hdr"}) {
        const fs::path file = scratch / (std::string("a") + suffix);
        save(noisePicture(8, 8, 3), file);
        EXPECT_EQ(openPicture(file).image.width(), 8) << suffix;
    }
}

}  // namespace
}  // namespace pelmora::testing
