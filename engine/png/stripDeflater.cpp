// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/stripDeflater.hpp"

#include "pelmoraError.hpp"

#include <algorithm>
#include <cmath>
#include <libdeflate.h>

namespace pelmora {
namespace {

// Z_FILTERED suits filtered rows: it favours literals over short, far matches.
constexpr int zlibStrategy = Z_FILTERED;

[[noreturn]] void compressorFailed() { throw pelmoraError("the compressor failed"); }

}  // namespace

// The destructor doesn't run when a constructor throws, so each failure path here frees what was
// made before it.
stripDeflater::stripDeflater(int level) : level(level) {
    // One level up: libdeflate's search at its level is shallower than zlib's at the same one.
    compressor = libdeflate_alloc_compressor(std::min(level + 1, 9));
    // At level 6 the two compressors search at 7 and 6; at level 9 the cap above makes both 9.
    quick = libdeflate_alloc_compressor(level);
    // Freeing a null compressor does nothing, so this covers either one failing.
    if (compressor == nullptr || quick == nullptr) {
        libdeflate_free_compressor(quick);
        libdeflate_free_compressor(compressor);
        throw pelmoraError("not enough memory to compress the picture");
    }
    // Negative window bits mean raw deflate with a 32 KiB window: no zlib header or trailer per
    // strip, which would break the joined stream.
    if (deflateInit2(&deflater, level, Z_DEFLATED, -15, 8, zlibStrategy) != Z_OK) {
        libdeflate_free_compressor(quick);
        libdeflate_free_compressor(compressor);
        throw pelmoraError("not enough memory to compress the picture");
    }
}

stripDeflater::~stripDeflater() {
    deflateEnd(&deflater);
    libdeflate_free_compressor(quick);
    libdeflate_free_compressor(compressor);
}

stripDeflater::choice stripDeflater::choose(const std::uint8_t* sample, std::size_t length) {
    if (level == 0) return {deflateMethod::libdeflate, false};  // stored blocks either way
    std::vector<std::uint8_t>& trial = scratch;
    // Each trial overwrites the one before from offset 0, since only the lengths count.
    const std::size_t zlibBytes = zlibStrip({sample, length}, true, trial, 0);
    const std::size_t deeperBytes = libdeflateStrip(compressor, {sample, length}, true, trial, 0);
    // Measured against zlib's size: with 100000 bytes from zlib, 99000 to 101000 from the deeper
    // search is a near tie, whichever method wins.
    const bool nearTie = std::abs(static_cast<double>(deeperBytes) - static_cast<double>(zlibBytes)) <=
                         0.01 * static_cast<double>(zlibBytes);
    if (deeperBytes > zlibBytes) return {deflateMethod::zlib, nearTie};
    // Tried only once zlib has lost. A tie goes to the quick level, as it costs less time.
    const std::size_t quickBytes = libdeflateStrip(quick, {sample, length}, true, trial, 0);
    return {quickBytes <= deeperBytes ? deflateMethod::quickLibdeflate : deflateMethod::libdeflate, nearTie};
}

std::size_t stripDeflater::deflateStrip(deflateMethod method, std::span<const std::uint8_t> input, bool last,
                                        std::vector<std::uint8_t>& out, std::size_t produced) {
    switch (method) {
        case deflateMethod::zlib:
            return zlibStrip(input, last, out, produced);
        case deflateMethod::quickLibdeflate:
            return libdeflateStrip(quick, input, last, out, produced);
        case deflateMethod::libdeflate:
            break;
    }
    return libdeflateStrip(compressor, input, last, out, produced);
}

std::size_t stripDeflater::libdeflateStrip(libdeflate_compressor* with, std::span<const std::uint8_t> input, bool last,
                                           std::vector<std::uint8_t>& out, std::size_t produced) {
    // The size of `out` is room, not content: the returned end alone says how many bytes count, so
    // a larger buffer from an earlier strip is kept as it is.
    const std::size_t bound = produced + libdeflate_deflate_compress_joinable_bound(with, input.size());
    if (out.size() < bound) out.resize(bound);
    const std::size_t written = libdeflate_deflate_compress_joinable(with, input.data(), input.size(), out.data() + produced,
                                                                     out.size() - produced, last ? 1 : 0);
    // libdeflate returns 0 when the output does not fit; even empty input yields some bytes.
    if (written == 0) compressorFailed();
    return produced + written;
}

std::size_t stripDeflater::zlibStrip(std::span<const std::uint8_t> input, bool last, std::vector<std::uint8_t>& out,
                                     std::size_t produced) {
    // Keeps the allocated state and the settings but forgets the previous strip's window, so no
    // strip refers back to bytes of another.
    deflateReset(&deflater);
    // zlib's field is not const, though deflate only reads from it.
    deflater.next_in = const_cast<Bytef*>(input.data());
    deflater.avail_in = static_cast<uInt>(input.size());
    const std::size_t length = input.size();
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    // The buffer keeps its size from strip to strip, so it is filled in only once.
    const std::size_t bound = produced + deflateBound(&deflater, static_cast<uLong>(length)) + 16;
    if (out.size() < bound) out.resize(bound);
    for (;;) {
        deflater.next_out = out.data() + produced;
        deflater.avail_out = static_cast<uInt>(out.size() - produced);
        const int result = deflate(&deflater, flush);
        produced = out.size() - deflater.avail_out;
        if (result == Z_STREAM_ERROR) compressorFailed();
        // A sync flush is finished once deflate returns with output room to spare; a full buffer
        // may mean more is pending. The last strip is finished only at Z_STREAM_END.
        const bool complete = last ? result == Z_STREAM_END : deflater.avail_out != 0;
        if (complete) return produced;
        // Growing may move the buffer, so the loop sets next_out afresh from `produced` and calls
        // deflate again with the same flush.
        out.resize(out.size() * 2);
    }
}

}  // namespace pelmora
