// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/stripDeflater.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using pelmora::deflateMethod;
using pelmora::stripDeflater;

// Checks that strips compressed one at a time join into one valid zlib stream, and that the method
// picked for a sample agrees with measured sizes. Most tests generate seeded bytes, compress them
// strip by strip through one stripDeflater, frame the pieces with a zlib header and checksum, and
// inflate the result with two independent decoders. Another test goes below stripDeflater and
// compares libdeflate's joinable output with its whole-buffer output bit by bit. The last one
// compresses each sample with all three methods and holds the choice against the sizes that come
// out.
enum class content { zeros, noise, smooth, text };

// The same kind, length and seed give the same bytes, so a failure can be repeated. The
// generator's raw output is used without a distribution, which keeps the bytes equal across
// standard libraries. Length 0 gives an empty vector.
std::vector<std::uint8_t> bytesOf(content kind, std::size_t length, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        switch (kind) {
        case content::zeros: bytes[i] = 0; break;
        case content::noise: bytes[i] = static_cast<std::uint8_t>(random()); break;
        // The base rises by one every 97 bytes and the noise adds 0 to 2: at i = 970 the value
        // lies between 10 and 12. The cast wraps the slope at 256.
        case content::smooth: bytes[i] = static_cast<std::uint8_t>((i / 97) + (random() % 3)); break;
        // The phrase has 21 characters, so the index wraps before the terminating zero is reached.
        // The seed has no influence on this kind.
        case content::text: bytes[i] = static_cast<std::uint8_t>("filtered rows, again "[i % 21]); break;
        }
    }
    return bytes;
}

// The strips' bytes laid end to end: what the joined stream must inflate to.
std::vector<std::uint8_t> endToEnd(const std::vector<std::vector<std::uint8_t>>& strips) {
    std::vector<std::uint8_t> all;
    for (const auto& strip : strips) all.insert(all.end(), strip.begin(), strip.end());
    return all;
}

// One zlib stream of `strips` joined as the PNG writer joins them, with the combined checksum.
std::vector<std::uint8_t> joinedStream(deflateMethod method, const std::vector<std::vector<std::uint8_t>>& strips,
                                       int level = 6) {
    // One deflater compresses all the strips in turn, so anything it carried over from one strip
    // to the next would show up when the stream is inflated.
    stripDeflater deflater(level);
    // Read as one number, the two header bytes must be a multiple of 31: 0x789c is 30876, or 31
    // times 996. The level noted in them is a hint that decoders ignore, so the same header serves
    // all levels tested.
    std::vector<std::uint8_t> stream{0x78, 0x9c};
    std::vector<std::uint8_t> piece;
    // With a null buffer adler32 returns its starting value, which is 1 and not 0.
    uLong adler = adler32(0, nullptr, 0);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        // The last strip alone is flagged as final; a final block any earlier would make a decoder
        // stop there. The buffer is reused between strips, so the returned length says how much of
        // it belongs to this one.
        const std::size_t length =
            deflater.deflateStrip(method, strips[i], i + 1 == strips.size(), piece, 0);
        stream.insert(stream.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(length));
        // The data pointer of an empty vector may be null, and adler32 answers a null buffer with
        // its starting value. Without the check an empty strip could reset the checksum of
        // everything before it.
        if (!strips[i].empty()) adler = adler32(adler, strips[i].data(), static_cast<uInt>(strips[i].size()));
    }
    // zlib stores the checksum with its highest byte first: 0x01020304 is appended as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<std::uint8_t>(adler >> shift));
    return stream;
}

// The buffer has one byte to spare. A stream that inflates to one byte too many then returns a
// longer vector, which fails the caller's comparison, and a still longer one makes uncompress
// report an error. The spare byte also keeps the buffer from being empty when nothing is expected.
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
    // Passing a place for the actual length allows output shorter than the buffer. Without it
    // libdeflate demands that the buffer be filled exactly, which the spare byte would prevent.
    std::size_t length = 0;
    const auto result =
        libdeflate_zlib_decompress(decompressor, stream.data(), stream.size(), out.data(), out.size(), &length);
    libdeflate_free_decompressor(decompressor);
    EXPECT_EQ(result, LIBDEFLATE_SUCCESS);
    out.resize(length);
    return out;
}

// One row of the table: a label for failures and the strips, in order, as pairs of content kind
// and byte length.
struct joinCase {
    std::string name;
    std::vector<std::pair<content, std::size_t>> strips;
};

std::string nameOf(deflateMethod method) {
    return method == deflateMethod::zlib         ? "zlib"
           : method == deflateMethod::libdeflate ? "libdeflate"
                                                 : "quick libdeflate";
}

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
    for (const deflateMethod method : {deflateMethod::quickLibdeflate, deflateMethod::libdeflate, deflateMethod::zlib}) {
        for (const joinCase& row : cases) {
            // Many strips, so the final-block bit sits at every bit position of a byte somewhere.
            std::vector<std::vector<std::uint8_t>> strips;
            // The seed goes up with each strip, so repeated noise strips differ and a swapped or
            // doubled strip cannot pass unnoticed.
            unsigned seed = 1;
            std::size_t rowBytes = 0;
            for (const auto& strip : row.strips) rowBytes += strip.second;
            // A single strip is not repeated, so the case where the first strip is also the last
            // remains covered. Rows below 500000 bytes run 8 times and larger ones twice: "tiny
            // strips" becomes 32 strips, "long matches (zeros)" becomes 4.
            const int repeats = row.strips.size() == 1 ? 1 : rowBytes < 500000 ? 8 : 2;
            for (int repeat = 0; repeat < repeats; ++repeat)
                for (const auto& [kind, length] : row.strips) strips.push_back(bytesOf(kind, length, seed++));
            if (row.strips.size() == 1) strips.resize(1);
            const std::vector<std::uint8_t> all = endToEnd(strips);

            const std::vector<std::uint8_t> stream = joinedStream(method, strips);
            const std::string label = row.name + ", " + nameOf(method);
            EXPECT_TRUE(inflatedByZlib(stream, all.size()) == all) << label;
            EXPECT_TRUE(inflatedByLibdeflate(stream, all.size()) == all) << label;
        }
    }
}

TEST(stripDeflater, joinsOnEveryPathOfTheCompressorAtEveryLevel) {
    struct pathCase {
        std::string name;
        std::vector<std::pair<content, std::size_t>> strips;
    };
    // That is 262144 bytes. Four stored blocks of 65535 hold 262140, so a strip of this size needs
    // a fifth block for the last 4 bytes.
    constexpr std::size_t stripBytes = std::size_t{256} * 1024;  // as the PNG writer cuts them
    const std::vector<pathCase> cases{
        // Level 0 stores everything; one strip spans several stored blocks of at most 65535 bytes.
        {"stored: strips of the writer's size", {{content::smooth, stripBytes}, {content::smooth, stripBytes}, {content::text, 10}}},
        {"empty strips", {{content::zeros, 0}, {content::text, 3000}, {content::zeros, 0}, {content::zeros, 0}}},
        // Random bytes make the compressor choose stored blocks over Huffman ones at any level.
        {"incompressible", {{content::noise, stripBytes}, {content::noise, 65535}, {content::noise, 65536}, {content::noise, 1}}},
        // Shorter than the size below which libdeflate does not try to compress.
        {"tiny", {{content::text, 20}, {content::noise, 5}, {content::smooth, 54}}},
        {"mixed at the writer's size", {{content::smooth, stripBytes}, {content::noise, stripBytes}, {content::text, stripBytes}}},
    };
    for (const int level : {0, 1, 6, 9}) {
        for (const deflateMethod method : {deflateMethod::quickLibdeflate, deflateMethod::libdeflate, deflateMethod::zlib}) {
            for (const pathCase& row : cases) {
                std::vector<std::vector<std::uint8_t>> strips;
                // Seeds start again at 7 for each row, so every level and method compresses the
                // same bytes and a failure in one combination points at that path.
                unsigned seed = 7;
                for (const auto& [kind, length] : row.strips) strips.push_back(bytesOf(kind, length, seed++));
                const std::vector<std::uint8_t> all = endToEnd(strips);
                const std::vector<std::uint8_t> stream = joinedStream(method, strips, level);
                const std::string label = row.name + ", " + nameOf(method) + " at level " + std::to_string(level);
                EXPECT_TRUE(inflatedByZlib(stream, all.size()) == all) << label;
            }
        }
    }
}

// A piece that more follow is the whole-buffer output with the final block's BFINAL bit cleared,
// then an empty stored block: 3 zero bits, padding to a byte, 00 00 FF FF.
TEST(stripDeflater, joinablePieceIsTheWholeBufferOutputWithoutItsFinalBit) {
    const std::vector<std::pair<content, std::size_t>> inputs{
        {content::zeros, 0},     {content::noise, 1},      {content::text, 40},     {content::smooth, 3000},
        {content::noise, 70000}, {content::smooth, 262144}, {content::text, 500000},
    };
    // These are all the levels libdeflate accepts.
    for (int level = 0; level <= 12; ++level) {
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
        ASSERT_NE(compressor, nullptr);
        for (const auto& [kind, length] : inputs) {
            const std::vector<std::uint8_t> input = bytesOf(kind, length, 11);
            const std::string label = std::to_string(length) + " bytes at level " + std::to_string(level);
            // The buffer starts at the worst-case size, so the compressor cannot run out of room,
            // and is then cut to the bytes written.
            std::vector<std::uint8_t> whole(libdeflate_deflate_compress_bound(compressor, length));
            whole.resize(libdeflate_deflate_compress(compressor, input.data(), length, whole.data(), whole.size()));
            std::vector<std::uint8_t> piece(libdeflate_deflate_compress_joinable_bound(compressor, length));
            piece.resize(libdeflate_deflate_compress_joinable(compressor, input.data(), length, piece.data(),
                                                              piece.size(), 0));
            // With the final flag set nothing is appended, so the ordinary bound is enough and the
            // result must equal the whole-buffer output byte for byte.
            std::vector<std::uint8_t> last(libdeflate_deflate_compress_bound(compressor, length));
            last.resize(libdeflate_deflate_compress_joinable(compressor, input.data(), length, last.data(),
                                                             last.size(), 1));
            EXPECT_TRUE(last == whole) << label;
            // The 3 zero bits fit into the last byte if at least 3 bits are free there: a block
            // ending after 5 bits adds 4 bytes, one ending after 6 bits adds 5. These are ASSERTs
            // because the indexing below relies on the sizes.
            ASSERT_GE(piece.size(), whole.size() + 4) << label;
            ASSERT_LE(piece.size(), whole.size() + 5) << label;

            int bitsApart = 0;
            // The XOR leaves a one for each differing bit. The marker's zero bits match the zero
            // padding in the last byte, so the cleared BFINAL bit is the single difference.
            for (std::size_t i = 0; i < whole.size(); ++i) bitsApart += __builtin_popcount(whole[i] ^ piece[i]);
            EXPECT_EQ(bitsApart, 1) << label;
            const std::vector<std::uint8_t> tail(piece.end() - 4, piece.end());
            EXPECT_TRUE((tail == std::vector<std::uint8_t>{0x00, 0x00, 0xff, 0xff})) << label;
            // The fifth byte holds what is left of the 3 zero bits and the padding, hence zero.
            if (piece.size() == whole.size() + 5) {
                EXPECT_EQ(piece[whole.size()], 0) << label;
            }
        }
        libdeflate_free_compressor(compressor);
    }
}

TEST(stripDeflater, everyEndBitPositionJoins) {
    // Strips of 1 to 64 random bytes end their last block at every bit position in turn.
    std::vector<std::vector<std::uint8_t>> strips;
    std::size_t total = 0;
    for (unsigned length = 1; length <= 64; ++length) {
        // Odd lengths are noise and even ones repeat the phrase, so stored and compressed endings
        // both occur. The lengths add up to 2080 bytes.
        strips.push_back(bytesOf(length % 2 ? content::noise : content::text, length, length));
        total += length;
    }
    const std::vector<std::uint8_t> all = endToEnd(strips);
    const std::vector<std::uint8_t> stream = joinedStream(deflateMethod::libdeflate, strips);
    EXPECT_TRUE(inflatedByZlib(stream, total) == all);
    EXPECT_TRUE(inflatedByLibdeflate(stream, total) == all);
}

// Noise around a slope, like sensor grain after filtering.
std::vector<std::uint8_t> grainOf(double sigma, unsigned seed) {
    std::mt19937 random(seed);
    // The standard does not fix how a normal distribution draws its numbers, so these bytes may
    // differ between standard libraries. An expectation for grain must hold for more than one
    // exact sequence.
    std::normal_distribution<double> grain(0.0, sigma);
    std::vector<std::uint8_t> bytes(64 * 1024);
    // Negative values wrap modulo 256, as PNG filters store differences: -3 becomes 253.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(static_cast<int>(std::lround(grain(random))) & 0xff);
    return bytes;
}

TEST(stripDeflater, choosesTheQuickestMethodThatIsNoLargerThanZlib) {
    struct sampleCase {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::optional<deflateMethod> expected;  // where the content decides it plainly
    };
    const std::vector<sampleCase> cases{
        // zlib's filtered strategy wins on grain.
        {"grain", grainOf(6.0, 5), deflateMethod::zlib},
        // Long repeats: the shallow search finds them all.
        {"repetitive", bytesOf(content::text, 64 * 1024, 1), deflateMethod::quickLibdeflate},
        {"fine grain", grainOf(2.0, 6), std::nullopt},
        {"smooth", bytesOf(content::smooth, 64 * 1024, 2), std::nullopt},
        {"noise", bytesOf(content::noise, 64 * 1024, 3), std::nullopt},
    };
    stripDeflater deflater(6);
    std::vector<std::uint8_t> out;
    // Each sample is compressed as a final strip, so no joining marker counts towards the size.
    // The output itself is not looked at.
    const auto bytesWith = [&](deflateMethod method, const std::vector<std::uint8_t>& sample) {
        return deflater.deflateStrip(method, sample, true, out, 0);
    };
    for (const sampleCase& row : cases) {
        const stripDeflater::choice choice = deflater.choose(row.bytes.data(), row.bytes.size());
        const deflateMethod chosen = choice.method;
        if (row.expected) {
            EXPECT_EQ(chosen, *row.expected) << row.name;
        }
        const std::size_t zlib = bytesWith(deflateMethod::zlib, row.bytes);
        const std::size_t deeper = bytesWith(deflateMethod::libdeflate, row.bytes);
        const std::size_t quick = bytesWith(deflateMethod::quickLibdeflate, row.bytes);
        // Both sizes become doubles before the subtraction, because unsigned values would wrap
        // whenever libdeflate's is smaller. With zlib at 10000 bytes, 10100 is 0.01 apart and a
        // near tie, 10101 is not. The quick method's size plays no part.
        const double apart = std::abs(double(deeper) - double(zlib)) / double(zlib);
        EXPECT_EQ(choice.nearTie, apart <= 0.01) << row.name << ": " << apart;
        // A tie goes away from zlib, and between the two libdeflate methods to the quick one. With
        // zlib at 1000 and the deeper search at 990, a quick result of 995 calls for the deeper
        // search and one of 990 for the quick one.
        switch (chosen) {
            case deflateMethod::zlib:
                EXPECT_GT(deeper, zlib) << row.name;
                break;
            case deflateMethod::libdeflate:
                EXPECT_LE(deeper, zlib) << row.name;
                EXPECT_GT(quick, deeper) << row.name;
                break;
            case deflateMethod::quickLibdeflate:
                EXPECT_LE(deeper, zlib) << row.name;
                EXPECT_LE(quick, deeper) << row.name;
                break;
        }
    }
}

}  // namespace
