// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

namespace pelmora {

struct pngChunk {
    std::string_view type;  // four letters, "tEXt"
    std::string_view data;
};

// The chunks of a PNG file's leading `bytes` that come before its pixel data, in file order,
// pointing into `bytes`. Nothing when the bytes do not start with the PNG signature; a chunk cut
// short by the end of `bytes` ends the list.
std::vector<pngChunk> chunksBeforePixels(std::string_view bytes);

}  // namespace pelmora
