// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "support/handBuiltPictures.hpp"

#include "support/fixtureBytes.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pelmora::testing {

using vips::VImage;

namespace {

// Blue, green, red: the sample order of BMP, Targa and DDS.
std::string bgrSamples(const VImage& picture) { return samplesOf(picture[2].bandjoin(picture[1]).bandjoin(picture[0])); }

// Runs of equal items along one row: (count, first index) for each.
template <class same>
std::vector<std::pair<int, int>> runsOf(int width, int longest, same equal) {
    // The runs cover the row in order without gaps, so a caller can write one packet per pair. A
    // width of zero gives no runs.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < width;) {
        // Each item is compared with the first of its run. The row A A A B B A gives (3,0), (2,3),
        // (1,5), and 300 equal items with a limit of 128 give runs of 128, 128 and 44.
        int count = 1;
        while (x + count < width && count < longest && equal(x, x + count)) ++count;
        runs.emplace_back(count, x);
        x += count;
    }
    return runs;
}

// Writes the magic and the first 72 bytes of the 124-byte header. The caller must add the other
// 52: a pixel format of 32 bytes and 20 bytes of capabilities and reserved space. Height comes
// before width.
std::string ddsHeader(const VImage& picture, std::uint32_t flags, std::uint64_t pitchOrSize) {
    std::string bytes = "DDS ";
    appendLittleEndian(bytes, 124, 4);
    appendLittleEndian(bytes, flags, 4);
    appendLittleEndian(bytes, std::uint64_t(picture.height()), 4);
    appendLittleEndian(bytes, std::uint64_t(picture.width()), 4);
    appendLittleEndian(bytes, pitchOrSize, 4);
    appendLittleEndian(bytes, 0, 4);  // depth
    appendLittleEndian(bytes, 0, 4);  // mipmaps
    // Reserved words, written in one call because the helper yields zeros past a value's eighth
    // byte.
    appendLittleEndian(bytes, 0, 44);
    return bytes;
}

}  // namespace

std::string bmpTopDown(const VImage& picture) {
    const std::string rows = bgrSamples(picture);
    const auto width = std::uint32_t(picture.width()), height = std::uint32_t(picture.height());
    // BMP rows are padded to a multiple of four bytes, and this writer adds no padding. A width of
    // 64 gives 192 bytes and passes; 50 gives 150 and throws.
    if ((width * 3) % 4 != 0) throw std::invalid_argument("rows would need padding");
    std::string bytes = "BM";
    // The whole file's size: 14 bytes of file header, 40 of picture header, then the rows. The
    // same 54 is given below as the offset of the pixels.
    appendLittleEndian(bytes, 54 + rows.size(), 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, 54, 4);
    appendLittleEndian(bytes, 40, 4);
    appendLittleEndian(bytes, width, 4);
    // Stored in two's complement: a height of 64 becomes 0xFFFFFFC0, which a reader takes as -64
    // and so as top row first.
    appendLittleEndian(bytes, std::uint32_t(-std::int32_t(height)), 4);
    // One plane, 24 bits a pixel, no compression, then the size of the pixel data.
    appendLittleEndian(bytes, 1, 2);
    appendLittleEndian(bytes, 24, 2);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, rows.size(), 4);
    // The first two are the horizontal and vertical resolution in pixels per metre, about 72 per
    // inch. The last two are palette counts, zero since there is no palette.
    for (int i = 0; i < 4; ++i) appendLittleEndian(bytes, i < 2 ? 2835 : 0, 4);
    return bytes + rows;
}

std::string tgaTopLeft(const VImage& picture) {
    std::string bytes;
    appendLittleEndian(bytes, 0, 1);  // no image id
    appendLittleEndian(bytes, 0, 1);  // no colour map
    appendLittleEndian(bytes, 2, 1);  // uncompressed true colour
    appendLittleEndian(bytes, 0, 5);  // colour map spec
    // The horizontal and vertical origin. With these the header comes to 18 bytes, and the pixels
    // follow it directly.
    appendLittleEndian(bytes, 0, 2), appendLittleEndian(bytes, 0, 2);
    // Sizes are 16-bit here, so a side must be at most 65535 pixels.
    appendLittleEndian(bytes, std::uint64_t(picture.width()), 2);
    appendLittleEndian(bytes, std::uint64_t(picture.height()), 2);
    appendLittleEndian(bytes, 24, 1);
    appendLittleEndian(bytes, 0x20, 1);  // bit 5: the first row is the top one
    return bytes + bgrSamples(picture);
}

std::string psdRaw(const VImage& picture) {
    std::string bytes = "8BPS";
    appendBigEndian(bytes, 1, 2);  // version
    // Six reserved bytes that the format requires to be zero.
    appendBigEndian(bytes, 0, 6);
    appendBigEndian(bytes, 3, 2);  // channels
    appendBigEndian(bytes, std::uint64_t(picture.height()), 4);
    appendBigEndian(bytes, std::uint64_t(picture.width()), 4);
    appendBigEndian(bytes, 8, 2);  // bits per channel
    appendBigEndian(bytes, 3, 2);  // RGB
    appendBigEndian(bytes, 0, 4);  // colour mode data
    appendBigEndian(bytes, 0, 4);  // image resources
    appendBigEndian(bytes, 0, 4);  // layers and masks
    appendBigEndian(bytes, 0, 2);  // raw planes follow
    // Photoshop stores whole planes one after another, so each band is written separately instead
    // of as interleaved pixels.
    for (int band = 0; band < 3; ++band) bytes += samplesOf(picture[band]);
    return bytes;
}

std::string ddsUncompressed(const VImage& picture) {
    // The flags name the fields that are filled in: capabilities, height, width, pitch and pixel
    // format. The pitch is the bytes in one row, 192 for a width of 64.
    std::string bytes = ddsHeader(picture, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000, std::uint64_t(picture.width()) * 3);
    // The pixel format: 32 bytes, RGB, 24 bits, the masks of red, green, blue and alpha.
    appendLittleEndian(bytes, 32, 4);
    appendLittleEndian(bytes, 0x40, 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, 24, 4);
    // Read as a little-endian number, a pixel's third byte is the highest. The red mask therefore
    // matches samples written blue, green, red.
    appendLittleEndian(bytes, 0xFF0000, 4);
    appendLittleEndian(bytes, 0x00FF00, 4);
    appendLittleEndian(bytes, 0x0000FF, 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, 0x1000, 4);  // a texture
    appendLittleEndian(bytes, 0, 16);
    return bytes + bgrSamples(picture);
}

std::string ddsDxt1(const VImage& picture) {
    if (picture.width() % 4 != 0 || picture.height() % 4 != 0) throw std::invalid_argument("not whole blocks");
    // One block covers 4 x 4 pixels in eight bytes. A 64 x 48 picture has 16 x 12 = 192 blocks, or
    // 1536 bytes.
    const std::size_t blocks = std::size_t(picture.width() / 4) * std::size_t(picture.height() / 4);
    // The last flag marks the size field as the total of the compressed data, where the
    // uncompressed surface gives a row's pitch.
    std::string bytes = ddsHeader(picture, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000, blocks * 8);
    appendLittleEndian(bytes, 32, 4);
    appendLittleEndian(bytes, 0x4, 4);  // a four-character code names the format
    bytes += "DXT1";
    // The bit count and the four masks, which mean nothing once a code names the format.
    appendLittleEndian(bytes, 0, 20);
    appendLittleEndian(bytes, 0x1000, 4);
    appendLittleEndian(bytes, 0, 16);
    const std::string rgb = samplesOf(picture);
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) {
            // Only the block's top left pixel is read, so a block of mixed colours would silently
            // turn into that one colour.
            const std::size_t at = (std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)) * 3;
            const auto r = std::uint8_t(rgb[at]), g = std::uint8_t(rgb[at + 1]), b = std::uint8_t(rgb[at + 2]);
            // Keeps the top 5, 6 and 5 bits: pure red gives 31 << 11 = 0xF800, and white gives
            // 0xFFFF.
            const std::uint32_t colour = std::uint32_t(r >> 3) << 11 | std::uint32_t(g >> 2) << 5 | std::uint32_t(b >> 3);
            // Four-colour mode needs the first colour to be the greater one. Black would make both
            // 0 and select the other mode, and so would a colour dark enough to round down to 0.
            if (colour == 0) throw std::invalid_argument("black needs the other colour order");
            // The first colour above the second: four-colour blocks, every index 0.
            appendLittleEndian(bytes, colour, 2);
            appendLittleEndian(bytes, 0, 2);
            // Sixteen two-bit indices, all choosing the first colour.
            appendLittleEndian(bytes, 0, 4);
        }
    return bytes;
}

std::string psdRunLength(const VImage& picture) {
    const int width = picture.width(), height = picture.height();
    std::string bytes = "8BPS";
    appendBigEndian(bytes, 1, 2);
    appendBigEndian(bytes, 0, 6);
    appendBigEndian(bytes, 3, 2);
    appendBigEndian(bytes, std::uint64_t(height), 4);
    appendBigEndian(bytes, std::uint64_t(width), 4);
    appendBigEndian(bytes, 8, 2);
    appendBigEndian(bytes, 3, 2);
    appendBigEndian(bytes, 0, 4), appendBigEndian(bytes, 0, 4), appendBigEndian(bytes, 0, 4);
    appendBigEndian(bytes, 1, 2);  // run-length coded rows follow their lengths
    // The lengths of all rows in all planes come before any packed row, so the two are collected
    // apart and joined at the end.
    std::string lengths, rows;
    for (int band = 0; band < 3; ++band) {
        const std::string plane = samplesOf(picture[band]);
        for (int y = 0; y < height; ++y) {
            const char* row = plane.data() + std::size_t(y) * std::size_t(width);
            std::string packed;
            // PackBits: a header of 1 - n repeats the next byte n times (n up to 128).
            for (const auto& [count, x] : runsOf(width, 128, [row](int a, int b) { return row[a] == row[b]; }))
                packed += char(1 - count), packed += row[x];
            // The length counts packed bytes, two for each run. A row of two 32-pixel runs takes 4
            // bytes, each header being 1 - 32 = -31, or 0xE1. A run of one gets header 0, which
            // PackBits reads as a single literal byte.
            appendBigEndian(lengths, packed.size(), 2);
            rows += packed;
        }
    }
    return bytes + lengths + rows;
}

std::string tgaTopLeftRunLength(const VImage& picture) {
    const int width = picture.width();
    std::string bytes;
    appendLittleEndian(bytes, 0, 2);
    appendLittleEndian(bytes, 10, 1);  // run-length coded true colour
    appendLittleEndian(bytes, 0, 5);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, std::uint64_t(width), 2);
    appendLittleEndian(bytes, std::uint64_t(picture.height()), 2);
    appendLittleEndian(bytes, 24, 1);
    appendLittleEndian(bytes, 0x20, 1);
    const std::string bgr = bgrSamples(picture);
    // Runs are found row by row, so no packet crosses into the next row.
    for (int y = 0; y < picture.height(); ++y) {
        const char* row = bgr.data() + std::size_t(y) * std::size_t(width) * 3;
        // Indices count pixels, so they are scaled by three, and all three samples must match. A
        // run of 32 is then written as 0x80 | 31 = 0x9F and one pixel.
        const auto samePixel = [row](int a, int b) { return std::equal(row + a * 3, row + a * 3 + 3, row + b * 3); };
        // A run packet: its top bit set, the count less one, then the one pixel.
        for (const auto& [count, x] : runsOf(width, 128, samePixel))
            bytes += char(0x80 | (count - 1)), bytes.append(row + x * 3, 3);
    }
    return bytes;
}

}  // namespace pelmora::testing
