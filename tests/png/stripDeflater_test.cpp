#include "png/stripDeflater.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using pelmora::deflateMethod;
using pelmora::stripDeflater;

enum class content { zeros, noise, smooth, text };

std::vector<std::uint8_t> bytesOf(content kind, std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        switch (kind) {
        case content::zeros: bytes[i] = 0; break;
        case content::noise: bytes[i] = static_cast<std::uint8_t>(random()); break;
        case content::smooth: bytes[i] = static_cast<std::uint8_t>((i / 97) + (random() % 3)); break;
        case content::text: bytes[i] = static_cast<std::uint8_t>("filtered rows, again "[i % 21]); break;
        }
    }
    return bytes;
}

// One zlib stream of `strips` joined as the PNG writer joins them, with the combined checksum.
std::vector<std::uint8_t> joinedStream(deflateMethod method, const std::vector<std::vector<std::uint8_t>>& strips) {
    stripDeflater deflater(6);
    std::vector<std::uint8_t> stream{0x78, 0x9c};
    std::vector<std::uint8_t> piece;
    uLong adler = adler32(0, nullptr, 0);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const std::size_t length =
            deflater.deflateStrip(method, strips[i].data(), strips[i].size(), i + 1 == strips.size(), piece, 0);
        stream.insert(stream.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(length));
        if (!strips[i].empty()) adler = adler32(adler, strips[i].data(), static_cast<uInt>(strips[i].size()));
    }
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<std::uint8_t>(adler >> shift));
    return stream;
}

std::vector<std::uint8_t> inflatedByZlib(const std::vector<std::uint8_t>& stream, std::size_t expected) {
    std::vector<std::uint8_t> out(expected + 1);
    uLongf length = out.size();
    EXPECT_EQ(uncompress(out.data(), &length, stream.data(), stream.size()), Z_OK);
    out.resize(length);
    return out;
}

// libdeflate's decompressor shares no code with zlib's and wants the stream to end exactly.
std::vector<std::uint8_t> inflatedByLibdeflate(const std::vector<std::uint8_t>& stream, std::size_t expected) {
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::vector<std::uint8_t> out(expected + 1);
    std::size_t length = 0;
    const auto result =
        libdeflate_zlib_decompress(decompressor, stream.data(), stream.size(), out.data(), out.size(), &length);
    libdeflate_free_decompressor(decompressor);
    EXPECT_EQ(result, LIBDEFLATE_SUCCESS);
    out.resize(length);
    return out;
}

struct joinCase {
    std::string name;
    std::vector<std::pair<content, std::size_t>> strips;
};

TEST(stripDeflater, joinedStripsInflateToTheirBytesWithBothMethods) {
    const std::vector<joinCase> cases{
        {"one strip", {{content::smooth, 300000}}},
        {"one empty strip", {{content::zeros, 0}}},
        {"one byte", {{content::noise, 1}}},
        {"empty strips between", {{content::text, 5000}, {content::zeros, 0}, {content::zeros, 0}, {content::noise, 7}}},
        {"empty last strip", {{content::smooth, 70000}, {content::zeros, 0}}},
        {"tiny strips", {{content::noise, 1}, {content::zeros, 1}, {content::text, 2}, {content::noise, 3}}},
        {"stored blocks (noise)", {{content::noise, 200000}, {content::noise, 65537}, {content::noise, 3}}},
        {"long matches (zeros)", {{content::zeros, 1000000}, {content::zeros, 1000000}}},
        {"huge strip", {{content::smooth, 3000000}, {content::text, 100}}},
    };
    for (const deflateMethod method : {deflateMethod::libdeflate, deflateMethod::zlib}) {
        for (const joinCase& row : cases) {
            // Many strips, so the final-block bit sits at every bit position of a byte somewhere.
            std::vector<std::vector<std::uint8_t>> strips;
            unsigned seed = 1;
            std::size_t rowBytes = 0;
            for (const auto& strip : row.strips) rowBytes += strip.second;
            const int repeats = row.strips.size() == 1 ? 1 : rowBytes < 500000 ? 8 : 2;
            for (int repeat = 0; repeat < repeats; ++repeat)
                for (const auto& [kind, length] : row.strips) strips.push_back(bytesOf(kind, length, seed++));
            if (row.strips.size() == 1) strips.resize(1);
            std::vector<std::uint8_t> all;
            for (const auto& strip : strips) all.insert(all.end(), strip.begin(), strip.end());

            const std::vector<std::uint8_t> stream = joinedStream(method, strips);
            const std::string label = row.name + (method == deflateMethod::zlib ? ", zlib" : ", libdeflate");
            EXPECT_TRUE(inflatedByZlib(stream, all.size()) == all) << label;
            EXPECT_TRUE(inflatedByLibdeflate(stream, all.size()) == all) << label;
        }
    }
}

TEST(stripDeflater, everyEndBitPositionJoins) {
    // Strips of 1 to 64 random bytes end their last block at every bit position in turn.
    std::vector<std::vector<std::uint8_t>> strips;
    std::size_t total = 0;
    for (unsigned length = 1; length <= 64; ++length) {
        strips.push_back(bytesOf(length % 2 ? content::noise : content::text, length, length));
        total += length;
    }
    std::vector<std::uint8_t> all;
    for (const auto& strip : strips) all.insert(all.end(), strip.begin(), strip.end());
    const std::vector<std::uint8_t> stream = joinedStream(deflateMethod::libdeflate, strips);
    EXPECT_TRUE(inflatedByZlib(stream, total) == all);
    EXPECT_TRUE(inflatedByLibdeflate(stream, total) == all);
}

TEST(stripDeflater, choosesZlibOnGrainAndLibdeflateWhereItIsNoLarger) {
    // Noise around a slope, like sensor grain after filtering: zlib's filtered strategy wins.
    std::mt19937 random(5);
    std::normal_distribution<double> grain(0.0, 6.0);
    std::vector<std::uint8_t> grainy(64 * 1024);
    for (auto& byte : grainy) byte = static_cast<std::uint8_t>(static_cast<int>(std::lround(grain(random))) & 0xff);
    const std::vector<std::uint8_t> repetitive = bytesOf(content::text, 64 * 1024, 1);
    stripDeflater deflater(6);
    EXPECT_EQ(deflater.choose(grainy.data(), grainy.size()), deflateMethod::zlib);
    EXPECT_EQ(deflater.choose(repetitive.data(), repetitive.size()), deflateMethod::libdeflate);
}

}  // namespace
