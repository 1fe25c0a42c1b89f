// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "png/idatEncoder.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace pelmora {

// A run of rows [first, end) of a picture, with the row above it that its filters need, and what
// it became once filtered and deflated.
struct strip {
    std::size_t index = 0;
    std::size_t first = 0;     // first row of this strip
    std::size_t end = 0;       // one past its last row
    std::size_t rawFrom = 0;   // first row held in `raw`: the row above `first`, if any
    std::size_t rowsHeld = 0;  // rows copied into `raw` so far
    bool last = false;
    std::vector<std::uint8_t> raw;

    bool done = false;
    std::exception_ptr error;
    std::vector<std::uint8_t> deflated;  // IDAT payload (with the zlib header on the first strip)
    std::size_t deflatedLength = 0;      // bytes of `deflated` in use
    std::uint32_t crc = 0;               // of "IDAT" and the payload
    std::uint32_t adler = 0;             // of the strip's filtered rows
    std::size_t filteredLength = 0;
};

// Cuts the rows of a picture, as they come top to bottom, into strips of about
// idatEncoder::stripBytes, each starting with a copy of the row above it, and reuses the buffers
// of strips already written. Used by the one thread that adds rows.
class stripPlan {
public:
    explicit stripPlan(const pixelRows& layout);

    // Copies rows in, one after the other, and returns the strip once it is full, else nullptr.
    // Call again with the rest of the rows while it returns one; `taken` says how many it used.
    strip* addRows(const std::uint8_t* rows, std::size_t count, std::size_t stride, std::size_t& taken);
    // Gives a written strip's buffers back for the next one; once every row has come, frees them,
    // since a picture may wait for its last strips while the next one is computed.
    void recycle(strip* written);
    // Every row of the picture has come and gone into a full strip.
    bool complete() const { return current == nullptr && nextRow == layout.height; }

    std::size_t rowsPerStrip() const { return rows; }

private:
    strip* newStrip(std::size_t first);

    const pixelRows layout;
    const std::size_t rows;
    strip* current = nullptr;
    std::size_t nextRow = 0;
    std::size_t nextIndex = 0;
    std::vector<std::unique_ptr<strip>> strips;  // owns every strip
    std::vector<strip*> spare;
};

}  // namespace pelmora
