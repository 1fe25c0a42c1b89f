// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "png/bufferedFdWriter.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pelmora {

class workerPool;

// How the unfiltered pixel rows of a picture are laid out.
struct pixelRows {
    std::size_t rowBytes = 0;       // bytes in one row, without the filter byte
    std::size_t bytesPerPixel = 0;  // the filters' left neighbour distance
    std::size_t height = 0;
    bool sixteenBit = false;  // rows come in native byte order and are written big-endian
};

// Turns the rows of a picture, given top to bottom, into the IDAT chunks of a PNG: one zlib
// stream, made of strips that are filtered and deflated in parallel on the pool's threads (see
// stripDeflater for how they join). Strips leave in order; at most a few strips per thread of the
// pool are held at any time. The bytes written depend on the rows and the level only, never on
// the number of threads.
class idatEncoder {
public:
    // Unfiltered bytes per strip: large enough that restarting at each strip costs well under 1 %
    // in size, small enough that a picture splits into many strips for all cores.
    static constexpr std::size_t stripBytes = std::size_t{256} * 1024;

    // `sharers` pictures are written on `pool` at once, each holding its share of the strips.
    idatEncoder(bufferedFdWriter& out, const pixelRows& layout, int level, workerPool& pool, unsigned sharers = 1);
    // Waits for the strips still on the pool's threads.
    ~idatEncoder();
    idatEncoder(const idatEncoder&) = delete;
    idatEncoder& operator=(const idatEncoder&) = delete;

    // Takes the next `count` rows, `stride` bytes apart. Blocks while too many strips are in flight.
    void addRows(const std::uint8_t* rows, std::size_t count, std::size_t stride);
    // Writes the strips at the front that are compressed, without waiting for any.
    void writeReady();
    // Strips taken and not yet written.
    std::size_t stripsHeld() const;
    // After the last row: waits for the remaining strips and writes them.
    void finish();

private:
    struct state;
    std::unique_ptr<state> s;
};

}  // namespace pelmora
