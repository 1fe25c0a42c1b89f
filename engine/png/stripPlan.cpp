// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/stripPlan.hpp"

#include "pelmoraError.hpp"

#include <algorithm>
#include <cstring>

namespace pelmora {

// A row longer than stripBytes would give 0 rows per strip, so at least one is taken; the inner
// maximum keeps an empty row from dividing by zero.
stripPlan::stripPlan(const pixelRows& layout)
    : layout(layout),
      rows(std::max<std::size_t>(1, idatEncoder::stripBytes / std::max<std::size_t>(1, layout.rowBytes))) {}

strip* stripPlan::newStrip(std::size_t first) {
    strip* next = nullptr;
    if (!spare.empty()) {
        next = spare.back();
        spare.pop_back();
    } else {
        next = strips.emplace_back(std::make_unique<strip>()).get();
    }
    next->index = nextIndex++;
    next->first = first;
    next->end = std::min(layout.height, first + rows);
    // A strip starting at row 40 holds raw rows from 39 on; the first strip has no row above it.
    next->rawFrom = first - (first > 0 ? 1 : 0);
    next->rowsHeld = 0;
    next->last = next->end == layout.height;
    // A reused buffer still holds old rows here; addRows overwrites all of them before it returns
    // the strip as full.
    next->raw.resize((next->end - next->rawFrom) * layout.rowBytes);
    next->done = false;
    next->error = nullptr;
    next->deflatedLength = 0;
    return next;
}

void stripPlan::recycle(strip* written) {
    if (!complete()) {
        spare.push_back(written);
        return;
    }
    // Swapping with an empty vector releases the memory, which clear() would not. The strip object
    // itself stays owned by `strips`.
    std::vector<std::uint8_t>().swap(written->raw);
    std::vector<std::uint8_t>().swap(written->deflated);
}

strip* stripPlan::addRows(const std::uint8_t* rowData, std::size_t count, std::size_t stride, std::size_t& taken) {
    for (taken = 0; taken < count;) {
        if (current == nullptr) {
            if (nextRow >= layout.height) throw pelmoraError("the picture has more rows than it says");
            current = newStrip(nextRow);
        }
        // rowsHeld counts the copied row above too, so it is the next free place in `raw`.
        std::memcpy(current->raw.data() + current->rowsHeld * layout.rowBytes, rowData + taken * stride,
                    layout.rowBytes);
        ++current->rowsHeld;
        ++nextRow;
        ++taken;
        if (nextRow != current->end) continue;
        strip* full = current;
        current = nullptr;
        if (!full->last) {
            // The next strip starts with the full one's last row, for its filters.
            current = newStrip(full->end);
            // Copied before the full strip is returned, so the new one needs nothing from it
            // later.
            std::memcpy(current->raw.data(), full->raw.data() + full->raw.size() - layout.rowBytes, layout.rowBytes);
            current->rowsHeld = 1;
        }
        return full;
    }
    return nullptr;
}

}  // namespace pelmora
