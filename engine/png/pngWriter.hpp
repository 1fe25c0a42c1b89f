#pragma once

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
    // Threads to compress on; none: the pool of this thread's poolScope, or threads made for this file.
    workerPool* pool = nullptr;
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

}  // namespace pelmora
