// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

// Fixture files as bytes: the one place the tests build pictures, cut them short, damage them,
// and make headers claim sizes their data does not hold. Byte helpers take a std::string or a
// std::vector<std::uint8_t>.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <vips/vips8>

namespace pelmora::testing {

// --- Byte order ------------------------------------------------------------------------------------

// The byte of `value` at `index` (0 the lowest); zero past its eight bytes, so a run of zero
// bytes is one call.
constexpr std::uint8_t byteOf(std::uint64_t value, int index) { return index < 8 ? std::uint8_t(value >> (8 * index)) : 0; }

template <class Bytes>
void appendBigEndian(Bytes& out, std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<typename Bytes::value_type>(byteOf(value, i)));
}

template <class Bytes>
void appendLittleEndian(Bytes& out, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<typename Bytes::value_type>(byteOf(value, i)));
}

template <class Bytes>
void putBigEndian(Bytes& bytes, std::size_t at, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes[at + std::size_t(i)] = static_cast<typename Bytes::value_type>(value >> (8 * (count - 1 - i)) & 0xFF);
}

template <class Bytes>
void putLittleEndian(Bytes& bytes, std::size_t at, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[at + std::size_t(i)] = static_cast<typename Bytes::value_type>(value >> (8 * i) & 0xFF);
}

template <class Bytes>
std::uint64_t readBigEndian(const Bytes& bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + std::size_t(i)]);
    return value;
}

template <class Bytes>
std::uint64_t readLittleEndian(const Bytes& bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + std::size_t(i)]);
    return value;
}

// --- Apple icons (ICNS) ----------------------------------------------------------------------------

// One element: four type bytes, its length with the header, the payload.
template <class Bytes>
Bytes icnsElement(std::string_view type, const Bytes& payload) {
    Bytes out(type.begin(), type.end());
    appendBigEndian(out, payload.size() + 8, 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

template <class Bytes>
Bytes icnsFile(const std::vector<Bytes>& elements) {
    Bytes body;
    for (const Bytes& element : elements) body.insert(body.end(), element.begin(), element.end());
    Bytes out{'i', 'c', 'n', 's'};
    appendBigEndian(out, body.size() + 8, 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

template <class Bytes>
Bytes icnsFile(std::initializer_list<Bytes> elements) {
    return icnsFile(std::vector<Bytes>(elements));
}

// Apple's icon run-length code: runs of three or more as repeats, the rest as literals; with
// `literalsOnly`, literal runs alone, which every reader must take too.
template <class Bytes>
Bytes packIconChannel(const Bytes& channel, bool literalsOnly = false) {
    using byte = typename Bytes::value_type;
    Bytes out;
    std::size_t i = 0;
    const auto same = [&](std::size_t a, std::size_t b) { return channel[a] == channel[b]; };
    while (i < channel.size()) {
        std::size_t run = 1;
        while (!literalsOnly && i + run < channel.size() && run < 130 && same(i + run, i)) ++run;
        if (run >= 3) {
            out.push_back(static_cast<byte>(run + 125));
            out.push_back(channel[i]);
            i += run;
            continue;
        }
        std::size_t literal = 0;
        while (i + literal < channel.size() && literal < 128) {
            const std::size_t at = i + literal;
            if (!literalsOnly && at + 2 < channel.size() && same(at, at + 1) && same(at, at + 2)) break;
            ++literal;
        }
        out.push_back(static_cast<byte>(literal - 1));
        out.insert(out.end(), channel.begin() + std::ptrdiff_t(i), channel.begin() + std::ptrdiff_t(i + literal));
        i += literal;
    }
    return out;
}

// --- Pictures as bytes -----------------------------------------------------------------------------

// Noise in every band (each band different), so every byte of compressed data matters and a cut
// removes real pixels.
vips::VImage noisePicture(int width, int height, int bands, int seed = 7);

// Noise that compresses badly (one noise, mirrored into three bands), so a picture's PNG size
// follows its pixel count and writing it takes a while.
vips::VImage incompressibleNoise(int width, int height, int seed = 7);

// Encoded by libvips; `suffix` names the format and its options (".jpg[Q=90]").
std::string encoded(const vips::VImage& image, const char* suffix);
std::string pngOf(const vips::VImage& image);
// Written by ImageMagick, `options` before the output name.
std::string viaImageMagick(const vips::VImage& image, const std::string& extension,
                           const std::vector<std::string>& options = {});
// Written by a netpbm converter reading a netpbm file of the picture ({"ppmtobmp", "-bpp=8"}); its
// kind from `inputExtension` (".pbm" for one-bit input), else PGM or PPM by the bands.
std::string viaNetpbm(const vips::VImage& image, const std::vector<std::string>& command, const std::string& inputExtension = "");

// Interleaved 8-bit samples, top row first.
std::string samplesOf(const vips::VImage& image);

// A whole picture of `format` ("jpeg", "png", "gif", "tiff", "webp", "ico", "icns", or any
// extension ImageMagick or libvips writes), from noise of 96 x 64 (48 x 48 for icons).
std::string wholePicture(const std::string& format, const std::vector<std::string>& magickOptions = {});

// --- Damage ----------------------------------------------------------------------------------------

std::string firstHalf(std::string bytes);
std::string withoutLast(std::string bytes, std::size_t missing);
// `count` single-bit flips past the first `from` bytes, at positions fixed by `seed`.
std::string bitFlipped(std::string bytes, unsigned seed, int count, std::size_t from);
std::string garbage(std::size_t size, unsigned seed);
// A run-length coded 8-bit Photoshop file with every row's length set to zero.
std::string psdWithEmptyRows(std::string psd);

// --- Headers that claim far more pixels than their few hundred bytes hold -----------------------------

std::string pngChunk(const std::string& type, const std::string& data);
std::string pngClaiming(std::uint32_t width, std::uint32_t height);
// A small real picture of `format` ("png", "jpeg", "bmp", ...) with its header's sizes rewritten.
std::string claimingHugeSize(const std::string& format);

// --- Documents that are not pictures ---------------------------------------------------------------

// Constants, so tables built before main() can hold them.
inline constexpr std::string_view minimalPdf =
    "%PDF-1.4\n"
    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 64 48] /Contents 4 0 R >> endobj\n"
    "4 0 obj << /Length 27 >> stream\n1 0 0 rg 0 0 32 24 re f\nendstream endobj\n"
    "trailer << /Root 1 0 R /Size 5 >>\n%%EOF\n";

inline constexpr std::string_view smallSvg =
    "<?xml version=\"1.0\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"48\">"
    "<rect width=\"32\" height=\"24\" fill=\"red\"/></svg>\n";

}  // namespace pelmora::testing
