// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/pngChunks.hpp"

#include "pngSignature.hpp"
#include "reading/byteReader.hpp"

namespace pelmora {

std::vector<pngChunk> chunksBeforePixels(std::string_view bytes) {
    const byteReader in(bytes);
    std::vector<pngChunk> chunks;
    if (!in.has(0, pngSignature.size()) || in.bytesAt(0, pngSignature.size()) != pngSignature) return chunks;
    // Each chunk: its length, its type, its data, its checksum.
    for (std::uint64_t at = pngSignature.size(); in.has(at, 12);) {
        const std::uint64_t length = in.bigEndian(at, 4);
        const std::string_view type = in.bytesAt(at + 4, 4);
        if (type == "IDAT" || !in.has(at + 12, length)) break;
        chunks.push_back({type, in.bytesAt(at + 8, length)});
        // The 12 is length, type and checksum, 4 bytes each: a chunk at 8 with 4 data bytes puts
        // the next at 24.
        at += 12 + length;
    }
    return chunks;
}

}  // namespace pelmora
