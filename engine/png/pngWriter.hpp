// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <vips/vips8>

namespace pelmora {

class workerPool;

// A tEXt chunk: a Latin-1 key of 1 to 79 characters and its text.
struct pngText {
    std::string key;
    std::string value;
};

// Metadata carried into the file: EXIF (the TIFF structure) in eXIf, XMP in an iTXt chunk.
struct pngMetadata {
    std::string exif;
    std::string xmp;
};

struct pngOptions {
    int compression = 6;         // zlib level, 0 to 9
    unsigned threads = 0;        // compressing threads without a pool; 0 means one per usable core
    std::vector<pngText> texts;  // written before the pixels
    pngMetadata metadata;        // nothing unless asked for
    // Threads to compress on, shared by `sharers` pictures written at once; none: threads made for
    // this file.
    workerPool* pool = nullptr;
    unsigned sharers = 1;
    std::function<void()> beforeWriting = nullptr;  // runs before the file's first byte is written
};

// Writes `image` as PNG to the open file descriptor `fd`, which the caller owns. `image` may be a
// lazy libvips pipeline of uchar or ushort pixels with 1 to 4 bands (grey, grey with alpha, RGB,
// RGBA); it is computed strip by strip, so memory stays at a few strips, never the whole picture.
// Its ICC profile, if it has one that suits the bands, goes into an iCCP chunk, its resolution into
// pHYs unless the reader marked it as none of the file's own, and the source PNG's gAMA, cHRM and
// sRGB chunks the reader kept (pictureMetadata.hpp) are written as they were. Rows are filtered adaptively and
// compressed on several threads into one zlib stream. Throws pelmoraError whose message is the cause alone ("no space
// left on the disk") when the file cannot be written or PNG cannot hold the picture, and vips::VError with libvips's
// words on one line when the pipeline fails to compute (a damaged source); the caller names the file.
void writePng(const vips::VImage& image, int fd, const pngOptions& options = {});

// A PNG whose pixels have all been taken in and checked, while its last strips may still be
// compressing on the pool: the caller can go on to its next picture meanwhile. Nothing here
// touches libvips, so it may be finished while other pictures are computed.
class pngTail {
public:
    class parts;
    explicit pngTail(std::unique_ptr<parts> held);
    ~pngTail();  // waits for its strips still on the pool, writes nothing more
    pngTail(const pngTail&) = delete;
    pngTail& operator=(const pngTail&) = delete;

    // Writes the strips already compressed, without waiting. Throws as writePng does.
    void writeReady();
    // Strips taken in and not yet written: what this file still holds in memory, a strip apiece.
    std::size_t stripsHeld() const;
    // Waits for the last strips, writes them and the end of the file, and hands it to the kernel.
    void finish();

private:
    std::unique_ptr<parts> p;
};

// As writePng, up to the last strips: returns once every row is taken in.
std::unique_ptr<pngTail> startPng(const vips::VImage& image, int fd, const pngOptions& options = {});

}  // namespace pelmora
