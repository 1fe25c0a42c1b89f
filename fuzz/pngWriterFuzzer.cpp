// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The PNG writer's round trip: a picture made from the input bytes (its size, bands, depth,
// compression, threads and row stride, then the samples) is written to a memory file, read back
// with libpng and compared sample for sample.
#include "fuzzSupport.hpp"
#include "pelmoraError.hpp"
#include "png/pngWriter.hpp"

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using pelmora::fuzzing::fault;

// Each run turns the input into a shape and a sample buffer, wraps the buffer as a libvips image,
// has writePng write it to a memory file and decodes that file with libpng. The byteReader is
// shared: readShape must take its six bytes first, and samples then uses what is left. Size and
// layout are checked before the rows, because the row comparison counts on them. A mismatch ends
// in fault, which aborts.
struct shape {
    int width = 1;
    int height = 1;
    int bands = 1;
    bool sixteenBit = false;
    int compression = 6;
    unsigned threads = 1;
    int margin = 0;  // extra columns left and right, so rows reach the writer with a longer stride
    bool withText = false;
};

class byteReader {
public:
    byteReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    // Past the end it gives 0 and leaves at alone, so at never exceeds size and left() cannot wrap
    // around. An empty input still makes a valid shape: 1 x 1, one band, 8 bits.
    unsigned next() { return at < size ? data[at++] : 0; }
    std::size_t left() const { return size - at; }
    const std::uint8_t* rest() const { return data + at; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// Up to 1024 x 512, so that the largest pictures span several of the writer's strips.
shape readShape(byteReader& in) {
    shape s;
    // Declarators are evaluated left to right, so a is the first byte and f the sixth; calls
    // placed in one argument list would have no such fixed order.
    const unsigned a = in.next(), b = in.next(), c = in.next(), d = in.next(), e = in.next(), f = in.next();
    // The low two bits of b extend a: a = 0xFF and b = 0x03 give 255 + 768 = 1023, so a width of
    // 1024. Adding 1 rules out a width of zero.
    s.width = 1 + int((a | (b & 0x03) << 8));
    s.height = 1 + int((c | (d & 0x01) << 8));
    s.bands = 1 + int(b >> 3 & 3);
    s.sixteenBit = (b & 0x20) != 0;
    s.compression = int(e % 10);
    s.threads = 1 + (e / 10) % 4;
    s.margin = int(f & 7);
    s.withText = (f & 8) != 0;
    return s;
}

// Samples taken from the input over and over; a run of one value when it has none left.
std::vector<std::uint8_t> samples(byteReader& in, std::size_t count) {
    std::vector<std::uint8_t> out(count, 0x5A);
    if (in.left() == 0 || count == 0) return out;
    // Copied in doubling blocks: a byte-by-byte loop would spend the run in coverage hooks.
    std::size_t filled = std::min(count, in.left());
    std::memcpy(out.data(), in.rest(), filled);
    // Five bytes for a count of 12 grow 5, 10, 12. block never exceeds filled, so source and
    // target do not overlap, as memcpy requires; filled starts above zero thanks to the early
    // return, or the loop would not end.
    while (filled < count) {
        const std::size_t block = std::min(filled, count - filled);
        std::memcpy(out.data() + filled, out.data(), block);
        filled += block;
    }
    return out;
}

struct decoded {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<std::uint8_t> rows;  // native-endian samples, top to bottom
    std::vector<std::pair<std::string, std::string>> texts;
};

struct memoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<memoryReader*>(png_get_io_ptr(png));
    // at never passes size, so the subtraction cannot wrap, whereas at + count could overflow.
    // png_error does not return: it jumps back to the setjmp in decodeWithLibpng.
    if (count > in->size - in->at) png_error(png, "read past the end");
    std::memcpy(out, in->data + in->at, count);
    in->at += count;
}

decoded decodeWithLibpng(const std::vector<std::uint8_t>& file) {
    if (png_sig_cmp(file.data(), 0, std::min<std::size_t>(8, file.size())) != 0) fault("no PNG signature");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    decoded out;
    memoryReader in{file.data(), file.size(), 0};
    if (setjmp(png_jmpbuf(png))) fault("libpng cannot read what the writer wrote");
    png_set_read_fn(png, &in, readBytes);
    // By default libpng only warns about a bad checksum in an ancillary chunk and drops the chunk;
    // this makes it an error there too.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    out.colourType = png_get_color_type(png, info);
    if (out.bitDepth == 16) png_set_swap(png);  // to the host's order, as libvips holds samples
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    out.rows.resize(rowBytes * out.height);
    std::vector<png_bytep> rowPointers(out.height);
    for (png_uint_32 y = 0; y < out.height; ++y) rowPointers[y] = out.rows.data() + y * rowBytes;
    png_read_image(png, rowPointers.data());
    // Reads on to the end chunk, which also brings in texts stored after the pixels and moves
    // in.at to where the PNG ends, for the check below.
    png_read_end(png, info);
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    // The text entries belong to info, so they are copied before png_destroy_read_struct frees
    // them.
    for (int i = 0; i < count; ++i)
        out.texts.emplace_back(texts[i].key, std::string(texts[i].text, texts[i].text_length));
    png_destroy_read_struct(&png, &info, nullptr);
    if (in.at != file.size()) fault("bytes follow the PNG's end");
    return out;
}

std::vector<std::uint8_t> writtenBytes(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) fault("fstat on the memory file failed");
    std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
    if (::pread(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) fault("cannot read the memory file back");
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pelmora::fuzzing::startQuietImageLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    byteReader in(data, size);
    const shape s = readShape(in);
    const std::size_t sampleBytes = s.sixteenBit ? 2 : 1;
    const int fullWidth = s.width + 2 * s.margin;
    const std::size_t fullRow = std::size_t(fullWidth) * std::size_t(s.bands) * sampleBytes;
    const std::vector<std::uint8_t> pixels = samples(in, fullRow * std::size_t(s.height));

    // libvips refers to this memory without copying it, so pixels must outlive whole and image.
    const vips::VImage whole =
        vips::VImage::new_from_memory(const_cast<std::uint8_t*>(pixels.data()), pixels.size(), fullWidth, s.height,
                                      s.bands, s.sixteenBit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
    const vips::VImage image = s.margin == 0 ? whole : whole.extract_area(s.margin, 0, s.width, s.height);

    pelmora::pngOptions options;
    options.compression = s.compression;
    options.threads = s.threads;
    const std::string text(reinterpret_cast<const char*>(pixels.data()), std::min<std::size_t>(pixels.size(), 40));
    // The text is the first 40 sample bytes or fewer; one with a zero byte is left out, since PNG
    // text cannot contain it.
    if (s.withText && text.find('\0') == std::string::npos) options.texts.push_back({"Comment", text});

    const int fd = ::memfd_create("pelmora-png", MFD_CLOEXEC);
    if (fd < 0) fault("memfd_create failed");
    try {
        pelmora::writePng(image, fd, options);
    } catch (const pelmora::pelmoraError& error) {
        fault(error.what());
    }
    const std::vector<std::uint8_t> file = writtenBytes(fd);
    ::close(fd);

    const decoded back = decodeWithLibpng(file);
    static constexpr int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                          PNG_COLOR_TYPE_RGB_ALPHA};
    if (back.width != png_uint_32(s.width) || back.height != png_uint_32(s.height)) fault("the size changed");
    if (back.bitDepth != int(8 * sampleBytes) || back.colourType != colourTypes[s.bands - 1])
        fault("the layout changed");
    const std::size_t row = std::size_t(s.width) * std::size_t(s.bands) * sampleBytes;
    const std::size_t skip = std::size_t(s.margin) * std::size_t(s.bands) * sampleBytes;
    // For 10 RGB pixels of 16 bits with a margin of 2, fullRow is 84, row 60 and skip 12: source
    // row y starts at 84y + 12, the decoded one at 60y.
    for (int y = 0; y < s.height; ++y)
        if (std::memcmp(back.rows.data() + std::size_t(y) * row, pixels.data() + std::size_t(y) * fullRow + skip,
                        row) != 0)
            fault(("row " + std::to_string(y) + " came back different").c_str());
    if (!options.texts.empty() &&
        (back.texts.size() != 1 || back.texts[0].first != "Comment" || back.texts[0].second != options.texts[0].value))
        fault("the text chunk came back different");
    return 0;
}
