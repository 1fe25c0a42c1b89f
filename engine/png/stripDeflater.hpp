// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>
#include <zlib.h>

struct libdeflate_compressor;

namespace pelmora {

// How one picture's strips are deflated. libdeflate one level up from zlib's is about twice as
// fast as zlib and on photographs 0.5 to 2 % smaller; at zlib's own level it is faster again, and
// where its shallower search finds as much (detailed paintings, renders) as small. On fine grain
// (sensor noise) zlib's filtered strategy is smaller by about 2 %, and no libdeflate level is both
// quicker and smaller there. So each picture tries the three on a sample and takes the quickest
// whose sample is no larger than that of any slower one.
enum class deflateMethod { quickLibdeflate, libdeflate, zlib };

// Deflates the strips of a zlib stream and makes each joinable: every strip but the last ends on
// a byte boundary after an empty stored block (what zlib's sync flush writes), with no final-block
// bit set, so the strips laid end to end are one raw deflate stream. zlib does this with its sync
// flush; libdeflate, which compresses whole buffers only, with the joinable pieces our vendored
// copy of it adds (third_party/libdeflate). One per thread; not thread-safe.
class stripDeflater {
public:
    // `level` is zlib's, 0 to 9; the methods' levels follow from it.
    explicit stripDeflater(int level);
    ~stripDeflater();
    stripDeflater(const stripDeflater&) = delete;
    stripDeflater& operator=(const stripDeflater&) = delete;

    struct choice {
        deflateMethod method;
        // libdeflate and zlib came out within 1 % of each other: a small sample may mislead
        // there, since libdeflate's lead grows with its input.
        bool nearTie;
    };
    // The method for a picture whose first filtered bytes are `sample`.
    choice choose(const std::uint8_t* sample, std::size_t length);

    // Writes the deflated `input` into `out` from `produced` on, growing it as needed, and returns
    // the end of the output. `last` ends the stream with a final block.
    std::size_t deflateStrip(deflateMethod method, std::span<const std::uint8_t> input, bool last,
                             std::vector<std::uint8_t>& out, std::size_t produced);

private:
    std::size_t libdeflateStrip(libdeflate_compressor* with, std::span<const std::uint8_t> input, bool last,
                                std::vector<std::uint8_t>& out, std::size_t produced);
    std::size_t zlibStrip(std::span<const std::uint8_t> input, bool last, std::vector<std::uint8_t>& out,
                          std::size_t produced);

    const int level;
    libdeflate_compressor* compressor = nullptr;  // one level up from zlib's
    libdeflate_compressor* quick = nullptr;       // at zlib's level
    z_stream deflater{};
    std::vector<std::uint8_t> scratch;  // trial output
};

}  // namespace pelmora
