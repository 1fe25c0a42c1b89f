// Whatever lies in a user's folder, the batch ends in one of the outcomes its passes allow: a skip
// line for a non-PNG name, the batch's error naming the entry for a PNG name, or a copy (and its
// watermarked result) that decodes. Each case runs the command line in its own process with a
// time limit, so a crash or a hang fails the case instead of the test run.
#include "batch/conversionPass.hpp"
#include "batch/entryNames.hpp"
#include "reading/formats/icnsReader.hpp"
#include "imageLibrary.hpp"
#include "pelmora.hpp"
#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"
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
#include <zlib.h>

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using vips::VImage;
using namespace std::chrono_literals;

// Generous: the sanitizer build runs several times slower, and a hang is what it must catch.
constexpr auto caseTimeLimit = 120s;

// --- Pictures and damaged pictures, as bytes ------------------------------------------------------

// Noise, so that every byte of the compressed data matters and a cut removes real pixels.
VImage detailedPicture(int width, int height, int bands) {
    VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("mean", 128.0)->set("sigma", 60.0)->set("seed", 7));
    std::vector<VImage> channels(std::size_t(bands), noise);
    for (int band = 1; band < bands; ++band) channels[std::size_t(band)] = noise.rot180().flip(VIPS_DIRECTION_HORIZONTAL) + band * 40;
    return VImage::bandjoin(channels).cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set(
        "interpretation", bands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W));
}

std::string encoded(const VImage& image, const char* suffix) {
    void* data = nullptr;
    std::size_t size = 0;
    image.write_to_buffer(suffix, &data, &size);
    std::string bytes(static_cast<const char*>(data), size);
    g_free(data);
    return bytes;
}

std::string pngOf(const VImage& image) { return encoded(image, ".png"); }

std::string viaImageMagick(const VImage& image, const std::string& format) {
    const tempDir scratch;
    save(image, scratch / "source.png");
    const fs::path target = scratch / ("picture." + format);
    if (!imageMagickConvert({(scratch / "source.png").native(), target.native()}))
        throw std::runtime_error("ImageMagick cannot write " + format);
    return readBytes(target);
}

void appendBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift & 0xFF);
}

std::string icnsElement(const char* type, const std::string& payload) {
    std::string out(type, 4);
    appendBigEndian32(out, std::uint32_t(payload.size() + 8));
    return out + payload;
}

std::string icnsFile(const std::vector<std::string>& elements) {
    std::string body;
    for (const auto& element : elements) body += element;
    std::string out = "icns";
    appendBigEndian32(out, std::uint32_t(body.size() + 8));
    return out + body;
}

// A 64 x 64 PNG element and an older 16 x 16 raw RGB element with its mask.
std::string icnsBytes() {
    std::string rgb(std::size_t{16} * 16 * 3, '\0'), mask(std::size_t{16} * 16, '\xC0');
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = char(i * 7 % 251);
    return icnsFile({icnsElement("icp6", pngOf(detailedPicture(64, 64, 4))), icnsElement("is32", rgb),
                     icnsElement("s8mk", mask)});
}

std::string pictureBytes(const std::string& format) {
    const VImage rgb = detailedPicture(96, 64, 3), rgba = detailedPicture(96, 64, 4);
    if (format == "jpeg") return encoded(rgb, ".jpg[Q=90]");
    if (format == "png") return pngOf(rgba);
    if (format == "gif") return encoded(rgb, ".gif");
    if (format == "tiff") return encoded(rgb, ".tif[compression=deflate]");
    if (format == "webp") return encoded(rgba, ".webp[Q=90]");
    if (format == "ico") return viaImageMagick(detailedPicture(48, 48, 4), "ico");
    if (format == "icns") return icnsBytes();
    throw std::invalid_argument(format);
}

std::string truncated(std::string bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// `count` single-bit flips past the first `from` bytes, at positions fixed by `seed`.
std::string bitFlipped(std::string bytes, unsigned seed, int count, std::size_t from) {
    std::mt19937 random(seed);
    for (int flip = 0; flip < count; ++flip) {
        const std::size_t at = from + random() % (bytes.size() - from);
        bytes[at] = char(bytes[at] ^ (1 << (random() % 8)));
    }
    return bytes;
}

std::string garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = char(random());
    return bytes;
}

// --- Pictures whose header claims far more pixels than their few hundred bytes hold ---------------

std::uint32_t crcOf(const std::string& bytes) {
    return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

std::string pngChunk(const std::string& type, const std::string& data) {
    std::string out;
    appendBigEndian32(out, std::uint32_t(data.size()));
    out += type + data;
    appendBigEndian32(out, crcOf(type + data));
    return out;
}

std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::string header;
    appendBigEndian32(header, width);
    appendBigEndian32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    const std::string rows = encoded(detailedPicture(8, 8, 3), ".png");  // some deflated bytes
    return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + pngChunk("IDAT", rows.substr(40, 200)) + pngChunk("IEND", "");
}

void putLittle(std::string& bytes, std::size_t at, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + std::size_t(i)] = char(value >> (8 * i) & 0xFF);
}

void putBig(std::string& bytes, std::size_t at, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + std::size_t(i)] = char(value >> (8 * (count - 1 - i)) & 0xFF);
}

// A small real picture of `format` with its header's size fields rewritten.
std::string claiming(const std::string& format) {
    const VImage small = detailedPicture(16, 12, 3);
    if (format == "png") return pngClaiming(100000, 100000);
    if (format == "jpeg") {
        std::string bytes = encoded(small, ".jpg");
        const std::size_t frame = bytes.find("\xFF\xC0");
        putBig(bytes, frame + 5, 65000, 2), putBig(bytes, frame + 7, 65000, 2);
        return bytes;
    }
    if (format == "gif") {
        std::string bytes = encoded(small, ".gif");
        putLittle(bytes, 6, 65000, 2), putLittle(bytes, 8, 65000, 2);
        // The frame's own size too: past the colour table and the extension blocks.
        const auto flags = std::uint8_t(bytes[10]);
        std::size_t at = 13 + (flags & 0x80 ? 3u << ((flags & 7) + 1) : 0);
        while (bytes[at] == '\x21') {
            at += 2;
            while (bytes[at] != '\0') at += std::uint8_t(bytes[at]) + 1u;
            ++at;
        }
        putLittle(bytes, at + 5, 65000, 2), putLittle(bytes, at + 7, 65000, 2);
        return bytes;
    }
    if (format == "tiff") {
        std::string bytes = encoded(small, ".tif");  // little-endian, as libvips writes on this machine
        std::size_t offset = 0;
        for (int i = 3; i >= 0; --i) offset = offset << 8 | std::uint8_t(bytes[4 + std::size_t(i)]);
        const int entries = std::uint8_t(bytes[offset]) | std::uint8_t(bytes[offset + 1]) << 8;
        for (int i = 0; i < entries; ++i) {
            const std::size_t entry = offset + 2 + 12 * std::size_t(i);
            const int tag = std::uint8_t(bytes[entry]) | std::uint8_t(bytes[entry + 1]) << 8;
            if (tag == 256 || tag == 257 || tag == 278)
                putLittle(bytes, entry + 2, 4, 2), putLittle(bytes, entry + 4, 1, 4), putLittle(bytes, entry + 8, 100000, 4);
        }
        return bytes;
    }
    if (format == "webp") {
        // The extended header's canvas holds 24-bit sizes; the frame inside stays small.
        std::string bytes = encoded(small, ".webp[lossless=true]");
        std::string extended("VP8X\x0A\0\0\0\0\0\0\0", 12);
        extended.resize(18);
        putLittle(extended, 12, 99999, 3), putLittle(extended, 15, 99999, 3);
        bytes.insert(12, extended);
        putLittle(bytes, 4, bytes.size() - 8, 4);
        return bytes;
    }
    if (format == "bmp") {
        std::string bytes = viaImageMagick(small, "bmp");
        putLittle(bytes, 18, 100000, 4), putLittle(bytes, 22, 100000, 4);
        return bytes;
    }
    if (format == "psd") {
        std::string bytes = viaImageMagick(small, "psd");
        putBig(bytes, 14, 30000, 4), putBig(bytes, 18, 30000, 4);
        return bytes;
    }
    if (format == "sgi") {
        std::string bytes = viaImageMagick(small, "sgi");
        putBig(bytes, 6, 65000, 2), putBig(bytes, 8, 65000, 2);
        return bytes;
    }
    if (format == "pcx") {
        std::string bytes = viaImageMagick(small, "pcx");
        putLittle(bytes, 4, 0, 4), putLittle(bytes, 8, 64999, 2), putLittle(bytes, 10, 64999, 2);
        return bytes;
    }
    if (format == "tga") {
        std::string bytes = viaImageMagick(small, "tga");
        putLittle(bytes, 12, 65000, 2), putLittle(bytes, 14, 65000, 2);
        return bytes;
    }
    if (format == "dds") {
        std::string bytes = viaImageMagick(small, "dds");
        putLittle(bytes, 12, 100000, 4), putLittle(bytes, 16, 100000, 4);
        return bytes;
    }
    if (format == "ico") {
        const std::string png = pngClaiming(100000, 100000);
        std::string bytes("\0\0\1\0\1\0" "\0\0\0\0\1\0\x20\0", 14);
        bytes += std::string(8, '\0');
        putLittle(bytes, 14, png.size(), 4), putLittle(bytes, 18, 22, 4);
        return bytes + png;
    }
    if (format == "icns") return icnsFile({icnsElement("ic10", pngClaiming(100000, 100000))});
    if (format == "xpm") return "/* XPM */\nstatic char *x[] = {\n\"100000 100000 1 1\",\n\"  c black\",\n\"    \"\n};\n";
    if (format == "xbm") return "#define x_width 100000\n#define x_height 100000\nstatic char x_bits[] = {\n0x00, 0x00 };\n";
    if (format == "ppm") return "P6\n100000 100000\n255\n" + garbage(300, 1);
    if (format == "jpeg2000") {
        std::string bytes = encoded(small, ".jp2");
        const std::size_t size = bytes.find("\xFF\x51");
        putBig(bytes, size + 6, 100000, 4), putBig(bytes, size + 10, 100000, 4);
        const std::size_t header = bytes.find("ihdr");
        putBig(bytes, header + 4, 100000, 4), putBig(bytes, header + 8, 100000, 4);
        return bytes;
    }
    throw std::invalid_argument(format);
}

// --- The table ------------------------------------------------------------------------------------

enum class outcome {
    skipped,             // one skip line, nothing written
    batchFails,          // exit 1 with the batch's error naming the entry, nothing written
    copied,              // a copy beside it and its watermarked result, both decodable
    skippedOrCopied,     // damaged data that may still decode: either of the two, never a crash
    failsOrWatermarked,  // the same for a PNG name: the batch's error, or a decodable result
};

using maker = std::function<void(const fs::path& entry)>;

struct badInput {
    const char* label;
    std::string entry;  // the entry's name in the base folder (bytes)
    maker make;
    outcome expected;
    std::string words = {};  // to be found in the error or skip reason
};

maker bytesOf(const std::function<std::string()>& bytes) {
    return [bytes](const fs::path& entry) { writeBytes(entry, bytes()); };
}

maker symlinkTo(const fs::path& target) {
    return [target](const fs::path& entry) { fs::create_symlink(target, entry); };
}

maker folder() {
    return [](const fs::path& entry) { fs::create_directory(entry); };
}

maker fifo() {
    return [](const fs::path& entry) { ASSERT_EQ(::mkfifo(entry.c_str(), 0644), 0); };
}

std::string pdfBytes() {
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 60 40] >> endobj\n"
           "trailer << /Root 1 0 R >>\n%%EOF\n";
}

std::string svgBytes() {
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"40\">"
           "<rect width=\"60\" height=\"40\" fill=\"red\"/></svg>\n";
}

const std::vector<std::string> damageableFormats{"jpeg", "png", "gif", "tiff", "webp", "ico", "icns"};
const std::map<std::string, std::string> extensionOf{
    {"jpeg", "jpg"}, {"png", "png"}, {"gif", "gif"}, {"tiff", "tif"}, {"webp", "webp"}, {"ico", "ico"}, {"icns", "icns"},
    {"bmp", "bmp"}, {"psd", "psd"}, {"sgi", "sgi"}, {"pcx", "pcx"}, {"tga", "tga"}, {"dds", "dds"}, {"xpm", "xpm"},
    {"xbm", "xbm"}, {"ppm", "ppm"}, {"jpeg2000", "jp2"}};

std::string nonPng(const std::string& format) { return extensionOf.at(format) == "png" ? "pic" : extensionOf.at(format); }

std::vector<badInput> damagedRows() {
    std::vector<badInput> rows;
    for (const std::string& format : damageableFormats) {
        const std::string ext = nonPng(format);
        const auto whole = [format] { return pictureBytes(format); };
        rows.push_back({"", "truncated." + ext, bytesOf([whole] { return truncated(whole()); }), outcome::skipped});
        rows.push_back({"", "truncated-" + ext + ".png", bytesOf([whole] { return truncated(whole()); }), outcome::batchFails});
        // A few flips in the data, many flips, and flips among the header's first bytes.
        struct flips {
            const char* kind;
            unsigned seed;
            int count;
            std::size_t from;
        };
        for (const flips& flip : {flips{"few", 1, 3, 64}, flips{"many", 2, 60, 16}, flips{"header", 3, 4, 0}}) {
            const auto flipped = [whole, flip] { return bitFlipped(whole(), flip.seed, flip.count, flip.from); };
            rows.push_back({"", "flipped-" + std::string(flip.kind) + "." + ext, bytesOf(flipped), outcome::skippedOrCopied});
            rows.push_back({"", "flipped-" + std::string(flip.kind) + "-" + ext + ".png", bytesOf(flipped),
                            outcome::failsOrWatermarked});
        }
    }
    return rows;
}

std::vector<badInput> absurdSizeRows() {
    std::vector<badInput> rows;
    for (const auto& [format, ext] : extensionOf) {
        // libwebp itself refuses a canvas larger than the frame inside it, before any size is known.
        const std::string words = format == "webp" ? "not a picture or damaged" : "claims";
        const auto bytes = [kind = format] { return claiming(kind); };
        rows.push_back({"", "huge." + (ext == "png" ? std::string("pic") : ext), bytesOf(bytes), outcome::skipped, words});
        // Without its extension a Targa file is not known for one.
        rows.push_back({"", "huge-" + ext + ".png", bytesOf(bytes), outcome::batchFails, format == "tga" ? "not a picture" : words});
    }
    return rows;
}

std::vector<badInput> otherRows() {
    const auto jpeg = [] { return pictureBytes("jpeg"); };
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
        {"pdf", "document.pdf", bytesOf(pdfBytes), outcome::skipped},
        {"pdfNamedPng", "document.png", bytesOf(pdfBytes), outcome::batchFails, "not a picture"},
        {"svg", "drawing.svg", bytesOf(svgBytes), outcome::skipped},
        {"svgNamedPng", "drawing.png", bytesOf(svgBytes), outcome::batchFails, "not a picture"},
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

std::string labelFor(const badInput& row) {
    if (*row.label) return row.label;
    std::string label;
    for (const char c : row.entry) label += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return label;
}

// --- Running a case ------------------------------------------------------------------------------

struct folderEntry {
    std::string kind;  // "file", "folder", "link" or "other"
    std::string content;
};

// Like snapshot(), but never follows links, so loops and dangling links are recorded as they are.
std::map<std::string, folderEntry> entriesOf(const fs::path& dir) {
    std::map<std::string, folderEntry> entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const fs::file_status status = entry.symlink_status();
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
        const VImage image = load(file);
        (void)image.avg();
        return image.width() > 0;
    } catch (const vips::VError&) {
        vips_error_clear();
        return false;
    }
}

void PrintTo(const badInput& row, std::ostream* out) { *out << row.entry; }

class badInputs : public ::testing::TestWithParam<badInput> {};

TEST_P(badInputs, endInAnOutcomeThePassesAllow) {
    const badInput& row = GetParam();
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), out = scratch.folder("out");
    save(solid(8, 8, {200, 128}), scratch / "mark.png");
    row.make(base / row.entry);
    if (::testing::Test::HasFatalFailure()) return;
    const auto before = entriesOf(base);

    const limitedCommandResult run =
        runCommandWithin({PELMORA_CLI_PATH, base.native(), (scratch / "mark.png").native(), out.native()}, caseTimeLimit);
    const std::string context = "entry " + row.entry + "\nstdout: " + run.out + "\nstderr: " + run.err;

    ASSERT_FALSE(run.timedOut) << "hung\n" << context;
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "crashed (exit " << run.exitCode << ")\n" << context;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << context;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << context;

    // No original changed or went missing, and no temporary file stayed behind.
    const auto after = entriesOf(base);
    for (const auto& [name, seen] : before) {
        ASSERT_TRUE(after.count(name)) << name << " went missing\n" << context;
        EXPECT_TRUE(after.at(name).kind == seen.kind && after.at(name).content == seen.content) << name << " changed\n" << context;
    }
    for (const fs::path& dir : {base, out})
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_NE(entry.path().filename().native().rfind(".pelmora-", 0), 0u) << entry.path() << "\n" << context;

    const std::string copyName = row.entry + ".png";
    const bool pngName = isPngName(row.entry);
    outcome seen = row.expected;
    if (seen == outcome::skippedOrCopied) seen = run.out.empty() ? outcome::copied : outcome::skipped;
    if (seen == outcome::failsOrWatermarked) seen = run.exitCode == 1 ? outcome::batchFails : outcome::copied;

    switch (seen) {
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
        EXPECT_NE(run.err.find("pelmora-cli: cannot read " + (base / row.entry).native()), std::string::npos)
            << "the error does not name the entry\n" << context;
        break;
    case outcome::copied:
    case outcome::skippedOrCopied:
    case outcome::failsOrWatermarked: {
        EXPECT_EQ(run.exitCode, 0) << context;
        EXPECT_EQ(run.out, "") << context;
        const std::string result = pngName ? row.entry : copyName;
        if (!pngName) {
            EXPECT_EQ(after.size(), before.size() + 1) << context;
            EXPECT_TRUE(decodes(base / copyName)) << "the copy does not decode\n" << context;
        }
        EXPECT_TRUE(decodes(out / result)) << "the watermarked result does not decode\n" << context;
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << context;
        break;
    }
    }
    if (!row.words.empty()) {
        EXPECT_NE(run.err.find(row.words), std::string::npos) << context;
    }
}

std::vector<badInput> allRows() {
    std::vector<badInput> rows = otherRows();
    for (auto& group : {damagedRows(), absurdSizeRows()}) rows.insert(rows.end(), group.begin(), group.end());
    return rows;
}

INSTANTIATE_TEST_SUITE_P(everyKind, badInputs, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<badInput>& info) { return labelFor(info.param); });

// --- Bad watermarks: the batch ends before anything is written ------------------------------------

struct badWatermark {
    const char* label;
    maker make;
    std::string words;
};

void PrintTo(const badWatermark& row, std::ostream* out) { *out << row.label; }

class badWatermarks : public ::testing::TestWithParam<badWatermark> {};

TEST_P(badWatermarks, endTheBatchBeforeAnythingIsWritten) {
    const badWatermark& row = GetParam();
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), out = scratch.folder("out"), mark = scratch / "mark.png";
    writeBytes(base / "a.jpg", pictureBytes("jpeg"));
    writeBytes(base / "b.png", pictureBytes("png"));
    row.make(mark);
    if (::testing::Test::HasFatalFailure()) return;
    const auto before = entriesOf(base);

    const limitedCommandResult run = runCommandWithin({PELMORA_CLI_PATH, base.native(), mark.native(), out.native()}, caseTimeLimit);
    const std::string context = "stdout: " + run.out + "\nstderr: " + run.err;
    ASSERT_FALSE(run.timedOut) << "hung\n" << context;
    EXPECT_EQ(run.exitCode, 1) << context;
    EXPECT_EQ(run.out, "") << context;
    EXPECT_NE(run.err.find("pelmora-cli: cannot "), std::string::npos) << context;
    EXPECT_NE(run.err.find(mark.native()), std::string::npos) << "the error does not name the watermark\n" << context;
    EXPECT_NE(run.err.find(row.words), std::string::npos) << context;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << context;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << context;
    const auto after = entriesOf(base);
    EXPECT_EQ(after.size(), before.size()) << context;
    for (const auto& [name, seen] : before) EXPECT_TRUE(after.count(name) && after.at(name).content == seen.content) << name;
    EXPECT_TRUE(fs::is_empty(out)) << context;
}

INSTANTIATE_TEST_SUITE_P(
    everyKind, badWatermarks,
    ::testing::Values(
        badWatermark{"empty", bytesOf([] { return std::string(); }), "empty"},
        badWatermark{"truncated", bytesOf([] { return truncated(pictureBytes("png")); }), "damaged"},
        badWatermark{"flippedData", bytesOf([] { return bitFlipped(pictureBytes("png"), 4, 40, 64); }), "damaged"},
        badWatermark{"garbage", bytesOf([] { return garbage(2000, 30); }), "not a picture"},
        badWatermark{"document", bytesOf(pdfBytes), "not a picture"},
        badWatermark{"drawing", bytesOf(svgBytes), "not a picture"},
        badWatermark{"claimsHugeSize", bytesOf([] { return pngClaiming(100000, 100000); }), "100000 x 100000"},
        badWatermark{"huge_bmp", bytesOf([] { return claiming("bmp"); }), "100000 x 100000"},
        badWatermark{"folder", folder(), "folder"},
        badWatermark{"namedPipe", fifo(), "not a regular file"},
        badWatermark{"symlinkLoop", symlinkTo("mark.png"), "symbolic links"},
        badWatermark{"brokenLink", symlinkTo("nowhere.png"), "does not exist"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Bombs met in-process: the watermark, and the limit itself --------------------------------------

TEST(decompressionBombs, aWatermarkClaimingTooManyPixelsEndsTheBatchBeforeAnythingIsWritten) {
    const tempDir scratch;
    const fs::path base = scratch.folder("base"), out = scratch.folder("out");
    save(detailedPicture(20, 10, 3), base / "a.jpg");
    writeBytes(scratch / "mark.png", pngClaiming(100000, 100000));
    const auto before = snapshot(base);
    try {
        imageManager::watermark(base, scratch / "mark.png", out);
        FAIL() << "the batch ran";
    } catch (const pelmoraError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find((scratch / "mark.png").native()), std::string::npos) << message;
        EXPECT_NE(message.find("100000 x 100000"), std::string::npos) << message;
    }
    EXPECT_EQ(snapshot(base), before);
    EXPECT_TRUE(fs::is_empty(out));
}

TEST(decompressionBombs, theLimitSitsJustAboveTheLargestPictureAllowed) {
    const tempDir scratch;
    static_assert(maxPicturePixels == std::uint64_t{1} << 28);
    const auto dds = [](std::uint32_t width, std::uint32_t height) {
        std::string bytes = viaImageMagick(detailedPicture(4, 4, 3), "dds");
        putLittle(bytes, 12, height, 4), putLittle(bytes, 16, width, 4);
        return bytes;
    };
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
        std::string message = "(opened)";
        try {
            (void)openPicture(file);
        } catch (const pelmoraError& error) {
            message = error.what();
        }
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
    const std::string png = truncated(pictureBytes("png"));
    writeBytes(scratch / "cut.png", png);
    const std::string icns = icnsFile({icnsElement("ic07", png)});
    const fs::path base = scratch.folder("base");
    constexpr int reads = 30;
    for (int i = 0; i < reads; ++i) writeBytes(base / ("cut" + std::to_string(i) + ".pic"), png);

    struct wayIn {
        const char* what;
        std::function<void()> read;
    };
    const std::vector<wayIn> ways{
        {"as a watermark", [&] { (void)watermarkImage::open(scratch / "cut.png"); }},
        {"for random access", [&] { (void)openPicture(scratch / "cut.png", pixelAccess::random).image.avg(); }},
        {"as an ICNS element", [&] { (void)decodeIcns(icns.data(), icns.size()); }},
    };
    for (const wayIn& way : ways) {
        int accepted = 0;
        for (int i = 0; i < reads; ++i) {
            try {
                way.read();
                ++accepted;
            } catch (const pelmoraError&) {
            }
        }
        EXPECT_EQ(accepted, 0) << way.what;
    }
    // The conversion pass, one truncated picture after another in the same batch.
    recordingObserver observer;
    ::testing::internal::CaptureStdout();
    runConversionPass(base, {}, observer);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(observer.copies.empty()) << observer.copies.size() << " copies made";
    EXPECT_EQ(observer.skipped.size(), std::size_t(reads));
}

// --- Loaders out of reach ---------------------------------------------------------------------------

TEST(blockedLoaders, onlyTheLoadersOfPicturesPelmoraOpensCanRun) {
    startImageLibrary();
    const tempDir scratch;
    writeBytes(scratch / "a.bmp", viaImageMagick(detailedPicture(8, 8, 3), "bmp"));
    writeBytes(scratch / "a.svg", svgBytes());
    writeBytes(scratch / "a.pdf", pdfBytes());
    writeBytes(scratch / "a.csv", "1,2,3\n4,5,6\n");
    writeBytes(scratch / "a.mat", "2 2\n1 2\n3 4\n");
    struct loaderRow {
        const char* what;
        std::function<VImage()> load;
    };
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
            ADD_FAILURE() << row.what << " was loaded";
        } catch (const vips::VError& error) {
            EXPECT_NE(std::string(error.what()).find("blocked"), std::string::npos) << row.what << ": " << error.what();
        }
        vips_error_clear();
    }
    // The one way into ImageMagick the reader uses still works, and so does picture opening.
    const std::string bmp = readBytes(scratch / "a.bmp");
    VipsBlob* blob = vips_blob_copy(bmp.data(), bmp.size());
    EXPECT_EQ(VImage::magickload_buffer(blob).width(), 8);
    vips_area_unref(VIPS_AREA(blob));
    EXPECT_EQ(openPicture(scratch / "a.bmp").image.width(), 8);
    for (const char* suffix : {".jpg", ".png", ".gif", ".tif", ".webp", ".jp2", ".ppm", ".hdr"}) {
        const fs::path file = scratch / (std::string("a") + suffix);
        save(detailedPicture(8, 8, 3), file);
        EXPECT_EQ(openPicture(file).image.width(), 8) << suffix;
    }
}

}  // namespace
}  // namespace pelmora::testing
