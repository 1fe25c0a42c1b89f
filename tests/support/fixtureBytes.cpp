// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "support/fixtureBytes.hpp"

#include "support/testSupport.hpp"

#include <algorithm>
#include <random>
#include <stdexcept>

#include <zlib.h>

namespace pelmora::testing {

namespace fs = std::filesystem;
using vips::VImage;

// Makes picture files as byte strings for tests, starting from seeded noise so that a given seed
// repeats the same picture. An image becomes bytes either through libvips in memory or through an
// outside converter working on files in a scratch folder. wholePicture and claimingHugeSize choose
// that route by format name, and the second then overwrites the size fields at their fixed or
// searched-for offsets. The damage helpers take their input by value, so the caller's bytes stay
// whole. A converter that fails throws instead of handing back a broken fixture.
VImage noisePicture(int width, int height, int bands, int seed) {
    const VImage noise =
        VImage::gaussnoise(width, height, VImage::option()->set("mean", 128.0)->set("sigma", 60.0)->set("seed", seed));
    std::vector<VImage> channels(std::size_t(bands), noise);
    // Turning by 180 degrees and then flipping left to right amounts to a top-to-bottom mirror.
    // The offset keeps the later bands apart: with four bands they are raised by 40, 80 and 120.
    for (int band = 1; band < bands; ++band) channels[std::size_t(band)] = noise.rot180().flip(VIPS_DIRECTION_HORIZONTAL) + band * 40;
    // The cast clips to 0..255, and the copy changes only the interpretation tag, not the samples.
    // One or two bands are tagged as grey, three or four as sRGB, the fourth then being alpha.
    return VImage::bandjoin(channels).cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set(
        "interpretation", bands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W));
}

VImage incompressibleNoise(int width, int height, int seed) {
    const VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 70.0)->set("seed", seed));
    // Mirroring puts unrelated values side by side within a pixel, so a compressor gains little
    // from comparing the bands.
    return VImage::bandjoin({noise, noise.flip(VIPS_DIRECTION_HORIZONTAL), noise.flip(VIPS_DIRECTION_VERTICAL)})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

std::string encoded(const VImage& image, const char* suffix) {
    void* data = nullptr;
    std::size_t size = 0;
    image.write_to_buffer(suffix, &data, &size);
    // The explicit size matters because encoded pictures contain zero bytes. libvips allocated the
    // buffer with GLib, hence g_free once the copy is made.
    std::string bytes(static_cast<const char*>(data), size);
    g_free(data);
    return bytes;
}

std::string pngOf(const VImage& image) { return encoded(image, ".png"); }

std::string viaImageMagick(const VImage& image, const std::string& extension, const std::vector<std::string>& options) {
    // The folder goes away on return, so the result is read into memory before that.
    const tempDir scratch;
    save(image, scratch / "source.png");
    const fs::path target = scratch / ("picture." + extension);
    std::vector<std::string> arguments{(scratch / "source.png").native()};
    // Options land between input and output, where ImageMagick applies them to the picture already
    // read.
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(target);
    if (!imageMagickConvert(arguments)) throw std::runtime_error("ImageMagick cannot write " + extension);
    return readBytes(target);
}

std::string viaNetpbm(const VImage& image, const std::vector<std::string>& command, const std::string& inputExtension) {
    const tempDir scratch;
    const std::string extension = !inputExtension.empty() ? inputExtension : image.bands() == 1 ? ".pgm" : ".ppm";
    const fs::path source = scratch / ("source" + extension);
    save(image, source);
    std::vector<std::string> arguments = command;
    arguments.push_back(source);
    const commandResult run = runCommand(arguments);
    // The converter's standard output is the picture itself, so an empty output counts as failure
    // even with exit code 0.
    if (run.exitCode != 0 || run.out.empty()) throw std::runtime_error(command[0] + " failed: " + run.err);
    return run.out;
}

std::string samplesOf(const VImage& image) {
    std::size_t size = 0;
    // The cast comes first so that each sample is one byte: a 96 x 64 picture of three bands gives
    // 18432 bytes.
    void* data = image.cast(VIPS_FORMAT_UCHAR).write_to_memory(&size);
    std::string samples(static_cast<const char*>(data), size);
    g_free(data);
    return samples;
}

namespace {

// A 64 x 64 PNG element and an older 16 x 16 raw RGB element with its mask.
std::string icnsBytes() {
    std::string rgb(std::size_t{16} * 16 * 3, '\0'), mask(std::size_t{16} * 16, '\xC0');
    // The remainder keeps values within 0..250, and the ramp wraps unevenly: index 35 gives 245,
    // index 36 gives 1.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = char(i * 7 % 251);
    return icnsFile({icnsElement("icp6", pngOf(noisePicture(64, 64, 4))), icnsElement("is32", rgb), icnsElement("s8mk", mask)});
}

}  // namespace

// The chain of formats runs from libvips savers with chosen options, through the special icon
// cases, to ImageMagick. A name that matches none becomes a libvips suffix, and libvips throws if
// it has no saver for it. The ImageMagick options have no effect on the other routes.
std::string wholePicture(const std::string& format, const std::vector<std::string>& magickOptions) {
    const VImage rgb = noisePicture(96, 64, 3), rgba = noisePicture(96, 64, 4);
    if (format == "jpeg") return encoded(rgb, ".jpg[Q=90]");
    if (format == "png") return pngOf(rgba);
    if (format == "gif") return encoded(rgb, ".gif");
    if (format == "tiff") return encoded(rgb, ".tif[compression=deflate]");
    if (format == "webp") return encoded(rgba, ".webp[Q=90]");
    if (format == "ico") return viaImageMagick(noisePicture(48, 48, 4), "ico", magickOptions);
    if (format == "icns") return icnsBytes();
    static const std::vector<std::string> byImageMagick{"bmp", "dds", "pcx", "psd", "sgi", "tga", "xpm"};
    if (std::find(byImageMagick.begin(), byImageMagick.end(), format) != byImageMagick.end())
        return viaImageMagick(rgb, format, magickOptions);
    return encoded(rgb, ("." + format).c_str());
}

std::string firstHalf(std::string bytes) {
    // Rounds down: 7 bytes become 3, and an empty string stays empty.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::string withoutLast(std::string bytes, std::size_t missing) {
    // The count must not exceed the size, since the subtraction is unsigned and would wrap.
    bytes.resize(bytes.size() - missing);
    return bytes;
}

std::string bitFlipped(std::string bytes, unsigned seed, int count, std::size_t from) {
    std::mt19937 random(seed);
    for (int flip = 0; flip < count; ++flip) {
        // There must be at least one byte after `from`, or the remainder divides by zero. With 20
        // bytes and `from` 8, positions fall in 8..19. The position is drawn before the bit, and
        // the standard fixes the generator's output, so a seed gives the same damage everywhere.
        const std::size_t at = from + random() % (bytes.size() - from);
        // Two flips may hit the same bit and cancel out, so `count` is an upper limit on the
        // changed bits.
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

std::string psdWithEmptyRows(std::string psd) {
    // Past the header and its three length-prefixed sections: the compression, then the row lengths.
    std::size_t at = 26;
    // Each section is a four-byte length and that many bytes. If all three are empty, this ends at
    // 26 + 12 = 38.
    for (int section = 0; section < 3; ++section) at += 4 + readBigEndian(psd, at, 4);
    if (psd[at + 1] != 1) throw std::runtime_error("the Photoshop file is not run-length coded");
    // Every channel has its own set of rows, so the table holds channels times height entries.
    // Three channels of 64 rows make 192 entries, or 384 bytes.
    const std::size_t rows = std::size_t(readBigEndian(psd, 12, 2)) * readBigEndian(psd, 14, 4);
    std::fill_n(psd.begin() + std::ptrdiff_t(at + 2), 2 * rows, '\0');
    return psd;
}

std::string pngChunk(const std::string& type, const std::string& data) {
    std::string out;
    // The length counts the data alone, while the checksum below covers the type and the data but
    // not the length.
    appendBigEndian(out, data.size(), 4);
    out += type + data;
    const std::string covered = type + data;
    appendBigEndian(out, crc32(0, reinterpret_cast<const Bytef*>(covered.data()), uInt(covered.size())), 4);
    return out;
}

std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::string header;
    appendBigEndian(header, width, 4);
    appendBigEndian(header, height, 4);
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace. The explicit
    // length keeps the zero bytes, which would otherwise end the literal.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    const std::string rows = pngOf(noisePicture(8, 8, 3));  // some deflated bytes
    // The image data is a slice of another file wrapped in a chunk with a valid checksum, so the
    // chunk structure holds while the pixels cannot fill the claimed size.
    return "\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + pngChunk("IDAT", rows.substr(40, 200)) + pngChunk("IEND", "");
}

namespace {

std::string gifClaiming(const VImage& small) {
    std::string bytes = encoded(small, ".gif");
    // These 16-bit fields top out at 65535, which is why the claim is 65000.
    putLittleEndian(bytes, 6, 65000, 2), putLittleEndian(bytes, 8, 65000, 2);
    // The frame's own size too: past the colour table and the extension blocks.
    const auto flags = std::uint8_t(bytes[10]);
    // Six signature bytes and seven of screen description make 13. A colour table, if flagged, has
    // 2^(n+1) entries of three bytes: n = 7 gives 3 << 8 = 768, so the blocks begin at 781.
    std::size_t at = 13 + (flags & 0x80 ? 3u << ((flags & 7) + 1) : 0);
    while (bytes[at] == '\x21') {
        // Steps over the introducer and the label. The data blocks that follow each start with
        // their length, and a zero length ends them.
        at += 2;
        while (bytes[at] != '\0') at += std::uint8_t(bytes[at]) + 1u;
        ++at;
    }
    // Now at the image descriptor, whose marker and four bytes of left and top come before the
    // width and height.
    putLittleEndian(bytes, at + 5, 65000, 2), putLittleEndian(bytes, at + 7, 65000, 2);
    return bytes;
}

std::string tiffClaiming(const VImage& small) {
    std::string bytes = encoded(small, ".tif");  // little-endian, as libvips writes on this machine
    const std::size_t offset = readLittleEndian(bytes, 4, 4);
    const auto entries = readLittleEndian(bytes, offset, 2);
    for (std::size_t i = 0; i < entries; ++i) {
        // Entries are 12 bytes each and follow the two-byte entry count.
        const std::size_t entry = offset + 2 + 12 * i;
        const auto tag = readLittleEndian(bytes, entry, 2);
        // Width, height and rows per strip. The type is set to 4, a 32-bit number, and the count
        // to 1, because 100000 would not fit a 16-bit entry.
        if (tag == 256 || tag == 257 || tag == 278)
            putLittleEndian(bytes, entry + 2, 4, 2), putLittleEndian(bytes, entry + 4, 1, 4),
                putLittleEndian(bytes, entry + 8, 100000, 4);
    }
    return bytes;
}

std::string webpClaiming(const VImage& small) {
    // The extended header's canvas holds 24-bit sizes; the frame inside stays small.
    std::string bytes = encoded(small, ".webp[lossless=true]");
    // Chunk name, payload length 10, then four bytes of flags and reserved bits. The two
    // three-byte sizes bring the chunk to 8 + 10 = 18 bytes.
    std::string extended("VP8X\x0A\0\0\0\0\0\0\0", 12);
    extended.resize(18);
    // The canvas stores each size less one, so 99999 claims 100000.
    putLittleEndian(extended, 12, 99999, 3), putLittleEndian(extended, 15, 99999, 3);
    bytes.insert(12, extended);
    // The RIFF length leaves out its own first eight bytes, and must be set after the insertion so
    // that it counts the new chunk.
    putLittleEndian(bytes, 4, bytes.size() - 8, 4);
    return bytes;
}

std::string jpeg2000Claiming(const VImage& small) {
    std::string bytes = encoded(small, ".jp2");
    const std::size_t size = bytes.find("\xFF\x51");
    // The sizes in the codestream follow the marker, a two-byte length and two bytes of
    // capabilities. The container's header box repeats them, so both places are rewritten to
    // agree.
    putBigEndian(bytes, size + 6, 100000, 4), putBigEndian(bytes, size + 10, 100000, 4);
    const std::size_t header = bytes.find("ihdr");
    putBigEndian(bytes, header + 4, 100000, 4), putBigEndian(bytes, header + 8, 100000, 4);
    return bytes;
}

// An ImageMagick-written picture with fields of `width` bytes at `widthAt` and `heightAt` rewritten.
struct magickClaim {
    const char* format;
    bool bigEndian;
    std::size_t widthAt, heightAt;
    int width;
    std::uint64_t claimed;
};

std::string rewritten(std::string bytes, const magickClaim& claim) {
    // Both helpers have the same signature, so one function pointer serves either byte order.
    const auto put = claim.bigEndian ? putBigEndian<std::string> : putLittleEndian<std::string>;
    put(bytes, claim.widthAt, claim.claimed, claim.width);
    put(bytes, claim.heightAt, claim.claimed, claim.width);
    return bytes;
}

}  // namespace

std::string claimingHugeSize(const std::string& format) {
    const VImage small = noisePicture(16, 12, 3);
    // Offsets and field widths differ by format. Two-byte fields cannot hold 100000, so those
    // formats claim 65000.
    static const magickClaim magick[] = {
        {"bmp", false, 18, 22, 4, 100000}, {"psd", true, 14, 18, 4, 30000},  {"sgi", true, 6, 8, 2, 65000},
        {"tga", false, 12, 14, 2, 65000},  {"dds", false, 12, 16, 4, 100000},
    };
    for (const magickClaim& claim : magick)
        if (format == claim.format) return rewritten(viaImageMagick(small, format), claim);
    if (format == "png") return pngClaiming(100000, 100000);
    if (format == "jpeg") {
        std::string bytes = encoded(small, ".jpg");
        // The frame header: marker, two-byte length and one byte of precision, then height at 5
        // and width at 7.
        const std::size_t frame = bytes.find("\xFF\xC0");
        putBigEndian(bytes, frame + 5, 65000, 2), putBigEndian(bytes, frame + 7, 65000, 2);
        return bytes;
    }
    if (format == "gif") return gifClaiming(small);
    if (format == "tiff") return tiffClaiming(small);
    if (format == "webp") return webpClaiming(small);
    if (format == "jpeg2000") return jpeg2000Claiming(small);
    if (format == "pcx") {
        std::string bytes = viaImageMagick(small, "pcx");
        // PCX stores the corners of a window, both inclusive. With the minimum at 0, a maximum of
        // 64999 claims 65000 pixels a side.
        putLittleEndian(bytes, 4, 0, 4), putLittleEndian(bytes, 8, 64999, 2), putLittleEndian(bytes, 10, 64999, 2);
        return bytes;
    }
    if (format == "ico") {
        const std::string png = pngClaiming(100000, 100000);
        // Six bytes of directory header and the first eight of the only entry. The data's length
        // and offset fill the entry up to 22 bytes, which is where the PNG starts. The huge size
        // is claimed by that PNG alone.
        std::string bytes("\0\0\1\0\1\0" "\0\0\0\0\1\0\x20\0", 14);
        bytes += std::string(8, '\0');
        putLittleEndian(bytes, 14, png.size(), 4), putLittleEndian(bytes, 18, 22, 4);
        return bytes + png;
    }
    if (format == "icns") return icnsFile({icnsElement("ic10", pngClaiming(100000, 100000))});
    if (format == "xpm") return "/* XPM */\nstatic char *x[] = {\n\"100000 100000 1 1\",\n\"  c black\",\n\"    \"\n};\n";
    if (format == "xbm") return "#define x_width 100000\n#define x_height 100000\nstatic char x_bits[] = {\n0x00, 0x00 };\n";
    // The header promises 100000 x 100000 x 3 bytes, about 30 GB, and 300 follow.
    if (format == "ppm") return "P6\n100000 100000\n255\n" + garbage(300, 1);
    throw std::invalid_argument(format);
}

}  // namespace pelmora::testing
