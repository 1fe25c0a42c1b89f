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

stripDeflater::stripDeflater(int level) : level(level), scratch(std::size_t{256} * 1024) {
    // One level up: libdeflate's search at its level is shallower than zlib's at the same one.
    compressor = libdeflate_alloc_compressor(std::min(level + 1, 9));
    quick = libdeflate_alloc_compressor(level);
    if (compressor == nullptr || quick == nullptr) {
        libdeflate_free_compressor(quick);
        libdeflate_free_compressor(compressor);
        throw pelmoraError("not enough memory to compress the picture");
    }
    if (deflateInit2(&deflater, level, Z_DEFLATED, -15, 8, zlibStrategy) != Z_OK) {
        libdeflate_free_compressor(quick);
        libdeflate_free_compressor(compressor);
        throw pelmoraError("not enough memory to compress the picture");
    }
    if (inflateInit2(&inflater, -15) != Z_OK) {
        deflateEnd(&deflater);
        libdeflate_free_compressor(quick);
        libdeflate_free_compressor(compressor);
        throw pelmoraError("not enough memory to compress the picture");
    }
}

stripDeflater::~stripDeflater() {
    inflateEnd(&inflater);
    deflateEnd(&deflater);
    libdeflate_free_compressor(quick);
    libdeflate_free_compressor(compressor);
}

stripDeflater::choice stripDeflater::choose(const std::uint8_t* sample, std::size_t length) {
    if (level == 0) return {deflateMethod::libdeflate, false};  // stored blocks either way
    std::vector<std::uint8_t>& trial = scratch;
    const std::size_t zlibBytes = zlibStrip(sample, length, true, trial, 0);
    const std::size_t deeperBytes = libdeflateStrip(compressor, sample, length, true, trial, 0);
    const bool nearTie = std::abs(static_cast<double>(deeperBytes) - static_cast<double>(zlibBytes)) <=
                         0.01 * static_cast<double>(zlibBytes);
    if (deeperBytes > zlibBytes) return {deflateMethod::zlib, nearTie};
    const std::size_t quickBytes = libdeflateStrip(quick, sample, length, true, trial, 0);
    return {quickBytes <= deeperBytes ? deflateMethod::quickLibdeflate : deflateMethod::libdeflate, nearTie};
}

std::size_t stripDeflater::deflateStrip(deflateMethod method, const std::uint8_t* input, std::size_t length, bool last,
                                        std::vector<std::uint8_t>& out, std::size_t produced) {
    switch (method) {
        case deflateMethod::zlib:
            return zlibStrip(input, length, last, out, produced);
        case deflateMethod::quickLibdeflate:
            return libdeflateStrip(quick, input, length, last, out, produced);
        case deflateMethod::libdeflate:
            break;
    }
    return libdeflateStrip(compressor, input, length, last, out, produced);
}

std::size_t stripDeflater::libdeflateStrip(libdeflate_compressor* with, const std::uint8_t* input, std::size_t length,
                                           bool last, std::vector<std::uint8_t>& out, std::size_t produced) {
    constexpr std::size_t joinBytes = 5;  // at most one byte for the stored header, then LEN and NLEN
    const std::size_t bound = produced + libdeflate_deflate_compress_bound(with, length) + joinBytes;
    if (out.size() < bound) out.resize(bound);
    const std::size_t written =
        libdeflate_deflate_compress(with, input, length, out.data() + produced, out.size() - produced);
    if (written == 0) compressorFailed();
    if (last) return produced + written;

    const std::size_t endBit = clearFinalBit(out.data() + produced, written);
    std::size_t end = produced + endBit / 8;
    const unsigned usedBits = endBit % 8;
    if (usedBits != 0) {
        // The rest of the last byte is padding; an empty stored block's 3 header bits are zeros.
        out[end] &= static_cast<std::uint8_t>((1u << usedBits) - 1);
        ++end;
    }
    // The header needs 3 bits: when fewer are left in the last byte, it takes a byte of its own.
    if (usedBits == 0 || usedBits > 5) out[end++] = 0;
    for (const std::uint8_t byte : {0x00, 0x00, 0xff, 0xff}) out[end++] = byte;
    return end;
}

std::size_t stripDeflater::zlibStrip(const std::uint8_t* input, std::size_t length, bool last,
                                     std::vector<std::uint8_t>& out, std::size_t produced) {
    deflateReset(&deflater);
    deflater.next_in = const_cast<Bytef*>(input);
    deflater.avail_in = static_cast<uInt>(length);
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
        const bool complete = last ? result == Z_STREAM_END : deflater.avail_out != 0;
        if (complete) return produced;
        out.resize(out.size() * 2);
    }
}

std::size_t stripDeflater::clearFinalBit(std::uint8_t* data, std::size_t length) {
    inflateReset(&inflater);
    inflater.next_in = data;
    inflater.avail_in = static_cast<uInt>(length);
    // Z_BLOCK stops after each block, before the next header; a stop after the final block says so.
    constexpr int atBoundary = 128;
    constexpr int finalSeen = 64;
    std::size_t finalBlockBit = 0;
    std::size_t endBit = 0;
    const auto bitsRead = [&] {
        return static_cast<std::size_t>(inflater.next_in - data) * 8 - static_cast<unsigned>(inflater.data_type & 7);
    };
    for (;;) {
        inflater.next_out = scratch.data();
        inflater.avail_out = static_cast<uInt>(scratch.size());
        const int result = inflate(&inflater, Z_BLOCK);
        if (result != Z_OK && !(result == Z_BUF_ERROR && inflater.avail_out == 0)) compressorFailed();
        if ((inflater.data_type & atBoundary) == 0) continue;
        if ((inflater.data_type & finalSeen) != 0) {
            endBit = bitsRead();
            break;
        }
        finalBlockBit = bitsRead();
    }
    std::uint8_t& header = data[finalBlockBit / 8];
    const auto finalBit = static_cast<std::uint8_t>(1u << (finalBlockBit % 8));
    if ((header & finalBit) == 0 || (endBit + 7) / 8 != length) compressorFailed();
    header &= static_cast<std::uint8_t>(~finalBit);
    return endBit;
}

}  // namespace pelmora
