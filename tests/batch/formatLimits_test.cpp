// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A picture larger than its result's format holds, or than its encoder holds whole within the
// memory one picture may take, is refused beforehand with that limit, and the batch goes on,
// instead of failing in the encoder (or running the machine out of memory) after the picture is
// computed. Where the encoder can stream, a huge picture is streamed instead.
#include "saving/saveResult.hpp"
#include "support/fixtureBytes.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

const std::string cli = PELMORA_CLI_PATH;

TEST(formatLimits, aPictureWiderThanWebpHoldsIsSkippedWithTheLimit) {
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    save(solid(16383, 8, {9, 9, 9}), base / "widest.png");
    save(solid(8, 16384, {9, 9, 9}), base / "tall.png");
    const commandResult run = runCommand({cli, "--format", "webp", base, mark, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "This is not an image, but a folder, ignore this.\n");
    EXPECT_NE(run.err.find("skipped: not watermarked: " + (base / "tall.png").native() +
                           " is 8 x 16384 pixels, larger than the 16383 a side a WebP file holds"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(namesIn(out), std::set<std::string>{"widest.webp"});
}

struct refusalRow {
    const char* label;
    std::vector<std::string> options;
    int width, height;
    const char* result;   // the large picture's result
    bool written;         // once shrunk, it fits
    const char* refusal;  // after "skipped: not watermarked: BASE/big.png "; "": none
};

void PrintTo(const refusalRow& row, std::ostream* out) { *out << row.label; }

class encoderLimits : public ::testing::TestWithParam<refusalRow> {};

TEST_P(encoderLimits, refuseBeforehandOrFitOnceShrunk) {
    const refusalRow& row = GetParam();
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    save(solid(row.width, row.height, {9, 90, 200}), base / "big.png");
    save(solid(40, 30, {9, 90, 200}), base / "small.png");
    std::vector<std::string> command{cli};
    command.insert(command.end(), row.options.begin(), row.options.end());
    command.insert(command.end(), {base, mark, out});
    const commandResult run = runCommand(command);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The other picture is written either way.
    const fs::path result = row.result;
    EXPECT_TRUE(fs::exists(out / result.parent_path() / ("small" + result.extension().native()))) << run.err;
    EXPECT_EQ(fs::exists(out / result), row.written) << run.err;
    if (*row.refusal == '\0') {
        EXPECT_EQ(run.out, "") << run.err;
        return;
    }
    EXPECT_EQ(run.out, "This is not an image, but a folder, ignore this.\n");
    EXPECT_NE(run.err.find("skipped: not watermarked: " + (base / "big.png").native() + " " + row.refusal), std::string::npos)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    wholePictureEncoders, encoderLimits,
    ::testing::Values(
        refusalRow{"webpOverItsMemory", {"--format", "webp"}, 8500, 8000, "big.webp", false,
                   "is 8500 x 8000 pixels (68.0 megapixels), more than the 64.0 megapixels the WebP encoder holds whole "
                   "within 1536 MiB of memory (give another --format, or --max-size)"},
        refusalRow{"avifOverItsMemory", {"--format", "avif"}, 6001, 6000, "big.avif", false,
                   "is 6001 x 6000 pixels (36.0 megapixels), more than the 36.0 megapixels the AVIF encoder holds whole"},
        // Its result is what counts: shrunk, it fits.
        refusalRow{"webpShrunkToFit", {"--format", "webp", "--max-size", "1000"}, 8500, 8000, "big.webp", true, ""},
        refusalRow{"widerThanWebpButShrunk", {"--format", "webp", "--max-size", "2000"}, 16400, 20, "big.webp", true, ""},
        refusalRow{"renditionsEachJudged", {"--format", "avif", "--renditions", "6100,600"}, 6100, 6100, "600/big.avif",
                   true, "is 6100 x 6100 pixels (37.2 megapixels), more than the 36.0 megapixels the AVIF encoder"}),
    [](const auto& info) { return std::string(info.param.label); });

// The JPEG's start-of-frame marker: 0xC0 baseline, 0xC2 progressive.
int startOfFrame(const std::string& jpeg) {
    for (std::size_t at = 2; at + 4 <= jpeg.size();) {
        if (static_cast<unsigned char>(jpeg[at]) != 0xFF) return -1;
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return marker;
        at += 2 + ((std::size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8) | static_cast<unsigned char>(jpeg[at + 3]));
    }
    return -1;
}

TEST(formatLimits, aHugeJpegIsStreamedAsBaselineAndSmallerOnesStayProgressive) {
    const tempDir dir;
    const fs::path mark = dir / "logo.png", base = dir.folder("base"), out = dir.folder("out");
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    // 151.3 megapixels, just above where progressive coding would hold about 1 GB of coefficients.
    save(solid(12300, 12300, {9, 90, 200}), base / "huge.png");
    save(solid(400, 300, {9, 90, 200}), base / "photo.png");
    const commandResult run = runCommand({cli, "--format", "jpeg", base, mark, out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(startOfFrame(readBytes(out / "huge.jpg")), 0xC0);
    EXPECT_EQ(startOfFrame(readBytes(out / "photo.jpg")), 0xC2);
    // Read back whole by netpbm's reader.
    const commandResult shown =
        runCommand({"sh", "-c", "jpegtopnm \"$0\" | pnmfile", (out / "huge.jpg").native()});
    EXPECT_NE(shown.out.find("12300 by 12300"), std::string::npos) << shown.out << shown.err;
}

// A still WebP of `side` x `side` pixels whose one frame of 1x1 is an animation frame: its header
// claims the whole canvas, which is all a refusal beforehand reads.
std::string hugeWebp(unsigned side) {
    const std::string single = encoded(solid(1, 1, {9, 90, 200}), ".webp[lossless]");
    const std::size_t at = single.find("VP8L");
    const std::string frame = single.substr(at);
    const auto le = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int byte = 0; byte < bytes; ++byte) out += static_cast<char>((value >> (8 * byte)) & 0xFF);
        return out;
    };
    const std::string vp8x = "VP8X" + le(10, 4) + le(0x02, 1) + le(0, 3) + le(side - 1, 3) + le(side - 1, 3);
    const std::string anim = "ANIM" + le(6, 4) + le(0, 4) + le(0, 2);
    const std::string anmfBody = le(0, 3) + le(0, 3) + le(0, 3) + le(0, 3) + le(100, 3) + le(0, 1) + frame;
    const std::string anmf = "ANMF" + le(std::uint32_t(anmfBody.size()), 4) + anmfBody + (anmfBody.size() % 2 ? "\0" : "");
    const std::string body = "WEBP" + vp8x + anim + anmf;
    return "RIFF" + le(std::uint32_t(body.size()), 4) + body;
}

// A PNG header claiming an interlaced picture of `side` x `side` pixels at 16 bits RGBA; its
// reader would hold the whole of it before giving a row.
std::string interlacedPngClaiming(std::uint32_t side) {
    std::string header;
    for (const std::uint32_t value : {side, side})
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((value >> shift) & 0xFF);
    header += std::string("\x10\x06\x00\x00\x01", 5);
    return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + pngChunk("IDAT", std::string(64, '\0')) + pngChunk("IEND", "");
}

// Readers that decode a whole frame at once: beyond what fits, the entry is no picture to copy.
TEST(formatLimits, aPictureTooLargeToDecodeWithinTheBudgetIsNoPictureToCopy) {
    struct row {
        const char* name;
        std::string bytes;
        const char* reason;  // after "cannot read BASE/NAME: "
    };
    const row rows[] = {
        {"huge.webp", hugeWebp(13000),
         "it is 13000 x 13000 pixels (169.0 megapixels), more than the 160.0 megapixels a WebP picture is decoded in "
         "within 1536 MiB of memory"},
        {"scan", interlacedPngClaiming(16384),
         "it is 16384 x 16384 pixels, interlaced, 2.0 GiB once decoded, more than the 1280 MiB an interlaced PNG may "
         "take as it is decoded whole (save it without interlacing)"},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const tempDir dir;
        const fs::path mark = dir / "logo.png", base = dir.folder("base"), out = dir.folder("out");
        save(solid(20, 10, {255, 255, 255, 128}), mark);
        writeBytes(base / row.name, row.bytes);
        writeBytes(base / "fine.webp", hugeWebp(300));
        const commandResult run = runCommand({cli, base, mark, out});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "This is not an image, but a folder, ignore this.\n");
        EXPECT_NE(run.err.find("skipped: cannot read " + (base / row.name).native() + ": " + row.reason),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(namesIn(out), std::set<std::string>{"fine.webp.png"});
    }
}

// Out of memory, an encoder's failure names that cause, in the words its library gives it, and
// not the source as damaged.
TEST(formatLimits, anEncoderOutOfMemorySaysSo) {
    struct row {
        savedFormat format;
        const char* message;
        bool outOfMemory;
    };
    const row rows[] = {
        {savedFormat::avif, "heif: Unsupported feature: Unsupported color conversion (4.3003)", true},
        {savedFormat::avif, "heif: Cannot allocate memory for image plane (6.0)", true},
        {savedFormat::webp, "out of memory --- size == 48MB", true},
        {savedFormat::jpeg, "vips_threadset_run: Error creating thread", true},
        {savedFormat::webp, "webpsave: Unsupported color conversion", false},
        {savedFormat::avif, "heif: Encoder plugin generated an error: Unsupported bit depth (4.3001)", false},
        {savedFormat::jpeg, "target: write error; unix error: No space left on device", false},
    };
    for (const row& row : rows) EXPECT_EQ(encoderRanOutOfMemory(row.format, row.message), row.outOfMemory) << row.message;
}

}  // namespace
}  // namespace pelmora
