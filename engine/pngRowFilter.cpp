/*
 * Picks a PNG filter for each row by the smallest sum of absolute differences. filter() builds the
 * four filtered candidates, weighs them and the plain row with signedSum(), and writes the winner
 * behind its type byte. The candidate buffers are reused from row to row, so one object cannot
 * filter two rows at once.
 */
#include "pngRowFilter.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pelmora {
namespace {

// These are the type bytes of the PNG format and go into the output as they are; less one, they
// also index `candidates`.
enum filterType : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

// The loops below are kept simple so that the compiler vectorises them.

std::uint64_t signedSum(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t sum = 0;
    std::uint64_t total = 0;
    // Blocks keep the 32-bit partial sums from overflowing while still vectorising.
    constexpr std::size_t block = 1 << 16;
    for (std::size_t start = 0; start < count; start += block) {
        const std::size_t end = std::min(count, start + block);
        sum = 0;
        // Bytes count as signed differences: 255 is -1 and adds 1, not 255. A full block adds at
        // most 65536 * 128 = 8388608, well within 32 bits.
        for (std::size_t i = start; i < end; ++i) sum += std::abs(static_cast<std::int8_t>(bytes[i]));
        total += sum;
    }
    return total;
}

void filterSub(const std::uint8_t* row, std::size_t n, std::size_t bpp, std::uint8_t* out) {
    // The first pixel has no left neighbour, which PNG takes as zero, so its bytes stay as they
    // are.
    for (std::size_t i = 0; i < bpp; ++i) out[i] = row[i];
    for (std::size_t i = bpp; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - row[i - bpp]);
}

void filterUp(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::uint8_t* out) {
    // Differences wrap modulo 256: 3 - 5 becomes 254, and a decoder adding 5 gets 259, which is 3
    // again.
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prior[i]);
}

void filterAverage(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::size_t bpp,
                   std::uint8_t* out) {
    for (std::size_t i = 0; i < bpp; ++i) out[i] = static_cast<std::uint8_t>(row[i] - (prior[i] >> 1));
    for (std::size_t i = bpp; i < n; ++i) {
        // The sum needs nine bits: 255 and 255 must average to 255, where a sum cut to a byte
        // would give 127.
        const unsigned mean = (static_cast<unsigned>(row[i - bpp]) + prior[i]) >> 1;
        out[i] = static_cast<std::uint8_t>(row[i] - mean);
    }
}

// Picks whichever of left (a), above (b) and above left (c) is nearest to a + b - c. For a = 10, b
// = 20, c = 12 the distances are 8, 2 and 6, so b wins. Ties must go to a, then b, then c, as PNG
// prescribes, or a decoder would rebuild other bytes.
inline std::uint8_t paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int ab = pb < pa ? b : a;
    const int abMin = pb < pa ? pb : pa;
    return static_cast<std::uint8_t>(pc < abMin ? c : ab);
}

void filterPaeth(const std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::size_t bpp,
                 std::uint8_t* out) {
    // Left of the first pixel, a and c are zero, so the predictor is the byte above.
    for (std::size_t i = 0; i < bpp; ++i) out[i] = static_cast<std::uint8_t>(row[i] - prior[i]);
    for (std::size_t i = bpp; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - paethPredictor(row[i - bpp], prior[i], prior[i - bpp]));
}

}  // namespace

pngRowFilter::pngRowFilter(std::size_t rowBytes, std::size_t bytesPerPixel)
    : rowBytes(rowBytes), bytesPerPixel(bytesPerPixel), zeros(rowBytes, 0) {
    for (auto& candidate : candidates) candidate.resize(rowBytes);
}

void pngRowFilter::filter(const std::uint8_t* row, const std::uint8_t* prior, std::uint8_t* out) {
    // The picture's first row has none above it; PNG treats that as a row of zeros.
    if (prior == nullptr) prior = zeros.data();
    const std::size_t n = rowBytes;
    const std::size_t bpp = bytesPerPixel;

    filterSub(row, n, bpp, candidates[0].data());
    filterUp(row, prior, n, candidates[1].data());
    filterAverage(row, prior, n, bpp, candidates[2].data());
    filterPaeth(row, prior, n, bpp, candidates[3].data());

    // Ties go to the simpler filter, in the order None, Sub, Up, Average, Paeth.
    std::uint8_t best = none;
    // The unfiltered row is its own candidate and needs no buffer.
    std::uint64_t bestSum = signedSum(row, n);
    for (std::uint8_t type = sub; type <= paeth; ++type) {
        const std::uint64_t sum = signedSum(candidates[type - 1].data(), n);
        if (sum < bestSum) {
            bestSum = sum;
            best = type;
        }
    }

    // `out` must hold rowBytes + 1 bytes: the type, then the row.
    out[0] = best;
    std::memcpy(out + 1, best == none ? row : candidates[best - 1].data(), n);
}

}  // namespace pelmora
