// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/pngRowFilter.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelmora {
namespace {

enum filterType : std::uint8_t { none = 0, sub = 1, up = 2, average = 3, paeth = 4 };

// Sums of the bytes of each candidate, each byte read as a signed value and taken absolute.
struct filterSums {
    std::uint64_t of[5] = {0, 0, 0, 0, 0};
};

inline unsigned absSigned(unsigned byte) { return byte < 128 ? byte : 256 - byte; }

inline int paethPredictor(int a, int b, int c) {
    const int pa = b > c ? b - c : c - b;
    const int pb = a > c ? a - c : c - a;
    const int pc = a + b > 2 * c ? a + b - 2 * c : 2 * c - a - b;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Bytes [from, to) one at a time; left of the first pixel, a and c count as zero.
// NOLINTNEXTLINE(readability-function-size): a hot loop's arguments, kept in registers
void filterBytes(const std::uint8_t* row, const std::uint8_t* prior, std::size_t from, std::size_t to, std::size_t bpp,
                 std::uint8_t* const out[4], filterSums& sums) {
    for (std::size_t i = from; i < to; ++i) {
        const int x = row[i];
        const int b = prior[i];
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int c = i >= bpp ? prior[i - bpp] : 0;
        const auto put = [&](int slot, int predictor) {
            const auto value = static_cast<std::uint8_t>(x - predictor);
            out[slot][i] = value;
            sums.of[slot + 1] += absSigned(value);
        };
        sums.of[none] += absSigned(static_cast<unsigned>(x));
        put(0, a);
        put(1, b);
        put(2, (a + b) >> 1);
        put(3, paethPredictor(a, b, c));
    }
}

#if defined(__SSE2__)
// |byte| with the byte read as signed, as an unsigned byte (0 to 128).
inline __m128i absSigned(__m128i v) { return _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v)); }

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

inline __m128i select(__m128i mask, __m128i ifSet, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

// The Paeth predictor on eight 16-bit lanes, with the same tie rules as the scalar one.
inline __m128i paeth16(__m128i a, __m128i b, __m128i c) {
    const __m128i bc = _mm_sub_epi16(b, c);
    const __m128i ac = _mm_sub_epi16(a, c);
    const __m128i pa = abs16(bc);
    const __m128i pb = abs16(ac);
    const __m128i pc = abs16(_mm_add_epi16(bc, ac));
    const __m128i nearerB = _mm_cmplt_epi16(pb, pa);
    const __m128i best = select(nearerB, b, a);
    const __m128i bestDistance = _mm_min_epi16(pa, pb);
    return select(_mm_cmplt_epi16(pc, bestDistance), c, best);
}

// Sixteen bytes at a time from `from`; returns where it stopped.
// NOLINTNEXTLINE(readability-function-size): a hot loop's arguments, kept in registers
std::size_t filterBlocks(const std::uint8_t* row, const std::uint8_t* prior, std::size_t from, std::size_t to,
                         std::size_t bpp, std::uint8_t* const out[4], filterSums& sums) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    __m128i total[5] = {zero, zero, zero, zero, zero};
    std::size_t i = from;
    for (; i + 16 <= to; i += 16) {
        const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        const __m128i x = load(row + i);
        const __m128i a = load(row + i - bpp);
        const __m128i b = load(prior + i);
        const __m128i c = load(prior + i - bpp);
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        const __m128i predictorLow =
            paeth16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i predictorHigh =
            paeth16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        const __m128i candidate[4] = {_mm_sub_epi8(x, a), _mm_sub_epi8(x, b), _mm_sub_epi8(x, mean),
                                      _mm_sub_epi8(x, _mm_packus_epi16(predictorLow, predictorHigh))};
        total[none] = _mm_add_epi64(total[none], _mm_sad_epu8(absSigned(x), zero));
        for (int slot = 0; slot < 4; ++slot) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[slot] + i), candidate[slot]);
            total[slot + 1] = _mm_add_epi64(total[slot + 1], _mm_sad_epu8(absSigned(candidate[slot]), zero));
        }
    }
    for (int type = 0; type < 5; ++type) {
        std::uint64_t halves[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), total[type]);
        sums.of[type] += halves[0] + halves[1];
    }
    return i;
}
#endif

}  // namespace

pngRowFilter::pngRowFilter(std::size_t rowBytes, std::size_t bytesPerPixel)
    : rowBytes(rowBytes), bytesPerPixel(bytesPerPixel), zeros(rowBytes, 0) {
    for (auto& candidate : candidates) candidate.resize(rowBytes);
}

void pngRowFilter::filter(const std::uint8_t* row, const std::uint8_t* prior, std::uint8_t* out) {
    if (prior == nullptr) prior = zeros.data();
    const std::size_t n = rowBytes;
    const std::size_t bpp = std::min(bytesPerPixel, n);
    std::uint8_t* const slots[4] = {candidates[0].data(), candidates[1].data(), candidates[2].data(),
                                    candidates[3].data()};

    // All five candidates in one pass over the row.
    filterSums sums;
    filterBytes(row, prior, 0, bpp, bpp, slots, sums);
    std::size_t done = bpp;
#if defined(__SSE2__)
    done = filterBlocks(row, prior, done, n, bpp, slots, sums);
#endif
    filterBytes(row, prior, done, n, bpp, slots, sums);

    // Ties go to the simpler filter, in the order None, Sub, Up, Average, Paeth.
    std::uint8_t best = none;
    for (std::uint8_t type = sub; type <= paeth; ++type)
        if (sums.of[type] < sums.of[best]) best = type;

    out[0] = best;
    std::memcpy(out + 1, best == none ? row : candidates[best - 1].data(), n);
}

}  // namespace pelmora
