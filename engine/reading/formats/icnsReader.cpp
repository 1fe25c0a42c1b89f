// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/formats/icnsReader.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "pngSignature.hpp"
#include "reading/byteReader.hpp"
#include "reading/formats/iconRunLength.hpp"
#include "reading/pictureSize.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelmora {
namespace {

using byteSpan = std::span<const std::uint8_t>;

// The file header and each element header have the same shape: a four-character type, then a
// big-endian 32-bit length that includes these eight bytes.
constexpr std::size_t headerSize = 8;

// The array of 5 is four characters and the closing NUL, so a literal of another length does not
// compile. "icns" becomes 0x69636E73, the value a four-byte big-endian read of the file gives.
constexpr std::uint32_t fourCc(const char (&name)[5]) {
    return std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24 |
           std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8 | std::uint32_t{static_cast<std::uint8_t>(name[3])};
}

// The type may come straight from a damaged file, so its bytes pass through escapedBytes before
// they go into an error message.
std::string typeName(std::uint32_t type) {
    const std::array<char, 4> name{static_cast<char>(type >> 24), static_cast<char>(type >> 16),
                                   static_cast<char>(type >> 8), static_cast<char>(type)};
    return "'" + escapedBytes(std::string_view(name.data(), name.size()), "\\x") + "'";
}

// The picture elements this reader knows. Everything else (TOC, icnV, name, info, the nested
// dark-mode icon set, the 1-, 4- and 8-bit icons) is passed over.
struct pictureKind {
    std::uint32_t type;
    // Width and height in pixels. Packed and ARGB data state no size of their own, so their
    // buffers are sized from this; for PNG and JPEG 2000 it only ranks the element.
    int side;
    bool embedded;           // holds PNG, JPEG 2000 or "ARGB" runs
    std::uint32_t maskType;  // the 8-bit mask that goes with packed RGB, 0 for embedded kinds
    std::size_t prefix;      // zero bytes before packed RGB data
};

// Several types share a side, such as ic08 and ic13 at 256. The order of the rows does not decide
// which is tried first; rankCandidates does.
constexpr std::array pictureKinds{
    pictureKind{fourCc("icp4"), 16, true, 0, 0},
    pictureKind{fourCc("icp5"), 32, true, 0, 0},
    pictureKind{fourCc("icp6"), 64, true, 0, 0},
    pictureKind{fourCc("ic07"), 128, true, 0, 0},
    pictureKind{fourCc("ic08"), 256, true, 0, 0},
    pictureKind{fourCc("ic09"), 512, true, 0, 0},
    pictureKind{fourCc("ic10"), 1024, true, 0, 0},
    pictureKind{fourCc("ic11"), 32, true, 0, 0},
    pictureKind{fourCc("ic12"), 64, true, 0, 0},
    pictureKind{fourCc("ic13"), 256, true, 0, 0},
    pictureKind{fourCc("ic14"), 512, true, 0, 0},
    pictureKind{fourCc("ic04"), 16, true, 0, 0},
    pictureKind{fourCc("ic05"), 32, true, 0, 0},
    pictureKind{fourCc("icsb"), 18, true, 0, 0},
    pictureKind{fourCc("icsB"), 36, true, 0, 0},
    pictureKind{fourCc("sb24"), 24, true, 0, 0},
    pictureKind{fourCc("SB24"), 48, true, 0, 0},
    pictureKind{fourCc("is32"), 16, false, fourCc("s8mk"), 0},
    pictureKind{fourCc("il32"), 32, false, fourCc("l8mk"), 0},
    pictureKind{fourCc("ih32"), 48, false, fourCc("h8mk"), 0},
    pictureKind{fourCc("it32"), 128, false, fourCc("t8mk"), 4},
};

// The pointer leads into the constant table, so candidates may keep it for as long as they like.
// Null means the element is not a picture this reader decodes.
const pictureKind* findPictureKind(std::uint32_t type) {
    const auto found = std::find_if(pictureKinds.begin(), pictureKinds.end(),
                                    [type](const pictureKind& kind) { return kind.type == type; });
    return found == pictureKinds.end() ? nullptr : &*found;
}

bool isMaskType(std::uint32_t type) {
    return std::any_of(pictureKinds.begin(), pictureKinds.end(),
                       [type](const pictureKind& kind) { return kind.maskType == type; });
}

// The payload excludes the element's header and is a view into the caller's file bytes, which must
// outlive it.
struct element {
    std::uint32_t type;
    byteSpan payload;
};

// Splits the file into elements without looking into their payloads. A wrong length here throws
// for the whole file, as the start of the next element is then unknown; a bad payload later costs
// only that one picture.
std::vector<element> listElements(byteSpan file) {
    const byteReader in(file);
    if (file.size() < headerSize) throw pelmoraError("too short to hold a header");
    if (in.bigEndian(0, 4) != fourCc("icns")) throw pelmoraError("it does not start with \"icns\"");
    const std::uint64_t declared = in.bigEndian(4, 4);
    if (declared < headerSize)
        throw pelmoraError("its header gives a length of " + std::to_string(declared) + " bytes");
    if (declared > file.size())
        throw pelmoraError("truncated: the header gives " + std::to_string(declared) + " bytes, the file has " +
                           std::to_string(file.size()));

    // Bytes after the declared length are left out, so data appended to the file is not taken for
    // elements.
    const byteSpan body = file.first(declared);
    std::vector<element> elements;
    std::size_t offset = headerSize;
    while (offset < body.size()) {
        if (body.size() - offset < headerSize)
            throw pelmoraError("an element header is cut short at byte " + std::to_string(offset));
        const auto type = static_cast<std::uint32_t>(in.bigEndian(offset, 4));
        const std::uint64_t length = in.bigEndian(offset + 4, 4);
        const std::string where = "element " + typeName(type) + " at byte " + std::to_string(offset);
        // A length below 8 would wrap the payload size in the subtraction below, and a length of 0
        // would keep the loop at the same offset for ever.
        if (length < headerSize) throw pelmoraError(where + " gives a length of " + std::to_string(length));
        if (length > body.size() - offset) throw pelmoraError(where + " runs past the end of the file");
        // An element at byte 8 with length 108 has its 100 payload bytes from 16 on, and the next
        // header is at 116.
        elements.push_back({type, body.subspan(offset + headerSize, length - headerSize)});
        offset += length;
    }
    return elements;
}

bool startsWith(byteSpan payload, std::initializer_list<std::uint8_t> signature) {
    return payload.size() >= signature.size() && std::equal(signature.begin(), signature.end(), payload.begin());
}

// Both sides are compared as unsigned bytes: PNG's first byte, 0x89, is negative where char is
// signed and would not equal the payload's 137.
bool isPng(byteSpan payload) {
    return payload.size() >= pngSignature.size() &&
           std::equal(pngSignature.begin(), pngSignature.end(), payload.begin(),
                      [](char expected, std::uint8_t byte) { return static_cast<std::uint8_t>(expected) == byte; });
}

// The first signature opens a JP2 container, the second a bare JPEG 2000 codestream without one.
bool isJpeg2000(byteSpan payload) {
    return startsWith(payload, {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}) ||
           startsWith(payload, {0xFF, 0x4F, 0xFF, 0x51});
}

bool isArgb(byteSpan payload) { return startsWith(payload, {'A', 'R', 'G', 'B'}); }

// A VipsBlob is reference-counted. This drops only the reference held here, so a loader that took
// its own can go on reading the bytes.
struct blobRelease {
    void operator()(VipsBlob* blob) const { vips_area_unref(VIPS_AREA(blob)); }
};

// Brings a decoded picture to four 8-bit bands. The colour conversion comes first because it turns
// grey into three colour bands, which the band steps below count on.
vips::VImage toSrgbRgba(vips::VImage image) {
    // Also takes 16-bit data down to 8 bits by scaling, not clipping.
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    // A picture without alpha becomes fully opaque; bands beyond the fourth are dropped after
    // that.
    if (image.bands() == 3) image = image.bandjoin_const({255});
    if (image.bands() > 4) image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    if (image.bands() != 4) throw pelmoraError("its picture has an unusable band layout");
    return image;
}

vips::VImage decodeEmbedded(byteSpan payload, bool jpeg2000) {
    // The loader gets its own copy, so nothing it keeps (in vips's operation cache, say)
    // points into the caller's bytes.
    const std::unique_ptr<VipsBlob, blobRelease> blob(vips_blob_copy(payload.data(), payload.size()));
    if (!blob) throw pelmoraError("out of memory");
    const char* format = jpeg2000 ? "JPEG 2000" : "PNG";
    try {
        // A damaged stream must fail, not come back padded with grey.
        auto* options = vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR);
        vips::VImage image = jpeg2000 ? vips::VImage::jp2kload_buffer(blob.get(), options)
                                      : vips::VImage::pngload_buffer(blob.get(), options);
        // An embedded PNG or JPEG 2000 may claim any size in its header; refuse before decoding.
        const auto pixels = std::uint64_t(image.width()) * std::uint64_t(image.height());
        // The product is taken in 64 bits, since 65536 x 65536 would overflow an int. Opening the
        // image has read only its header, so no pixels are decoded yet.
        if (pixels > maxPicturePixels)
            throw pelmoraError("its " + std::string(format) + " picture claims " + std::to_string(image.width()) +
                               " x " + std::to_string(image.height()) + " pixels, too large for an icon");
        // This must stay inside the try: libvips works lazily, so damaged pixel data fails only
        // once pixels are computed, long after the header loaded well.
        return decodeNow(toSrgbRgba(image));
    } catch (const vips::VError&) {
        // Our own words go into the message; keep libvips's text from piling up for later errors.
        clearImageLibraryError();
        throw pelmoraError("its " + std::string(format) + " data cannot be decoded");
    }
}

// `rgba` must hold side * side * 4 bytes. They are copied, so the caller's vector may go once this
// returns.
vips::VImage imageFromRgba(const std::vector<std::uint8_t>& rgba, int side) {
    VipsImage* raw = vips_image_new_from_memory_copy(rgba.data(), rgba.size(), side, side, 4, VIPS_FORMAT_UCHAR);
    if (raw == nullptr) {
        clearImageLibraryError();
        throw pelmoraError("out of memory");
    }
    // The VImage takes over the reference in `raw`. The first copy only marks the bands as sRGB,
    // and copy_memory then renders the result into memory.
    return vips::VImage(raw)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

// One channel's part of a planar buffer: with 256 pixels, index 2 covers bytes 512 to 767. It is a
// view, so `planes` must not be resized while it is in use.
std::span<std::uint8_t> plane(std::vector<std::uint8_t>& planes, std::size_t index, std::size_t pixels) {
    return std::span(planes).subspan(index * pixels, pixels);
}

// `runs` begins after the "ARGB" tag, which decodeCandidate cuts off. The channels lie one after
// another, each starting where unpacking the one before it stopped.
vips::VImage decodeArgb(byteSpan runs, int side) {
    const auto pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    std::vector<std::uint8_t> planes(pixels * 4);
    std::size_t offset = 0;
    for (std::size_t channel = 0; channel < 4; ++channel)
        offset = unpackIconChannel(runs, offset, plane(planes, channel, pixels));

    std::vector<std::uint8_t> rgba(pixels * 4);
    // Turns planes in the order A, R, G, B into R G B A pixels. At side 16, pixel 5 takes its red
    // from planes[261] into rgba[20] and its alpha from planes[5] into rgba[23].
    for (std::size_t i = 0; i < pixels; ++i) {
        rgba[i * 4 + 0] = planes[pixels + i];
        rgba[i * 4 + 1] = planes[2 * pixels + i];
        rgba[i * 4 + 2] = planes[3 * pixels + i];
        rgba[i * 4 + 3] = planes[i];
    }
    return imageFromRgba(rgba, side);
}

// Fills the colour bytes of `rgba`. Icon Composer packs them channel by channel; a few writers
// store them raw, as interleaved RGB or ARGB. Raw data of exactly that size is told from packed
// data by whether the runs fill the element exactly.
void readPackedRgb(byteSpan data, std::size_t pixels, std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> planes(pixels * 3);
    // Set only when all three channels unpack; an empty value sends the data to the raw test, and
    // then to the error if that fails too.
    std::optional<std::size_t> packedEnd;
    std::string packedFailure;
    try {
        std::size_t offset = 0;
        for (std::size_t channel = 0; channel < 3; ++channel)
            offset = unpackIconChannel(data, offset, plane(planes, channel, pixels));
        packedEnd = offset;
    } catch (const pelmoraError& failure) {
        // The failure is kept rather than thrown, because raw pixels read as runs can well fail
        // and may still turn out to be good raw data.
        packedFailure = failure.what();
    }

    const bool exactlyPacked = packedEnd && *packedEnd == data.size();
    // At side 16 there are 256 pixels, so 1024 bytes mean raw ARGB and 768 raw RGB. Runs that end
    // exactly at the end of the data win even at those sizes.
    const std::size_t rawStride = !exactlyPacked && data.size() == pixels * 4   ? 4
                                  : !exactlyPacked && data.size() == pixels * 3 ? 3
                                                                                : 0;
    if (rawStride != 0) {
        // With a stride of 4 this is 1 and steps over the leading alpha byte. That alpha is not
        // used: the fourth byte of each pixel in `rgba` stays as the caller set it.
        const std::size_t skip = rawStride - 3;
        for (std::size_t i = 0; i < pixels; ++i)
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i * rawStride + skip), 3,
                        rgba.begin() + static_cast<std::ptrdiff_t>(i * 4));
        return;
    }
    // Packed data followed by padding is still good data.
    if (!packedEnd) throw pelmoraError(packedFailure);
    // Interleaves the three planes and leaves the alpha bytes alone.
    for (std::size_t i = 0; i < pixels; ++i)
        for (std::size_t channel = 0; channel < 3; ++channel) rgba[i * 4 + channel] = planes[channel * pixels + i];
}

vips::VImage decodePackedRgb(const pictureKind& kind, byteSpan payload,
                             const std::map<std::uint32_t, byteSpan>& masks) {
    const auto pixels = static_cast<std::size_t>(kind.side) * static_cast<std::size_t>(kind.side);
    // Only it32 has a prefix, of four bytes; for the other packed kinds the range is empty and the
    // test passes. The size is checked first so that the range cannot run past the payload.
    if (payload.size() < kind.prefix ||
        std::any_of(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(kind.prefix),
                    [](std::uint8_t byte) { return byte != 0; }))
        throw pelmoraError("its data does not start with the expected zero bytes");

    // Alpha starts at 255, so a picture whose mask element is absent comes out opaque.
    std::vector<std::uint8_t> rgba(pixels * 4, 255);
    readPackedRgb(payload.subspan(kind.prefix), pixels, rgba);

    const auto mask = masks.find(kind.maskType);
    if (mask != masks.end()) {
        // A mask holds one byte per pixel, 16384 for a side of 128. A shorter one fails this
        // element instead of being read past its end; bytes beyond the last pixel are ignored.
        if (mask->second.size() < pixels) throw pelmoraError("its mask " + typeName(kind.maskType) + " is too short");
        for (std::size_t i = 0; i < pixels; ++i) rgba[i * 4 + 3] = mask->second[i];
    }
    return imageFromRgba(rgba, kind.side);
}

// Pairs an element's bytes with its row in the table. Both are borrowed, the payload from the
// caller's file.
struct candidate {
    const pictureKind* kind;
    byteSpan payload;
};

vips::VImage decodeCandidate(const candidate& picture, const std::map<std::uint32_t, byteSpan>& masks) {
    const byteSpan payload = picture.payload;
    // What the payload holds counts before what its type promises, so a PNG inside an is32 element
    // is still decoded as a PNG.
    if (isPng(payload)) return decodeEmbedded(payload, false);
    if (isJpeg2000(payload)) return decodeEmbedded(payload, true);
    if (picture.kind->embedded) {
        // The four bytes skipped are the "ARGB" tag; the runs follow at once.
        if (isArgb(payload)) return decodeArgb(payload.subspan(4), picture.kind->side);
        throw pelmoraError("it holds neither PNG, JPEG 2000 nor ARGB data");
    }
    return decodePackedRgb(*picture.kind, payload, masks);
}

// Largest first; at equal size the embedded kinds, which carry real alpha and better colour.
std::vector<candidate> rankCandidates(const std::vector<element>& elements) {
    std::vector<candidate> candidates;
    for (const element& item : elements)
        if (const pictureKind* kind = findPictureKind(item.type)) candidates.push_back({kind, item.payload});
    // With ic07 and it32, both 128, ic07 goes first. The sort is stable, so elements equal in size
    // and kind, such as ic08 and ic13, keep the order they have in the file.
    std::stable_sort(candidates.begin(), candidates.end(), [](const candidate& a, const candidate& b) {
        if (a.kind->side != b.kind->side) return a.kind->side > b.kind->side;
        return a.kind->embedded && !b.kind->embedded;
    });
    return candidates;
}

// Gathered from the whole file before any decoding, since a mask may come before or after the
// picture it belongs to.
std::map<std::uint32_t, byteSpan> collectMasks(const std::vector<element>& elements) {
    std::map<std::uint32_t, byteSpan> masks;
    for (const element& item : elements)
        if (isMaskType(item.type)) masks.emplace(item.type, item.payload);  // the first one wins
    return masks;
}

// The picture of the largest element that decodes; throws pelmoraError with the bare cause.
vips::VImage decodeLargestElement(byteSpan file) {
    const std::vector<element> elements = listElements(file);
    const std::vector<candidate> candidates = rankCandidates(elements);
    if (candidates.empty()) throw pelmoraError("it holds no picture element that can be read");

    const std::map<std::uint32_t, byteSpan> masks = collectMasks(elements);
    std::string firstFailure;
    // One damaged element does not lose the icon: the next in rank is tried, down to the smallest.
    for (const candidate& picture : candidates) {
        try {
            return decodeCandidate(picture, masks);
        } catch (const pelmoraError& failure) {
            // Only the first failure is kept. As the candidates are ranked, it belongs to the
            // largest picture, which the closing message names.
            if (firstFailure.empty()) firstFailure = "element " + typeName(picture.kind->type) + ": " + failure.what();
        } catch (const vips::VError&) {
            // Empties libvips's own error text, so that it does not turn up in the message of a
            // later failure.
            clearImageLibraryError();
            if (firstFailure.empty())
                firstFailure = "element " + typeName(picture.kind->type) + ": it cannot be decoded";
        }
    }
    throw pelmoraError(candidates.size() == 1 ? firstFailure
                                              : "no picture element can be read (the largest, " + firstFailure + ")");
}

}  // namespace

// Looks only at the header and does not compare its length with `size`. A truncated file is
// therefore still recognised, and decodeIcns can say what is wrong with it.
bool isIcns(const void* data, std::size_t size) {
    if (data == nullptr || size < headerSize) return false;
    const byteSpan bytes(static_cast<const std::uint8_t*>(data), size);
    const byteReader in(bytes);
    return in.bigEndian(0, 4) == fourCc("icns") && in.bigEndian(4, 4) >= headerSize;
}

vips::VImage decodeIcns(const void* data, std::size_t size) {
    // Null becomes an empty input, which listElements refuses as too short, so it ends in the same
    // kind of error as a damaged file.
    if (data == nullptr) size = 0;
    try {
        return decodeLargestElement(byteSpan(static_cast<const std::uint8_t*>(data), size));
    } catch (const pelmoraError& failure) {
        // The functions above throw the bare cause; the words naming the format are put before it
        // here, once.
        throw pelmoraError(std::string("damaged ICNS file: ") + failure.what());
    }
}

}  // namespace pelmora
