#include "support/handBuiltPictures.hpp"

#include "support/fixtureBytes.hpp"

#include <stdexcept>

namespace pelmora::testing {

using vips::VImage;

namespace {

// Blue, green, red: the sample order of BMP, Targa and DDS.
std::string bgrSamples(const VImage& picture) { return samplesOf(picture[2].bandjoin(picture[1]).bandjoin(picture[0])); }

}  // namespace

std::string bmpTopDown(const VImage& picture) {
    const std::string rows = bgrSamples(picture);
    const auto width = std::uint32_t(picture.width()), height = std::uint32_t(picture.height());
    if ((width * 3) % 4 != 0) throw std::invalid_argument("rows would need padding");
    std::string bytes = "BM";
    appendLittleEndian(bytes, 54 + rows.size(), 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, 54, 4);
    appendLittleEndian(bytes, 40, 4);
    appendLittleEndian(bytes, width, 4);
    appendLittleEndian(bytes, std::uint32_t(-std::int32_t(height)), 4);
    appendLittleEndian(bytes, 1, 2);
    appendLittleEndian(bytes, 24, 2);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, rows.size(), 4);
    for (int i = 0; i < 4; ++i) appendLittleEndian(bytes, i < 2 ? 2835 : 0, 4);
    return bytes + rows;
}

std::string tgaTopLeft(const VImage& picture) {
    std::string bytes;
    appendLittleEndian(bytes, 0, 1);  // no image id
    appendLittleEndian(bytes, 0, 1);  // no colour map
    appendLittleEndian(bytes, 2, 1);  // uncompressed true colour
    appendLittleEndian(bytes, 0, 5);  // colour map spec
    appendLittleEndian(bytes, 0, 2), appendLittleEndian(bytes, 0, 2);
    appendLittleEndian(bytes, std::uint64_t(picture.width()), 2);
    appendLittleEndian(bytes, std::uint64_t(picture.height()), 2);
    appendLittleEndian(bytes, 24, 1);
    appendLittleEndian(bytes, 0x20, 1);  // bit 5: the first row is the top one
    return bytes + bgrSamples(picture);
}

std::string psdRaw(const VImage& picture) {
    std::string bytes = "8BPS";
    appendBigEndian(bytes, 1, 2);  // version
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
    for (int band = 0; band < 3; ++band) bytes += samplesOf(picture[band]);
    return bytes;
}

std::string ddsUncompressed(const VImage& picture) {
    const auto width = std::uint64_t(picture.width()), height = std::uint64_t(picture.height());
    std::string bytes = "DDS ";
    appendLittleEndian(bytes, 124, 4);
    appendLittleEndian(bytes, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000, 4);  // caps, height, width, pitch, pixel format
    appendLittleEndian(bytes, height, 4);
    appendLittleEndian(bytes, width, 4);
    appendLittleEndian(bytes, width * 3, 4);  // bytes per row
    appendLittleEndian(bytes, 0, 4);          // depth
    appendLittleEndian(bytes, 0, 4);          // mipmaps
    appendLittleEndian(bytes, 0, 44);
    // The pixel format: 32 bytes, RGB, 24 bits, the masks of red, green, blue and alpha.
    appendLittleEndian(bytes, 32, 4);
    appendLittleEndian(bytes, 0x40, 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, 24, 4);
    appendLittleEndian(bytes, 0xFF0000, 4);
    appendLittleEndian(bytes, 0x00FF00, 4);
    appendLittleEndian(bytes, 0x0000FF, 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, 0x1000, 4);  // a texture
    appendLittleEndian(bytes, 0, 16);
    return bytes + bgrSamples(picture);
}

}  // namespace pelmora::testing
