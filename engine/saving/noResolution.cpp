// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "saving/noResolution.hpp"

#include <cstdint>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace pelmora {

namespace {

// Reads and writes at fixed places of the written file; a read may come back short at its end.
struct fileAt {
    // Borrowed: nothing here closes it.
    int fd;
    // Stays set once any read or write fails, so the steps need not check each call and the caller
    // looks once at the end.
    bool failed = false;

    std::string read(off_t offset, std::size_t size) {
        std::string bytes(size, '\0');
        const ssize_t got = ::pread(fd, bytes.data(), size, offset);
        // Only a negative result is a failure. A short read just shrinks the string, so callers
        // must check its size before taking fields from it.
        if (got < 0) failed = true;
        bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        return bytes;
    }
    void write(off_t offset, const std::string& bytes) {
        if (::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size())) failed = true;
    }
};

// Takes the bytes most significant first, whichever order they are stored in: 01 02 gives 258
// big-endian and 513 little-endian. The caller makes sure that at + size lies within bytes; more
// than four bytes would push the high ones out.
std::uint32_t number(const std::string& bytes, std::size_t at, std::size_t size, bool bigEndian) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Without the unsigned cast, a byte from 0x80 up could be sign-extended and spoil the
        // higher bits.
        const auto byte = static_cast<std::uint8_t>(bytes[at + (bigEndian ? i : size - 1 - i)]);
        value = value << 8 | byte;
    }
    return value;
}

std::string encoded(std::uint32_t value, std::size_t size, bool bigEndian) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[bigEndian ? size - 1 - i : i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// The first directory of a TIFF structure starting at `base`: XResolution and YResolution become
// 1/1, ResolutionUnit 1 (none).
void clearTiffResolution(fileAt& file, off_t base) {
    const std::string header = file.read(base, 8);
    // The explicit length matters: the signatures contain a zero byte, at which a plain C string
    // comparison would stop.
    if (header.size() < 8 || (header.compare(0, 4, "II*\0", 4) != 0 && header.compare(0, 4, "MM\0*", 4) != 0)) return;
    const bool big = header[0] == 'M';
    // TIFF offsets count from the structure's own start, which inside a JPEG or WebP file is not
    // the start of the file.
    const off_t directory = base + number(header, 4, 4, big);
    const std::string countBytes = file.read(directory, 2);
    if (countBytes.size() < 2) return;
    const std::uint32_t count = number(countBytes, 0, 2, big);
    const std::string entries = file.read(directory + 2, 12 * std::size_t(count));
    // An entry is 12 bytes: tag, type, count, then a value or its offset at byte 8. An entry cut
    // off by the file's end is skipped.
    for (std::size_t at = 0; at + 12 <= entries.size(); at += 12) {
        const std::uint32_t tag = number(entries, at, 2, big), type = number(entries, at + 2, 2, big);
        const off_t entry = directory + 2 + static_cast<off_t>(at);
        // A rational (type 5) takes eight bytes and cannot fit the entry, so byte 8 holds its
        // offset; a short (type 3) lies in the entry itself.
        if ((tag == 282 || tag == 283) && type == 5)
            file.write(base + number(entries, at + 8, 4, big), encoded(1, 4, big) + encoded(1, 4, big));
        else if (tag == 296 && type == 3)
            file.write(entry + 8, encoded(1, 2, big));
    }
}

void clearJpegResolution(fileAt& file) {
    off_t at = 2;  // after SOI; the markers before the scan hold the metadata
    for (int segment = 0; segment < 64; ++segment) {
        // Enough for the longest field set used below: the JFIF fields end at byte 16.
        const std::string head = file.read(at, 18);
        if (head.size() < 4 || static_cast<std::uint8_t>(head[0]) != 0xff) return;
        const auto marker = static_cast<std::uint8_t>(head[1]);
        if (marker == 0xda || marker == 0xd9) return;
        // Marker 2, length 2, identifier 5 and version 2 put the density unit at byte 11.
        if (marker == 0xe0 && head.size() >= 16 && head.compare(4, 5, "JFIF\0", 5) == 0)
            file.write(at + 11, std::string("\0\0\1\0\1", 5));  // unit 0, aspect 1:1
        if (marker == 0xe1 && head.size() >= 10 && head.compare(4, 6, "Exif\0\0", 6) == 0)
            clearTiffResolution(file, at + 10);
        // The stored length counts its own two bytes but not the marker's: a length of 16 moves on
        // by 18.
        at += 2 + number(head, 2, 2, true);
    }
}

void clearWebpResolution(fileAt& file) {
    struct stat facts {};
    if (::fstat(file.fd, &facts) != 0) {
        file.failed = true;
        return;
    }
    const std::string riff = file.read(0, 12);
    if (riff.size() < 12 || riff.compare(0, 4, "RIFF") != 0 || riff.compare(8, 4, "WEBP") != 0) return;
    for (off_t at = 12; at + 8 <= facts.st_size;) {
        const std::string chunk = file.read(at, 14);
        if (chunk.size() < 8) return;
        const std::uint32_t size = number(chunk, 4, 4, false);
        // The TIFF structure may follow the chunk header directly or after a six-byte Exif prefix,
        // which is stepped over.
        if (chunk.compare(0, 4, "EXIF") == 0)
            clearTiffResolution(file, at + 8 + (chunk.size() >= 14 && chunk.compare(8, 6, "Exif\0\0", 6) == 0 ? 6 : 0));
        at += 8 + size + (size & 1);
    }
}

}  // namespace

// True means no read or write failed, not that a field was changed: formats without a case and
// files lacking these structures also give true.
bool markNoResolution(int fd, savedFormat format) {
    fileAt file{fd};
    switch (format) {
        case savedFormat::jpeg:
            clearJpegResolution(file);
            break;
        case savedFormat::webp:
            clearWebpResolution(file);
            break;
        case savedFormat::tiff:
            clearTiffResolution(file, 0);
            break;
        default:
            break;
    }
    return !file.failed;
}

}  // namespace pelmora
