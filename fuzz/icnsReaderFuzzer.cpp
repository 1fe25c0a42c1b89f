// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The ICNS reader on arbitrary bytes: every input gives a picture or a pelmoraError, nothing else.
#include "fuzzSupport.hpp"
#include "reading/formats/icnsReader.hpp"
#include "pelmoraError.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pelmora::fuzzing::startQuietImageLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool looksLikeIcns = pelmora::isIcns(data, size);
    try {
        // Our own copy of the bytes, freed before the picture is read: the reader promises that
        // the picture does not point into them.
        auto bytes = std::make_unique<std::vector<std::uint8_t>>(data, data + size);
        const vips::VImage image = pelmora::decodeIcns(bytes->data(), bytes->size());
        bytes.reset();
        if (!looksLikeIcns) pelmora::fuzzing::fault("decoded bytes that isIcns refused");
        if (image.bands() != 4 || image.format() != VIPS_FORMAT_UCHAR || image.width() < 1 || image.height() < 1)
            pelmora::fuzzing::fault("a decoded icon is not 8-bit RGBA");
        (void)image.avg();
    } catch (const pelmora::pelmoraError&) {
    }
    if (*vips_error_buffer() != '\0') pelmora::fuzzing::fault("the reader left text in libvips's error buffer");
    return 0;
}
