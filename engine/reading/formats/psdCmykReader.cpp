// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/formats/psdCmykReader.hpp"

#include "pelmoraError.hpp"
#include "reading/byteReader.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pelmora {

namespace {

constexpr std::uint64_t cmykMode = 4;
constexpr std::uint32_t iccProfileResource = 0x040F;

// The 64-bit fields let products such as channels * height (16 by 32 bits) be formed without
// wrapping.
struct psdHeader {
    bool large = false;  // PSB: wider lengths and row counts
    std::uint64_t channels = 0, height = 0, width = 0, depth = 0, mode = 0;
};

// Reads exactly the 26 header bytes in file order, which leaves `in` at the length of the colour
// mode data, where decodeCmykPsd goes on. Depth, mode and size are passed on unchecked.
psdHeader readHeader(byteReader& in) {
    if (in.take(4) != "8BPS") throw pelmoraError("not a Photoshop file");
    psdHeader header;
    const std::uint64_t version = in.nextBigEndian(2);
    if (version != 1 && version != 2) throw pelmoraError("unknown Photoshop version " + std::to_string(version));
    header.large = version == 2;
    in.skip(6);
    header.channels = in.nextBigEndian(2);
    header.height = in.nextBigEndian(4);
    header.width = in.nextBigEndian(4);
    header.depth = in.nextBigEndian(2);
    header.mode = in.nextBigEndian(2);
    return header;
}

// The image resources hold the colour profile among other blocks.
std::string_view findIccProfile(std::string_view resources) {
    byteReader in(resources);
    // The smallest block takes 12 bytes: signature 4, id 2, empty padded name 2, size 4.
    while (in.hasNext(12)) {
        // Without the signature the block boundaries are lost, so the search ends as if there were
        // no profile.
        if (in.take(4) != "8BIM") break;
        const std::uint64_t id = in.nextBigEndian(2);
        const std::uint64_t nameLength = in.nextBigEndian(1);
        in.skip(nameLength + (nameLength % 2 == 0 ? 1 : 0));  // the name with its length byte is even
        const std::uint64_t size = in.nextBigEndian(4);
        const std::string_view data = in.take(size);
        if (id == iccProfileResource) return data;
        // Data of odd size is followed by a padding byte that `size` does not count; leaving it
        // unread would misalign the next block.
        if (size % 2 == 1) in.skip(1);
    }
    return {};
}

// A negative layer count says the first extra channel is the merged picture's transparency.
bool mergedHasAlpha(std::string_view layerSection, bool large) {
    byteReader in(layerSection);
    // The length field (8 bytes in a PSB, else 4) and the 2-byte layer count after it.
    if (!in.hasNext(large ? 10 : 6)) return false;
    if (in.nextBigEndian(large ? 8 : 4) < 2) return false;
    // The cast brings back the sign: 0xFFFF becomes -1, one layer and a transparency channel.
    return static_cast<std::int16_t>(in.nextBigEndian(2)) < 0;
}

// Apple's and Adobe's PackBits: n < 128 copies n + 1 bytes, n > 128 repeats one byte 257 - n times.
void unpackRow(std::string_view packed, std::uint8_t* row, std::uint64_t rowBytes) {
    byteReader in(packed);
    std::uint64_t made = 0;
    while (made < rowBytes) {
        const std::uint64_t header = in.nextBigEndian(1);
        // 128 is a no-op that carries no data. Otherwise 2 copies 3 bytes and 254 repeats one byte
        // 3 times.
        if (header == 128) continue;
        const std::uint64_t count = header < 128 ? header + 1 : 257 - header;
        // Checked before anything is written, since `row` points into a buffer shared by all the
        // rows.
        if (made + count > rowBytes) throw pelmoraError("a run-length coded row is longer than the picture");
        if (header < 128) {
            const std::string_view literal = in.take(count);
            for (std::uint64_t i = 0; i < count; ++i) row[made + i] = static_cast<std::uint8_t>(literal[i]);
        } else {
            const auto value = static_cast<std::uint8_t>(in.nextBigEndian(1));
            for (std::uint64_t i = 0; i < count; ++i) row[made + i] = value;
        }
        made += count;
    }
}

// The first `wanted` channel planes of the merged picture, one after another.
std::vector<std::uint8_t> readPlanes(byteReader& in, const psdHeader& header, std::uint64_t wanted) {
    // Relies on the depth being 8 or 16, which decodeCmykPsd has already checked.
    const std::uint64_t rowBytes = header.width * (header.depth / 8);
    std::vector<std::uint8_t> planes(wanted * header.height * rowBytes);
    const std::uint64_t compression = in.nextBigEndian(2);
    if (compression == 0) {
        // Raw planes lie one after another, so the wanted ones come first and the rest can stay
        // unread.
        const std::string_view raw = in.take(planes.size());
        std::copy(raw.begin(), raw.end(), planes.begin());
        return planes;
    }
    if (compression != 1) throw pelmoraError("its merged picture is compressed in a way Pelmora does not read");

    const int countWidth = header.large ? 4 : 2;
    // The table has counts for every channel, including unwanted ones; all must be read to reach
    // the first packed row.
    std::vector<std::uint64_t> packedLengths(header.channels * header.height);
    in.need(packedLengths.size() * std::uint64_t(countWidth));
    for (auto& length : packedLengths) length = in.nextBigEndian(countWidth);
    // Row r of channel c is entry c * height + r, so the wanted channels are the first wanted *
    // height entries. `wanted` must not exceed header.channels.
    for (std::uint64_t row = 0; row < wanted * header.height; ++row)
        unpackRow(in.take(packedLengths[row]), planes.data() + row * rowBytes, rowBytes);
    return planes;
}

// Photoshop stores CMYK as 0 for full ink; PNG-bound CMYK counts ink up from 0.
template <typename sample>
vips::VImage interleave(const std::vector<std::uint8_t>& planes, const psdHeader& header, int bands, int colourBands) {
    const std::uint64_t pixels = header.width * header.height;
    std::vector<sample> out(pixels * std::uint64_t(bands));
    const auto sampleAt = [&](std::uint64_t index) -> std::uint32_t {
        if constexpr (sizeof(sample) == 1)
            return planes[index];
        else
            return std::uint32_t(planes[2 * index]) << 8 | planes[2 * index + 1];
    };
    constexpr std::uint32_t top = sizeof(sample) == 1 ? 0xFF : 0xFFFF;
    for (int band = 0; band < bands; ++band)
        for (std::uint64_t pixel = 0; pixel < pixels; ++pixel) {
            // The planes are stored one after another: in a picture of 100 pixels, pixel 7 of band
            // 2 is sample 207.
            const std::uint32_t value = sampleAt(std::uint64_t(band) * pixels + pixel);
            // Only the colour bands are inverted: at 8 bits a stored 0 becomes 255, full ink.
            // Transparency keeps its value.
            out[pixel * std::uint64_t(bands) + std::uint64_t(band)] =
                static_cast<sample>(band < colourBands ? top - value : value);
        }
    // libvips takes its own copy of the pixels, because `out` is gone once this function returns.
    VipsImage* raw =
        vips_image_new_from_memory_copy(out.data(), out.size() * sizeof(sample), int(header.width), int(header.height),
                                        bands, sizeof(sample) == 1 ? VIPS_FORMAT_UCHAR : VIPS_FORMAT_USHORT);
    if (!raw) throw vips::VError();
    return vips::VImage(raw).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
}

}  // namespace

// A header that readHeader refuses counts as not CMYK. True speaks only of the colour mode;
// decodeCmykPsd may still refuse the depth, size or channel count.
bool isCmykPsd(std::string_view bytes) {
    byteReader in(bytes);
    try {
        return readHeader(in).mode == cmykMode;
    } catch (const pelmoraError&) {
        return false;
    }
}

// One reader moves through the file in order: header, colour mode data, image resources, layers,
// merged picture. Each step starts where the last one stopped, so none can be dropped or moved.
vips::VImage decodeCmykPsd(std::string_view bytes) {
    byteReader in(bytes);
    const psdHeader header = readHeader(in);
    if (header.mode != cmykMode || header.channels < 4) throw pelmoraError("not a CMYK Photoshop file");
    if (header.depth != 8 && header.depth != 16)
        throw pelmoraError("CMYK at " + std::to_string(header.depth) +
                           " bits is a Photoshop variant Pelmora does not read");
    // The upper limit also keeps the casts to int in interleave within range.
    if (header.width == 0 || header.height == 0 || header.width > VIPS_MAX_COORD || header.height > VIPS_MAX_COORD)
        throw pelmoraError("the picture claims an impossible size");

    in.skip(in.nextBigEndian(4));  // colour mode data
    const std::string_view iccProfile = findIccProfile(in.take(in.nextBigEndian(4)));
    // The layer section must be taken before the channel count is tested. With the operands
    // swapped, a 4-channel file would skip the take and readPlanes would start inside the wrong
    // section.
    const bool alpha =
        mergedHasAlpha(in.take(in.nextBigEndian(header.large ? 8 : 4)), header.large) && header.channels >= 5;

    // Channels beyond these, such as spot colours, are left out of the picture.
    const int bands = alpha ? 5 : 4;
    const std::vector<std::uint8_t> planes = readPlanes(in, header, std::uint64_t(bands));
    vips::VImage image = header.depth == 8 ? interleave<std::uint8_t>(planes, header, bands, 4)
                                           : interleave<std::uint16_t>(planes, header, bands, 4);
    // The profile is a view into `bytes`, so the image gets its own copy and does not depend on
    // the caller's buffer.
    if (!iccProfile.empty())
        vips_image_set_blob_copy(image.get_image(), VIPS_META_ICC_NAME, iccProfile.data(), iccProfile.size());
    return image;
}

}  // namespace pelmora
