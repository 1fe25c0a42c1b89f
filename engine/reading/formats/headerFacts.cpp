// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/formats/headerFacts.hpp"

#include "reading/byteReader.hpp"

#include <cstdint>

namespace pelmora {

namespace {

// Reads numbers in the file's own byte order.
struct orderedReader {
    const byteReader& in;
    bool bigEndian;
    std::uint64_t at(std::uint64_t offset, int width) const {
        return bigEndian ? in.bigEndian(offset, width) : in.littleEndian(offset, width);
    }
};

// A SHORT, LONG or LONG8 value held in an entry's value field.
std::uint64_t inlineValue(const orderedReader& read, std::uint64_t field, std::uint64_t type) {
    // A SHORT fills only the first two bytes of the field. In a big-endian file 00 03 00 00 is 3;
    // read as four bytes it would be 196608.
    if (type == 3) return read.at(field, 2);
    if (type == 16) return read.at(field, 8);
    return read.at(field, 4);
}

}  // namespace

std::optional<tiffFacts> readTiffFacts(std::string_view bytes) {
    const byteReader in(bytes);
    // Sixteen bytes hold the longer BigTIFF header, so the fixed reads below, the last ending at
    // byte 16, cannot throw.
    if (!in.has(0, 16)) return std::nullopt;
    const std::string_view order = in.bytesAt(0, 2);
    if (order != "II" && order != "MM") return std::nullopt;
    const orderedReader read{in, order == "MM"};
    const std::uint64_t version = read.at(2, 2);
    if (version != 42 && version != 43) return std::nullopt;
    const bool big = version == 43;
    const std::uint64_t directory = big ? read.at(8, 8) : read.at(4, 4);
    // A classic entry is tag 2, type 2, count 4 and value 4 bytes, 12 in all; BigTIFF widens count
    // and value to 8 each, which makes 20 and moves the value from 8 to 12.
    const std::uint64_t countWidth = big ? 8 : 2, entryWidth = big ? 20 : 12, valueAt = big ? 12 : 8;
    if (!in.has(directory, countWidth)) return std::nullopt;
    const std::uint64_t count = read.at(directory, int(countWidth));
    tiffFacts facts;
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        const std::uint64_t at = directory + countWidth + entry * entryWidth;
        // The count comes from the file and may promise more entries than `bytes` hold. The walk
        // stops at the first one out of reach and keeps the facts found so far.
        if (!in.has(at, entryWidth)) break;
        const std::uint64_t tag = read.at(at, 2), type = read.at(at + 2, 2);
        const std::uint64_t value = inlineValue(read, at + valueAt, type);
        if (tag == 256) facts.size.width = value;
        if (tag == 257) facts.size.height = value;
        if (tag == 259) facts.compression = unsigned(value);
        // For several samples the field holds the first one's, or where the list lies.
        const std::uint64_t samples = big ? read.at(at + 4, 8) : read.at(at + 4, 4);
        if (tag == 258) {
            const bool inlined = samples * 2 <= (big ? 8 : 4);
            const std::uint64_t where = inlined ? at + valueAt : value;
            facts.bitsPerSample = in.has(where, 2) ? unsigned(read.at(where, 2)) : 0;
        }
    }
    return facts;
}

std::optional<unsigned> jpegPrecision(std::string_view bytes) {
    const byteReader in(bytes);
    if (!in.has(0, 2) || in.bigEndian(0, 2) != 0xFFD8) return std::nullopt;
    // Segment after segment until a frame header (SOF0 to SOF15 but DHT, JPG and DAC).
    for (std::uint64_t at = 2; in.has(at, 4);) {
        if (in.byte(at) != 0xFF) return std::nullopt;
        const std::uint32_t marker = in.byte(at + 1);
        // A marker may be preceded by extra FF bytes as filling. Moving on by one makes this FF
        // the prefix of whatever follows.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // After the two marker bytes come two length bytes, then the precision, hence offset 4.
        if (frame) return in.has(at + 4, 1) ? std::optional<unsigned>(in.byte(at + 4)) : std::nullopt;
        // Past a start of scan lies compressed data without segment lengths, and past an end of
        // image nothing, so the walk cannot go on.
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by one at 20. Even a length of 0 moves on by 2, so the loop ends.
        at += 2 + in.bigEndian(at + 2, 2);
    }
    return std::nullopt;
}

std::optional<std::string> unreadableKind(std::string_view bytes) {
    // Bytes that open a JPEG cannot open a TIFF, so a JPEG of another precision falls through both
    // tests to the empty result.
    if (const auto precision = jpegPrecision(bytes); precision && *precision == 12) return "12-bit JPEG";
    if (const auto tiff = readTiffFacts(bytes))
        if ((tiff->compression == 6 || tiff->compression == 7) && tiff->bitsPerSample == 12) return "12-bit JPEG";
    return std::nullopt;
}

}  // namespace pelmora
