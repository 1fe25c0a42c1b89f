#include "reading/formats/magickFormats.hpp"

#include <cstdint>

namespace pelmora {

namespace {

// Reads numbers out of the file; any read past its end makes the file short.
class byteReader {
public:
    explicit byteReader(std::string_view bytes) : bytes_(bytes) {}

    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::uint64_t size() const { return bytes_.size(); }
    std::uint32_t byte(std::uint64_t at) const { return static_cast<unsigned char>(bytes_[at]); }

    std::uint64_t bigEndian(std::uint64_t at, int width) const {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) value = value << 8 | byte(at + std::uint64_t(i));
        return value;
    }
    std::uint64_t littleEndian(std::uint64_t at, int width) const {
        std::uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = value << 8 | byte(at + std::uint64_t(i));
        return value;
    }

private:
    std::string_view bytes_;
};

// Header, three length-prefixed sections, then the merged picture, raw or run-length coded.
bool psdIsShort(const byteReader& in) {
    if (!in.has(0, 26)) return true;
    const std::uint64_t version = in.bigEndian(4, 2);
    if (version != 1 && version != 2) return false;
    const int wide = version == 2 ? 8 : 4;
    const std::uint64_t rows = in.bigEndian(12, 2) * in.bigEndian(14, 4);
    const std::uint64_t rowBytes = (in.bigEndian(18, 4) * in.bigEndian(22, 2) + 7) / 8;

    std::uint64_t at = 26;
    for (const int lengthWidth : {4, 4, wide}) {
        if (!in.has(at, std::uint64_t(lengthWidth))) return true;
        const std::uint64_t length = in.bigEndian(at, lengthWidth);
        at += std::uint64_t(lengthWidth);
        if (!in.has(at, length)) return true;
        at += length;
    }
    if (!in.has(at, 2)) return true;
    const std::uint64_t compression = in.bigEndian(at, 2);
    at += 2;
    if (compression == 0) return (rowBytes != 0 && rows > in.size() / rowBytes) || !in.has(at, rows * rowBytes);
    if (compression != 1) return false;

    const int countWidth = version == 2 ? 4 : 2;
    if (rows > in.size() || !in.has(at, rows * std::uint64_t(countWidth))) return true;
    std::uint64_t packed = 0;
    for (std::uint64_t row = 0; row < rows; ++row)
        packed += in.bigEndian(at + row * std::uint64_t(countWidth), countWidth);
    return !in.has(at + rows * std::uint64_t(countWidth), packed);
}

// A 512-byte header, then the channels raw or as run-length rows found through offset tables.
bool sgiIsShort(const byteReader& in) {
    if (!in.has(0, 512)) return true;
    const std::uint64_t storage = in.byte(2), bytesPerSample = in.byte(3), dimension = in.bigEndian(4, 2);
    const std::uint64_t width = in.bigEndian(6, 2);
    const std::uint64_t height = dimension >= 2 ? in.bigEndian(8, 2) : 1;
    const std::uint64_t channels = dimension >= 3 ? in.bigEndian(10, 2) : 1;
    if (storage == 0) return !in.has(512, width * height * channels * bytesPerSample);
    if (storage != 1) return false;

    const std::uint64_t rows = height * channels;
    if (!in.has(512, rows * 8)) return true;
    for (std::uint64_t row = 0; row < rows; ++row) {
        const std::uint64_t start = in.bigEndian(512 + row * 4, 4), length = in.bigEndian(512 + (rows + row) * 4, 4);
        if (!in.has(start, length)) return true;
    }
    return false;
}

// A 128-byte header, the rows (usually run-length coded), and for 256 colours a palette at the end.
bool pcxIsShort(const byteReader& in) {
    if (!in.has(0, 128)) return true;
    const std::uint64_t top = in.littleEndian(6, 2), bottom = in.littleEndian(10, 2);
    if (bottom < top) return false;
    const std::uint64_t planes = in.byte(65);
    const std::uint64_t needed = in.littleEndian(66, 2) * planes * (bottom - top + 1);

    std::uint64_t at = 128;
    if (in.byte(2) == 1) {
        for (std::uint64_t made = 0; made < needed;) {
            if (!in.has(at, 1)) return true;
            const std::uint32_t code = in.byte(at++);
            if ((code & 0xC0) != 0xC0) {
                ++made;
                continue;
            }
            if (!in.has(at, 1)) return true;
            ++at;
            made += code & 0x3F;
        }
    } else {
        if (!in.has(at, needed)) return true;
        at += needed;
    }
    const bool hasEndPalette = in.byte(1) == 5 && in.byte(3) == 8 && planes == 1;
    return hasEndPalette && (!in.has(at, 769) || in.byte(in.size() - 769) != 0x0C);
}

// A directory of sizes, each naming where its data lies.
bool iconIsShort(const byteReader& in) {
    if (!in.has(0, 6)) return true;
    const std::uint64_t count = in.littleEndian(4, 2);
    if (!in.has(6, 16 * count)) return true;
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        const std::uint64_t at = 6 + 16 * entry;
        if (!in.has(in.littleEndian(at + 12, 4), in.littleEndian(at + 8, 4))) return true;
    }
    return false;
}

}  // namespace

bool isCutShort(std::string_view format, std::string_view bytes) {
    const byteReader in(bytes);
    if (format == "psd") return psdIsShort(in);
    if (format == "sgi") return sgiIsShort(in);
    if (format == "pcx") return pcxIsShort(in);
    if (format == "ico") return iconIsShort(in);
    return false;
}

}  // namespace pelmora
