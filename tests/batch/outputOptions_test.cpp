// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The batch with output settings: no copies, other formats, sub-folders. Each table row makes its
// own folder; results are told apart by their bytes (signatures, JPEG markers), not by libvips.
#include "batch/conversionPass.hpp"
#include "batch/watermarkPass.hpp"
#include "pelmora.hpp"
#include "support/passJob.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

// The whole line printed for one skipped entry, newline included. Tests compare the captured
// output with this text repeated, or with its length times the number of skips, so one extra word
// printed by a batch makes them fail.
const std::string skip = "This is not an image, but a folder, ignore this.\n";

// Deriving from capturedBatch lets a test read `run.error` and `run.out` directly, next to what
// the observer heard during the same batch.
struct batchRun : capturedBatch {
    recordingObserver observer;
};

batchRun runWith(const fs::path& base, const fs::path& mark, const fs::path& out, const outputSettings& settings) {
    batchRun run;
    // The observer has to exist before the batch starts, because the lambda hands its address to
    // runScript. Assigning through the base reference then fills in the captured part alone and
    // leaves what the observer recorded untouched.
    static_cast<capturedBatch&>(run) =
        captureBatch([&] { directoryManager(base, mark, out, {}, settings).runScript(&run.observer); });
    return run;
}

// Settings not named here, such as quality, metadata and the conflict choice, keep their defaults;
// a test that needs another value sets it on the returned object.
outputSettings settingsWith(outputFormat format, bool copies = true, bool recursive = false) {
    outputSettings settings;
    settings.format = format;
    settings.copies = copies;
    settings.recursive = recursive;
    return settings;
}

// The file format by its first bytes.
std::string signatureOf(const fs::path& file) {
    // Sixteen bytes are enough, since the furthest check below ends at offset 12.
    const std::string bytes = readBytes(file).substr(0, 16);
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "png";
    if (bytes.starts_with("\xff\xd8\xff")) return "jpeg";
    // RIFF is a container shared with other kinds of file, so the form type at offset 8 has to
    // match as well.
    if (bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "webp";
    if (bytes.starts_with("II*") || bytes.starts_with("MM\0*")) return "tiff";
    if (bytes.starts_with("GIF8")) return "gif";
    // AVIF and HEIC begin with a box whose first four bytes are its size, which varies. The fixed
    // part starts at offset 4: the box type "ftyp" followed by the major brand, eight characters
    // together.
    if (bytes.substr(4, 8) == "ftypavif") return "avif";
    if (bytes.substr(4, 8) == "ftypheic") return "heic";
    return "unknown";
}

// Every file under `dir`, as relative path -> content.
std::map<std::string, std::string> treeOf(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // The iterator does not follow links to folders by default, but is_regular_file() looks
    // through a link at its target. The separate link test keeps linked files out, so that a file
    // is listed under its own path alone.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && !entry.is_symlink())
            files[fs::relative(entry.path(), dir).string()] = readBytes(entry.path());
    return files;
}

std::set<std::string> namesUnder(const fs::path& dir) {
    std::set<std::string> names;
    // Built on treeOf, so the same entries count: regular files with their relative paths, no
    // folders and no links. An empty folder therefore leaves no trace here.
    for (const auto& [name, bytes] : treeOf(dir)) names.insert(name);
    return names;
}

class outputOptionsTest : public ::testing::Test {
protected:
    // The mark is fully transparent, so the pictures keep their own colours and a test can tell
    // from a result's pixels which source it came from. A test that needs a visible mark saves
    // another one over this file.
    void SetUp() override { save(solid(8, 8, {0, 0, 0, 0}), mark); }
    // Has to stay above `mark`, whose initialiser uses it: members are initialised in the order
    // they are declared.
    tempDir dir;
    fs::path mark = dir / "invisible.png";
};

// Pins the naming rule for one source at a time. PNG results append .png to the whole name unless
// it already ends so (photo.jpg gives photo.jpg.png), other formats replace the extension
// (photo.jpg gives photo.webp), and `same` keeps the name as it is. A TGA source under `same`
// becomes a PNG and is named like one. The name and the format in the bytes are checked apart, as
// a file may carry a suffix that does not fit its content.
TEST_F(outputOptionsTest, resultNamesAndFormats) {
    struct row {
        const char* source;
        std::function<void(const fs::path&)> make;
        outputFormat format;
        const char* result;
        const char* kind;
    };
    // The suffix of the temporary name decides the encoder, and the rename then gives the file the
    // name the row asks for. That is how a row gets a JPEG called fake.png or a PNG without an
    // extension.
    const auto savedAs = [](const char* suffix) {
        return [suffix](const fs::path& f) {
            const fs::path made = f.parent_path() / (std::string("made") + suffix);
            save(quadrants(32, 24), made);
            fs::rename(made, f);
        };
    };
    const auto jpeg = savedAs(".jpg");
    // The "tga:" prefix makes ImageMagick write TGA whatever the target is called. The
    // intermediate PNG is removed because it would be a second picture in the base, with a result
    // of its own. A failed ASSERT in here leaves the lambda, not the test.
    const auto viaMagick = [](const fs::path& f) {
        const fs::path made = f.parent_path() / "made.png";
        save(quadrants(32, 24), made);
        ASSERT_TRUE(imageMagickConvert({made, "tga:" + f.string()}));
        fs::remove(made);
    };
    const row rows[] = {
        {"photo.jpg", jpeg, outputFormat::png, "photo.jpg.png", "png"},
        {"photo.png", savedAs(".png"), outputFormat::png, "photo.png", "png"},
        {"photo.png", savedAs(".png"), outputFormat::jpeg, "photo.jpg", "jpeg"},
        {"photo.jpg", jpeg, outputFormat::jpeg, "photo.jpg", "jpeg"},
        {"scan.TIFF", savedAs(".tif"), outputFormat::jpeg, "scan.jpg", "jpeg"},
        {"raw", savedAs(".png"), outputFormat::jpeg, "raw.jpg", "jpeg"},
        {".hidden", savedAs(".png"), outputFormat::webp, ".hidden.webp", "webp"},
        {"photo.jpg", jpeg, outputFormat::webp, "photo.webp", "webp"},
        {"photo.jpg", jpeg, outputFormat::avif, "photo.avif", "avif"},
        {"photo.jpg", jpeg, outputFormat::same, "photo.jpg", "jpeg"},
        {"photo.JPEG", jpeg, outputFormat::same, "photo.JPEG", "jpeg"},
        {"photo.png", savedAs(".png"), outputFormat::same, "photo.png", "png"},
        {"logo", savedAs(".png"), outputFormat::same, "logo", "png"},
        {"photo.webp", savedAs(".webp"), outputFormat::same, "photo.webp", "webp"},
        {"scan.tiff", savedAs(".tif"), outputFormat::same, "scan.tiff", "tiff"},
        {"anim.gif", savedAs(".gif"), outputFormat::same, "anim.gif", "gif"},
        {"photo.avif", savedAs(".avif"), outputFormat::same, "photo.avif", "avif"},
        // A JPEG named .png keeps its name and its format.
        {"fake.png", jpeg, outputFormat::same, "fake.png", "jpeg"},
        {"icon.tga", viaMagick, outputFormat::same, "icon.tga.png", "png"},
        {"icon.tga", viaMagick, outputFormat::jpeg, "icon.jpg", "jpeg"},
    };
    // Numbers the folders, since several rows share a source name and would otherwise find the
    // files of an earlier row.
    int n = 0;
    for (const row& row : rows) {
        SCOPED_TRACE(std::string(row.source) + " as " + std::string(outputFormatName(row.format)));
        const fs::path base = dir.folder("base" + std::to_string(n)), out = dir.folder("out" + std::to_string(n));
        ++n;
        row.make(base / row.source);
        const auto before = treeOf(base);
        // Copies are off in every row, so the comparison of the base below holds for PNG results
        // too, which would otherwise leave a copy such as photo.jpg.png beside the source.
        const batchRun run = runWith(base, mark, out, settingsWith(row.format, false));
        ASSERT_FALSE(run.error) << *run.error;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(treeOf(base), before) << "the base folder changed";
        EXPECT_EQ(namesIn(out), std::set<std::string>{row.result});
        if (fs::exists(out / row.result)) {
            EXPECT_EQ(signatureOf(out / row.result), row.kind);
            // The source is 32 wide, so this shows that the result can be opened and has the
            // picture's size; the signature alone would also match a damaged file.
            EXPECT_EQ(load(out / row.result).width(), 32);
        }
    }
}

TEST_F(outputOptionsTest, noCopiesWritesTheDefaultResultsAndNothingIntoTheBase) {
    const fs::path base = dir.folder("Pictures"), withCopies = dir.folder("A"), without = dir.folder("B");
    save(quadrants(40, 30), base / "a.jpg");
    save(solid(20, 10, {1, 2, 3}), base / "b.png");
    save(quadrants(16, 16), base / "c.webp");
    writeBytes(base / "notes.txt", "not a picture\n");
    fs::create_directory(base / "folder");
    // Replaces the invisible mark with an opaque one, so that the two batches are compared on
    // results that really carry a mark.
    save(solid(8, 8, {200, 100, 50, 255}), mark);
    const auto before = treeOf(base);

    // The batch without copies has to go first. The one with copies writes a.jpg.png and
    // c.webp.png into the base, where this batch would meet them as further sources competing for
    // the same result names.
    const batchRun direct = runWith(base, mark, without, settingsWith(outputFormat::png, false));
    ASSERT_FALSE(direct.error) << *direct.error;
    EXPECT_EQ(direct.out, skip + skip);  // notes.txt and folder
    EXPECT_EQ(treeOf(base), before);
    EXPECT_EQ(direct.observer.skipped.size(), 2u);

    ASSERT_FALSE(runWith(base, mark, withCopies, outputSettings{}).error);
    // Names and bytes are both compared, so skipping the copies may not change even the encoding
    // of a result.
    EXPECT_EQ(treeOf(without), treeOf(withCopies)) << "results differ from the batch with copies";
    EXPECT_EQ(namesIn(without), (std::set<std::string>{"a.jpg.png", "b.png", "c.webp.png"}));
}

// Entries that are not pictures take no number in the count, whichever pass runs: every batch
// announces its pictures only, each once, numbered up to the total it gave.
TEST_F(outputOptionsTest, theCountHoldsOnlyPictures) {
    const fs::path base = dir.folder("Pictures");
    save(solid(20, 10, {1, 2, 3}), base / "a.png");
    writeBytes(base / "b.txt", "not a picture\n");
    save(quadrants(16, 16), base / "c.webp");
    fs::create_directory(base / "d");
    save(quadrants(40, 30), base / "e.jpg");
    // A batch with copies announces a converted picture under the name of its copy; the other
    // batches announce the source's own name. a.png needs no copy and has the same name in both
    // lists.
    const std::vector<std::string> withCopies{"a.png", "c.webp.png", "e.jpg.png"};
    const std::vector<std::string> without{"a.png", "c.webp", "e.jpg"};
    struct row {
        const char* name;
        outputSettings settings;
        // A reference to one of the two lists above, which therefore have to outlive the rows.
        const std::vector<std::string>& announced;
    };
    const row rows[] = {
        {"with copies", outputSettings{}, withCopies},
        {"no copies", settingsWith(outputFormat::png, false), without},
        {"jpeg", settingsWith(outputFormat::jpeg), without},
        {"same", settingsWith(outputFormat::same), without},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path out = dir.folder(std::string("out ") + row.name);
        const batchRun run = runWith(base, mark, out, row.settings);
        ASSERT_FALSE(run.error) << *run.error;
        // Five entries lie in the base and three are pictures, so the announced total has to be 3;
        // b.txt and d may not raise it.
        EXPECT_EQ(run.observer.toWatermark, row.announced.size());
        // Sorting takes the order of the announcements out of the comparison, while a name
        // announced twice or left out still shows.
        const auto sorted = [](std::vector<std::string> names) {
            std::sort(names.begin(), names.end());
            return names;
        };
        EXPECT_EQ(sorted(run.observer.started), row.announced);
        EXPECT_EQ(sorted(run.observer.done), row.announced);
        EXPECT_EQ(sorted(run.observer.skipped), (std::vector<std::string>{"b.txt", "d"}));
        // The first row leaves its copies in the base. They are removed so that the next row again
        // starts from five entries; for rows that made none, fs::remove merely returns false.
        for (const char* copy : {"c.webp.png", "e.jpg.png"}) fs::remove(base / copy);
    }
}

// When several sources lead to one result name, one of them is written and the others get a skip
// line. The test does not assume which one wins, except where the output is the base: there
// photo.jpg is itself a source, so the result of photo.png must not land on it.
TEST_F(outputOptionsTest, twoSourcesForOneNameWriteOnlyTheFirst) {
    struct row {
        const char* what;
        std::vector<const char*> sources;
        outputSettings settings;
        const char* result;
        bool outputIsBase;
    };
    const row rows[] = {
        {"jpeg from png and jpg", {"photo.png", "photo.jpg"}, settingsWith(outputFormat::jpeg), "photo.jpg", false},
        {"webp from three", {"p.png", "p.jpg", "p.tif"}, settingsWith(outputFormat::webp), "p.webp", false},
        {"no copies: a source and a file of its copy's name",
         {"a.jpg", "a.jpg.png"},
         settingsWith(outputFormat::png, false),
         "a.jpg.png",
         false},
        {"output is the base", {"photo.png", "photo.jpg"}, settingsWith(outputFormat::jpeg), "photo.jpg", true},
    };
    int n = 0;
    for (const row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path base = dir.folder("base" + std::to_string(n));
        const fs::path out = row.outputIsBase ? base : dir.folder("out" + std::to_string(n));
        ++n;
        // Each source a colour of its own, so the result shows which one it came from.
        std::map<std::string, double> redOf;
        // The reds are 40, 120 and 200. Steps of 80 lie far beyond the tolerance of 3 used below,
        // so a result can match one source at most.
        double red = 40;
        for (const char* source : row.sources) {
            const fs::path made = base / (std::string("made") + fs::path(source).extension().string());
            // "[Q=100]" is a libvips save option in the file name. It keeps the loss in a JPEG
            // source small, as that source is encoded once here and once more by the batch.
            save(solid(16, 16, {red, 128, 128}), made.native() + (fs::path(source).extension() == ".jpg" ? "[Q=100]" : ""));
            fs::rename(made, base / source);
            redOf[source] = red;
            red += 80;
        }
        const auto before = treeOf(base);
        const batchRun run = runWith(base, mark, out, row.settings);
        ASSERT_FALSE(run.error) << *run.error;
        // All sources but one print the fixed skip line: three sources for p.webp give two lines.
        // Comparing the length also catches other output.
        EXPECT_EQ(run.out.size(), skip.size() * (row.sources.size() - 1));
        ASSERT_EQ(run.observer.done.size(), 1u);
        // The winner is taken from what the observer heard, and the colour check below then
        // confirms that the file really holds that source's picture.
        const std::string winner = run.observer.done.front();
        EXPECT_EQ(run.observer.skipped.size(), row.sources.size() - 1);
        const double got = pixelAt(load(out / row.result), 8, 8)[0];
        EXPECT_NEAR(got, redOf[winner], 3) << "the result is not " << winner << "'s";
        // With the output in the base, photo.jpg is expected to change, so the tree cannot be
        // compared whole; the source that lost is checked on its own instead.
        if (row.outputIsBase) {
            // photo.jpg may be replaced only by its own result, never by photo.png's.
            EXPECT_EQ(winner, "photo.jpg");
            EXPECT_EQ(readBytes(base / "photo.png"), before.at("photo.png"));
        } else {
            EXPECT_EQ(treeOf(base), before);
            EXPECT_EQ(namesIn(out), std::set<std::string>{row.result});
        }
    }
}

// JPEG markers: SOF2 means progressive, its components give the chroma subsampling.
struct jpegShape {
    // Told from the frame marker: 0xC2 is progressive, while 0xC0 and 0xC1 are sequential.
    bool progressive = false;
    int lumaSampling = 0;  // horizontal x vertical factor of the first component, 0x22 for 4:2:0
    // Set when an APP2 segment starting with "ICC_PROFILE" comes before the frame header, where
    // the walk ends.
    bool hasProfile = false;
};

// Walks the segments of a JPEG from offset 2, just behind the two-byte start marker, up to the
// first frame header. Text too short for a segment, or a byte other than 0xFF where a marker
// should be, ends the walk early with what was found so far; for an empty file that is the default
// shape.
jpegShape shapeOf(const std::string& bytes) {
    jpegShape shape;
    for (std::size_t at = 2; at + 4 < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) break;
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        // The length is stored high byte first: bytes 00 10 mean 16. The casts are needed because
        // a plain char may be signed, and a byte such as 0xE2 would then turn negative.
        const std::size_t length =
            std::size_t(static_cast<unsigned char>(bytes[at + 2])) << 8 | static_cast<unsigned char>(bytes[at + 3]);
        if (marker == 0xE2 && bytes.compare(at + 4, 11, "ICC_PROFILE") == 0) shape.hasProfile = true;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            shape.progressive = marker == 0xC2;
            // Counted from the marker, a frame header holds the length at 2, the precision at 4,
            // the height at 5, the width at 7, the number of components at 9 and the first
            // component's id at 10. Its sampling factors follow at 11, one in each half of the
            // byte.
            shape.lumaSampling = static_cast<unsigned char>(bytes[at + 11]);
            break;
        }
        // The length counts its own two bytes but not the two of the marker. A segment at offset 2
        // with length 16 is therefore followed by one at offset 20.
        at += 2 + length;
    }
    return shape;
}

TEST_F(outputOptionsTest, jpegResultsFollowTheQuality) {
    struct row {
        int quality;
        int lumaSampling;
    };
    // 89 and 90 sit on either side of the switch: up to 89 the chroma is halved in both directions
    // (0x22), from 90 on it keeps full resolution (0x11).
    const row rows[] = {{50, 0x22}, {89, 0x22}, {90, 0x11}, {100, 0x11}};
    std::map<int, std::size_t> sizeAt;
    for (const row& row : rows) {
        SCOPED_TRACE(row.quality);
        const fs::path base = dir.folder("base" + std::to_string(row.quality));
        const fs::path out = dir.folder("out" + std::to_string(row.quality));
        // sRGB with its profile, and a transparent left half.
        const VImage half = solid(32, 64, {10, 200, 30, 0}).join(solid(32, 64, {10, 200, 30, 255}),
                                                                 VIPS_DIRECTION_HORIZONTAL);
        VImage profiled = half.icc_transform("srgb", VImage::option()->set("input_profile", "srgb"));
        // The transform may hand back the colour bands alone. The alpha band is then put back from
        // the untransformed picture, as the check for a white background needs the transparent
        // half.
        if (profiled.bands() == 3) profiled = profiled.bandjoin(half.extract_band(3));
        // Makes sure the source carries a profile, so that a missing one in the result can be
        // blamed on the batch.
        ASSERT_NE(profiled.get_typeof(VIPS_META_ICC_NAME), 0u);
        save(profiled, base / "a.png");
        outputSettings settings = settingsWith(outputFormat::jpeg);
        settings.quality = row.quality;
        const batchRun run = runWith(base, mark, out, settings);
        ASSERT_FALSE(run.error) << *run.error;
        const std::string bytes = readBytes(out / "a.jpg");
        const jpegShape shape = shapeOf(bytes);
        EXPECT_TRUE(shape.progressive);
        EXPECT_EQ(shape.lumaSampling, row.lumaSampling);
        EXPECT_TRUE(shape.hasProfile);
        const VImage result = load(out / "a.jpg");
        // JPEG has no alpha band, so transparency has to be resolved before saving; three bands
        // and the white pixel below show that it was.
        EXPECT_EQ(result.bands(), 3);
        // Transparent pixels lie on white.
        for (const double value : pixelAt(result, 8, 32)) EXPECT_GT(value, 245);
        // x = 48 lies in the opaque right half, whose red is 10. A value below 40 allows for JPEG
        // loss and still rules out a picture that was whitened all over.
        EXPECT_LT(pixelAt(result, 48, 32)[0], 40);
        sizeAt[row.quality] = bytes.size();
    }
    // 50 and 89 share the same subsampling, so the smaller file comes from the quality itself and
    // shows that the setting reaches the encoder.
    EXPECT_LT(sizeAt[50], sizeAt[89]);
}

// Adds a base folder three levels deep, with an output folder inside it, to the shared fixture.
// Pictures, a text file, a link to a folder and a folder with a picture's name are all met on the
// walk.
class recursiveTest : public outputOptionsTest {
protected:
    void SetUp() override {
        outputOptionsTest::SetUp();
        save(solid(10, 10, {1, 2, 3}), base / "a.png");
        save(quadrants(12, 12), dir.folder("Pictures/sub") / "b.jpg");
        save(solid(10, 10, {4, 5, 6}), dir.folder("Pictures/sub/deeper") / "c.png");
        // A folder with a PNG name is walked, not opened.
        save(solid(10, 10, {7, 8, 9}), dir.folder("Pictures/sub/x.png") / "d.png");
        // An entry below the top level that is no picture; it gets a skip line when sub-folders
        // are walked.
        writeBytes(base / "sub" / "notes.txt", "x");
        // The target is relative and is resolved from the link's own folder, so it means
        // Pictures/sub. If links were followed, b.jpg would appear a second time under link/.
        fs::create_directory_symlink("sub", base / "link");
    }
    fs::path base = dir.folder("Pictures");
    // Lies inside the base, so a walk that entered it would take the results of an earlier run for
    // new sources.
    fs::path inside = dir.folder("Pictures/Marked");
};

// Sub-folders are repeated in the output, and running the same batch twice changes nothing more.
// The second run meets both the copy and the results left by the first, and still has to give the
// same results, the same copies and the same three skip lines.
TEST_F(recursiveTest, mirrorsTheTreeAndNeverWalksTheOutputOrLinks) {
    struct row {
        const char* what;
        outputSettings settings;
        std::set<std::string> results;
        std::set<std::string> copiesAdded;
    };
    const row rows[] = {
        {"with copies",
         settingsWith(outputFormat::png, true, true),
         {"a.png", "sub/b.jpg.png", "sub/deeper/c.png", "sub/x.png/d.png"},
         {"sub/b.jpg.png"}},
        {"no copies",
         settingsWith(outputFormat::png, false, true),
         {"a.png", "sub/b.jpg.png", "sub/deeper/c.png", "sub/x.png/d.png"},
         {}},
        {"jpeg", settingsWith(outputFormat::jpeg, true, true), {"a.jpg", "sub/b.jpg", "sub/deeper/c.jpg", "sub/x.png/d.jpg"}, {}},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one base. Emptying the output and removing the copy gives each row the
        // state the fixture set up, and the expected tree is taken after that.
        fs::remove_all(inside);
        fs::create_directory(inside);
        for (const char* copy : {"sub/b.jpg.png"}) fs::remove(base / copy);
        auto expectedBase = treeOf(base);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            const batchRun batch = runWith(base, mark, inside, row.settings);
            ASSERT_FALSE(batch.error) << *batch.error;
            // Skip lines: notes.txt, the link to a folder, and the output folder among the base's entries.
            EXPECT_EQ(batch.out, skip + skip + skip);
            EXPECT_EQ(namesUnder(inside), row.results);
            // Collects the files that are new in the base, leaving out the output folder inside
            // it. With copies that is sub/b.jpg.png, placed beside its source; the other two rows
            // may add nothing.
            std::set<std::string> added;
            for (const auto& [name, bytes] : treeOf(base))
                if (!expectedBase.contains(name) && !name.starts_with("Marked/")) added.insert(name);
            EXPECT_EQ(added, row.copiesAdded);
            for (const auto& [name, bytes] : expectedBase)
                if (!name.starts_with("Marked/")) {
                    EXPECT_EQ(readBytes(base / name), bytes) << name << " changed";
                }
        }
    }
}

TEST_F(recursiveTest, withoutTheOptionSubFoldersAreSkippedAsToday) {
    // This output lies outside the base, so Marked is an ordinary sub-folder here and is skipped
    // like the others.
    const fs::path out = dir.folder("Out");
    const batchRun run = runWith(base, mark, out, outputSettings{});
    ASSERT_FALSE(run.error) << *run.error;
    EXPECT_EQ(namesIn(out), std::set<std::string>{"a.png"});
    EXPECT_EQ(run.out, skip + skip + skip);  // sub, link, Marked
}

// Without copies there is no earlier step that could reveal a bad output folder, so the batch has
// to check it first. One output does not exist and the other is a regular file; both must end in
// an error that names them, with no picture done and the base unchanged.
TEST_F(recursiveTest, withoutCopiesAnUnusableOutputEndsTheBatchBeforeAnything) {
    writeBytes(dir / "a-file", "x");
    const auto before = treeOf(base);
    for (const fs::path& output : {dir / "missing", dir / "a-file"}) {
        SCOPED_TRACE(output.string());
        const batchRun run = runWith(base, mark, output, settingsWith(outputFormat::jpeg, false, true));
        ASSERT_TRUE(run.error);
        EXPECT_NE(run.error->find(output.filename().string()), std::string::npos) << *run.error;
        EXPECT_TRUE(run.observer.done.empty());
        EXPECT_EQ(treeOf(base), before);
    }
    // The missing output folder is reported, not created.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(recursiveTest, withoutCopiesAResultFolderThatCannotBeMadeEndsTheBatch) {
    const fs::path out = dir.folder("Out");
    // The result of sub/b.jpg needs a folder called sub in the output. A regular file of that name
    // makes creating it fail, although the output folder itself is usable.
    writeBytes(out / "sub", "a file where the results of sub/ would go");
    for (const outputFormat format : {outputFormat::png, outputFormat::jpeg}) {
        SCOPED_TRACE(int(format));
        const batchRun run = runWith(base, mark, out, settingsWith(format, false, true));
        ASSERT_TRUE(run.error);
        // sub/b.jpg is a picture: its result cannot be written, which is no reason to skip it.
        EXPECT_TRUE(run.error->starts_with("cannot write into " + (out / "sub").native() + ": ")) << *run.error;
        EXPECT_EQ(std::count(run.observer.skipped.begin(), run.observer.skipped.end(), "sub/b.jpg"), 0);
        // The file in the way is left as it was, neither replaced nor removed to make room.
        EXPECT_EQ(readBytes(out / "sub"), "a file where the results of sub/ would go");
    }
}

// A sub-folder walked at the start and gone by the time a pass lists it is named, not passed over
// in silence: its pictures are missing from the results.
TEST_F(recursiveTest, aSubFolderThatVanishedBeforeAPassGetsASkipLineNamingIt) {
    // Passes the call on to recordingObserver before noting the reason, so `skipped` and `reasons`
    // grow together and an index found in one is valid in the other.
    struct reasonsHeard : recordingObserver {
        std::vector<std::string> reasons;
        void entrySkipped(const fs::path& name, const std::string& reason) override {
            recordingObserver::entrySkipped(name, reason);
            reasons.push_back(reason);
        }
    };
    struct row {
        const char* pass;
        bool copies;
        std::function<void(const batchJob&)> run;
    };
    // The passes are called directly because the folder has to vanish between the walk and the
    // pass, a moment a whole batch gives no chance to step into.
    const row rows[] = {
        {"conversion", true, [](const batchJob& job) { runConversionPass(job); }},
        {"watermark", true, [](const batchJob& job) { runWatermarkPass(job, copiesMade{}); }},
        {"without copies", false, [](const batchJob& job) { runDirectPass(job); }},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.pass);
        const fs::path out = dir.folder(std::string("out ") + row.pass);
        // The row before removed this folder, so it is made again. That has to happen before
        // passJob is built, since the job already holds the finished walk.
        save(solid(10, 10, {4, 5, 6}), dir.folder("Pictures/sub/deeper") / "c.png");
        reasonsHeard heard;
        outputSettings settings = settingsWith(outputFormat::png, row.copies, true);
        const passJob pass(base, out, watermarkImage::open(mark), heard, 1, settings);
        // Proves that the walk saw the folder. Without this, a folder never listed at all would
        // look like one that vanished.
        ASSERT_TRUE(pass.job.walk.walked.contains("sub/deeper"));
        fs::remove_all(base / "sub" / "deeper");
        const capturedBatch run = captureBatch([&] { row.run(pass.job); });
        ASSERT_FALSE(run.error) << *run.error;
        const auto at = std::find(heard.skipped.begin(), heard.skipped.end(), "sub/deeper");
        ASSERT_NE(at, heard.skipped.end()) << ::testing::PrintToString(heard.skipped);
        // The position in `skipped` picks the matching reason, which has to give the full path and
        // not just the relative name.
        const std::string& reason = heard.reasons[std::size_t(at - heard.skipped.begin())];
        EXPECT_NE(reason.find((base / "sub" / "deeper").native()), std::string::npos) << reason;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), std::ptrdiff_t(heard.skipped.size()))
            << "a skip line for each";
    }
}

}  // namespace
}  // namespace pelmora

namespace pelmora {
namespace {

// exiftool reads metadata with code of its own, so the check does not trust our writer or libvips.
bool haveExiftool() { return runCommand({"sh", "-c", "command -v exiftool"}).exitCode == 0; }

// A tag the file does not hold is an empty string, so tests can compare with "" instead of
// handling a missing value.
struct foundTags {
    std::string artist, gpsLatitude, description, caption, orientation;
};

// One exiftool run for all files (it starts slowly): a tab-separated line per file, "-" when absent.
std::vector<foundTags> tagsOf(const std::vector<fs::path>& files) {
    // -T prints one tab-separated line per file, -n gives plain numbers and -f prints "-" for a
    // missing tag, which keeps the columns in place. The order of the tags here is the order in
    // which the fields are read below.
    std::vector<std::string> command{"exiftool",         "-T",
                                     "-n",               "-f",
                                     "-EXIF:Artist",     "-GPS:GPSLatitude",
                                     "-XMP:Description", "-IPTC:Caption-Abstract",
                                     "-EXIF:Orientation"};
    // The lines come back in the order of the files, and callers match them by position.
    for (const fs::path& file : files) command.push_back(file);
    const commandResult run = runCommand(command);
    std::vector<foundTags> found;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell == "-" ? "" : cell);
        // Guards the five accesses below: a line with fewer cells, such as one whose last cell is
        // empty, is filled up with empty strings.
        fields.resize(5);
        found.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return found;
}

class keptMetadataTest : public outputOptionsTest {};

// Covers what each setting keeps in each format. `off` drops all four kinds, and `noGps` differs
// from `all` in the position alone. The IPTC caption is expected in JPEG results and nowhere else,
// even when everything is kept.
TEST_F(keptMetadataTest, exifXmpAndIptcAsAsked) {
    if (!haveExiftool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    struct row {
        const char* what;
        outputFormat format;
        bool copies;
        metadataKeeping keeping;
        const char* result;
        bool exif, gps, xmp, iptc;
    };
    const auto off = metadataKeeping::off, all = metadataKeeping::all, noGps = metadataKeeping::noGps;
    const row rows[] = {
        {"png copies, off", outputFormat::png, true, off, "p.jpg.png", false, false, false, false},
        {"png copies, all", outputFormat::png, true, all, "p.jpg.png", true, true, true, false},
        {"png copies, no gps", outputFormat::png, true, noGps, "p.jpg.png", true, false, true, false},
        {"png direct, all", outputFormat::png, false, all, "p.jpg.png", true, true, true, false},
        {"jpeg, off", outputFormat::jpeg, false, off, "p.jpg", false, false, false, false},
        {"jpeg, all", outputFormat::jpeg, false, all, "p.jpg", true, true, true, true},
        {"jpeg, no gps", outputFormat::jpeg, false, noGps, "p.jpg", true, false, true, true},
        {"webp, off", outputFormat::webp, false, off, "p.webp", false, false, false, false},
        {"webp, all", outputFormat::webp, false, all, "p.webp", true, true, true, false},
        {"webp, no gps", outputFormat::webp, false, noGps, "p.webp", true, false, true, false},
        {"avif, all", outputFormat::avif, false, all, "p.avif", true, true, true, false},
        {"same, all", outputFormat::same, false, all, "p.jpg", true, true, true, true},
    };
    // Turned a quarter by its EXIF: stored 64 x 48, shown 48 x 64.
    const fs::path source = dir / "tagged.jpg";
    save(quadrants(64, 48), source);
    // The "#" after a tag name sets the raw number, so 6 is stored as it stands. The source
    // carries one tag of each kind the table asks about.
    const commandResult tagged = runCommand({"exiftool", "-q", "-overwrite_original", "-Orientation#=6",
                                             "-Artist=Jane Roe", "-GPSLatitude=48.85", "-GPSLatitudeRef=N",
                                             "-XMP-dc:Description=a stamped view",
                                             "-IPTC:Caption-Abstract=caption here", source});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err;
    struct check {
        // Points into `rows`, so that the table entry is at hand once all files are read together.
        const row* expected;
        fs::path file;
    };
    std::vector<check> checks;
    int n = 0;
    for (const row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path base = dir.folder("base" + std::to_string(n)), out = dir.folder("out" + std::to_string(n));
        ++n;
        fs::copy_file(source, base / "p.jpg");
        outputSettings settings = settingsWith(row.format, row.copies);
        settings.metadata = row.keeping;
        const batchRun run = runWith(base, mark, out, settings);
        ASSERT_FALSE(run.error) << *run.error;
        checks.push_back({&row, out / row.result});
        // The copy in the base is held to the same rule as the result: a tag that should be
        // dropped may not survive in the intermediate file either.
        if (row.copies) checks.push_back({&row, base / "p.jpg.png"});
    }
    std::vector<fs::path> files;
    for (const check& check : checks) files.push_back(check.file);
    const std::vector<foundTags> found = tagsOf(files);
    // Has to stop the test, since the loop below uses one index for both lists.
    ASSERT_EQ(found.size(), checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const row& row = *checks[i].expected;
        SCOPED_TRACE(std::string(row.what) + ": " + checks[i].file.string());
        EXPECT_EQ(found[i].artist, row.exif ? "Jane Roe" : "");
        EXPECT_EQ(!found[i].gpsLatitude.empty(), row.gps) << found[i].gpsLatitude;
        EXPECT_EQ(found[i].description, row.xmp ? "a stamped view" : "");
        EXPECT_EQ(found[i].caption, row.iptc ? "caption here" : "");
        // The pixels are upright, so a viewer must not turn them again.
        EXPECT_TRUE(found[i].orientation.empty() || found[i].orientation == "1") << found[i].orientation;
        const VImage result = load(checks[i].file);
        // Width and height have changed places against the stored 64 x 48, which shows that the
        // turn was applied to the pixels.
        EXPECT_EQ(result.width(), 48);
        EXPECT_EQ(result.height(), 64);
    }
}

// Without GPS means no position anywhere: neither EXIF's GPS block nor XMP's own GPS tags, in each
// format that holds them. exiftool names every tag whose name says GPS, in whichever block.
TEST_F(keptMetadataTest, withoutGpsNoPositionIsLeftInAnyFormat) {
    if (!haveExiftool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    struct row {
        outputFormat format;
        const char* source;
        const char* result;
    };
    // A TIFF source is used for the last row because `same` then writes TIFF, a format the other
    // rows do not reach.
    const row rows[] = {{outputFormat::jpeg, "p.jpg", "p.jpg"},
                        {outputFormat::webp, "p.jpg", "p.webp"},
                        {outputFormat::avif, "p.jpg", "p.avif"},
                        {outputFormat::same, "p.tif", "p.tif"}};
    for (const char* source : {"tagged.jpg", "tagged.tif"}) {
        save(quadrants(24, 16), dir / source);
        // The position is written twice, once into EXIF and once into XMP, so removing the EXIF
        // block alone would not be enough to pass.
        const commandResult tagged =
            runCommand({"exiftool", "-q", "-overwrite_original", "-GPSLatitude=48.85", "-GPSLatitudeRef=N",
                        "-XMP-exif:GPSLatitude=48.85 N", "-XMP-dc:Description=a stamped view", dir / source});
        ASSERT_EQ(tagged.exitCode, 0) << tagged.err;
    }
    int n = 0;
    for (const row& row : rows)
        for (const metadataKeeping keeping : {metadataKeeping::all, metadataKeeping::noGps}) {
            const bool withGps = keeping == metadataKeeping::all;
            SCOPED_TRACE(std::string(row.result) + (withGps ? ", all" : ", no gps"));
            const fs::path base = dir.folder("gps base" + std::to_string(n));
            const fs::path out = dir.folder("gps out" + std::to_string(n));
            ++n;
            // The extension of the row's source chooses between tagged.jpg and tagged.tif.
            fs::copy_file(dir / (std::string("tagged") + fs::path(row.source).extension().native()), base / row.source);
            outputSettings settings = settingsWith(row.format, false);
            settings.metadata = keeping;
            const batchRun run = runWith(base, mark, out, settings);
            ASSERT_FALSE(run.error) << *run.error;
            // The wildcard matches tag names containing GPS in any group, -a also shows
            // duplicates, and -G1 names the group, so a failure tells which block still held the
            // position.
            const commandResult tags = runCommand({"exiftool", "-a", "-G1", "-s", "-*GPS*", out / row.result});
            ASSERT_EQ(tags.exitCode, 0) << tags.err;
            // With everything kept the position is there, so its absence below is the option's doing.
            EXPECT_EQ(tags.out.find("GPSLatitude") != std::string::npos, withGps) << tags.out;
        }
}

// A PNG-named picture is turned upright like any other, so its kept tag must no longer turn it.
// libvips's encoders write a resolution whatever the picture held; a picture whose file held none
// must not get an invented 72 or 25.4 dpi, as its PNG result gets none. Sources made and results
// read by ImageMagick and exiftool, not libvips.
TEST_F(keptMetadataTest, noResolutionIsInventedInOtherFormats) {
    if (!haveExiftool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const fs::path base = dir.folder("base");
    // An empty density means the file stores no resolution. The stems all differ because JPEG and
    // WebP results drop the extension; two equal ones would compete for one result name, and one
    // would be skipped.
    for (const auto& [name, density] : std::vector<std::pair<std::string, std::string>>{
             {"t.tiff", ""}, {"g.gif", ""}, {"n.png", ""}, {"dt.tiff", "300"}, {"dj.jpg", "300"}}) {
        std::vector<std::string> arguments{"-size", "24x16", "xc:#336699", "-strip"};
        if (!density.empty()) arguments.insert(arguments.end(), {"-units", "PixelsPerInch", "-density", density});
        arguments.push_back((base / name).native());
        ASSERT_TRUE(imageMagickConvert(arguments)) << name;
    }
    struct row {
        outputFormat format;
        const char* result;
        const char* resolution;  // exiftool's XResolution, YResolution, ResolutionUnit (1 none, 2 inch)
    };
    // Without a density the result may hold a bare 1:1 ratio with no unit. With one, 300 and the
    // inch unit have to come through in JPEG, WebP and TIFF.
    const row rows[] = {
        {outputFormat::jpeg, "t.jpg", "1\t1\t1"}, {outputFormat::jpeg, "n.jpg", "1\t1\t1"},
        {outputFormat::jpeg, "g.jpg", "1\t1\t1"},  {outputFormat::jpeg, "dt.jpg", "300\t300\t2"},
        {outputFormat::webp, "t.webp", "1\t1\t1"}, {outputFormat::webp, "n.webp", "1\t1\t1"},
        {outputFormat::webp, "dj.webp", "300\t300\t2"}, {outputFormat::same, "t.tiff", "1\t1\t1"},
        {outputFormat::same, "dt.tiff", "300\t300\t2"},    {outputFormat::same, "dj.jpg", "300\t300\t2"},
    };
    // One batch per format converts all five sources, and the rows of that format are then checked
    // against its folder. Although copies are allowed, these formats make none, so the base is the
    // same for the next batch.
    for (const outputFormat format : {outputFormat::jpeg, outputFormat::webp, outputFormat::same}) {
        const fs::path out = dir.folder("out " + std::to_string(int(format)));
        const batchRun run = runWith(base, mark, out, settingsWith(format));
        ASSERT_FALSE(run.error) << *run.error;
        for (const row& row : rows) {
            if (row.format != format) continue;
            SCOPED_TRACE(row.result);
            const commandResult tags = runCommand(
                {"exiftool", "-T", "-n", "-f", "-XResolution", "-YResolution", "-ResolutionUnit", out / row.result});
            EXPECT_EQ(tags.out, std::string(row.resolution) + "\n");
        }
    }
}

TEST_F(keptMetadataTest, aPngNamedPictureTurnedUprightKeepsItsTagsButNotItsTurn) {
    if (!haveExiftool()) GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
    const fs::path base = dir.folder("base");
    save(quadrants(64, 48), base / "r.png");
    // The turn and the artist are written into the PNG itself, so that one batch can be seen
    // dropping the first and keeping the second.
    ASSERT_EQ(runCommand({"exiftool", "-q", "-overwrite_original", "-Orientation#=6", "-Artist=Jane Roe", base / "r.png"})
                  .exitCode,
              0);
    std::vector<fs::path> files;
    // Both kinds of result are made from the same PNG, once with the name it has and once with the
    // extension replaced.
    for (const outputFormat format : {outputFormat::png, outputFormat::jpeg}) {
        const fs::path out = dir.folder("out-" + std::string(outputFormatName(format)));
        outputSettings settings = settingsWith(format, false);
        settings.metadata = metadataKeeping::all;
        const batchRun run = runWith(base, mark, out, settings);
        ASSERT_FALSE(run.error) << *run.error;
        files.push_back(out / (format == outputFormat::png ? "r.png" : "r.jpg"));
    }
    const std::vector<foundTags> found = tagsOf(files);
    ASSERT_EQ(found.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].string());
        EXPECT_TRUE(found[i].orientation.empty() || found[i].orientation == "1") << found[i].orientation;
        EXPECT_EQ(found[i].artist, "Jane Roe");
        // Stored as 64 x 48, the picture has to come out 48 wide. Together with the orientation
        // check above, this rules out a tag that was dropped without turning the pixels.
        EXPECT_EQ(load(files[i]).width(), 48);
        EXPECT_EQ(load(files[i]).height(), 64);
    }
}

}  // namespace
}  // namespace pelmora
