// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/formats/magickFormats.hpp"

#include "pngSignature.hpp"
#include "reading/byteReader.hpp"
#include "reading/formats/headerFacts.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// substr clamps at the end of `bytes`, so a head shorter than the prefix compares unequal instead
// of being read past its end.
bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// Takes the low 32 bits as a two's complement number and drops its sign: 0xFFFFFF38 is -200 and
// gives 200. Widening to 64 bits before negating keeps the most negative value, -2147483648, from
// overflowing.
std::uint64_t magnitude32(std::uint64_t value) {
    const auto signedValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return signedValue < 0 ? std::uint64_t(-std::int64_t(signedValue)) : std::uint64_t(signedValue);
}

// The first number after `key` (XPM's "width height" string, XBM's "#define x_width").
std::optional<std::uint64_t> numberAfter(std::string_view text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // The bound of 2^40 in the loop below stops a long string of digits before the value can
    // overflow 64 bits. Such a number is cut off but still comes out enormous, so it cannot wrap
    // round to a small size.
    std::uint64_t value = 0;
    const std::size_t start = i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < (std::uint64_t{1} << 40);
         ++i)
        value = value * 10 + std::uint64_t(text[i] - '0');
    // No digit at all gives nothing, which keeps a missing number apart from a written 0.
    if (i == start) return std::nullopt;
    return value;
}

// The text formats name their size within their first few kilobytes.
std::string_view textHead(const byteReader& in) { return in.bytesAt(0, std::min<std::uint64_t>(in.size(), 4096)); }

// --- BMP: "BM", a header whose own size tells the old OS/2 layout from the Windows one ---------

bool bmpStartsLike(std::string_view head, const fs::path&) { return startsWith(head, "BM"); }

// 26 bytes reach the end of the Windows height field (22 + 4), which also covers the shorter OS/2
// layout.
std::optional<claimedSize> bmpClaimedSize(const byteReader& in) {
    if (!in.has(0, 26)) return std::nullopt;
    // A header size of 12 marks the OS/2 layout with 16-bit sides. Otherwise the sides are signed
    // 32-bit numbers, and a negative height only means that the rows are stored top first, so its
    // magnitude counts.
    if (in.littleEndian(14, 4) == 12) return claimedSize{in.littleEndian(18, 2), in.littleEndian(20, 2)};
    return claimedSize{magnitude32(in.littleEndian(18, 4)), magnitude32(in.littleEndian(22, 4))};
}

// --- DDS ------------------------------------------------------------------------------------------

bool ddsStartsLike(std::string_view head, const fs::path&) { return startsWith(head, "DDS "); }

// DDS stores the height (at 12) before the width (at 16), hence the swapped offsets.
std::optional<claimedSize> ddsClaimedSize(const byteReader& in) {
    if (!in.has(0, 20)) return std::nullopt;
    return claimedSize{in.littleEndian(16, 4), in.littleEndian(12, 4)};
}

// --- Icons and cursors: a directory of sizes, each naming where its data lies ---------------------

// At least one image whose data lies past the directory. Targa headers can begin with the same
// four bytes, so the directory is checked too.
bool iconStartsLike(std::string_view head, const fs::path&) {
    // The length 4 is passed because the signatures hold zero bytes. Without it the view would end
    // at the first one and be empty, and an empty prefix matches every file. Type 1 is an icon,
    // type 2 a cursor.
    if (!startsWith(head, std::string_view("\0\0\1\0", 4)) && !startsWith(head, std::string_view("\0\0\2\0", 4)))
        return false;
    const byteReader in(head);
    // The 6-byte directory header plus the first 16-byte entry, the only entry looked at here.
    if (!in.has(0, 22)) return false;
    const std::uint64_t count = in.littleEndian(4, 2);
    const std::uint64_t dataSize = in.littleEndian(14, 4);
    const std::uint64_t offset = in.littleEndian(18, 4);
    // Byte 9 is the first entry's reserved byte. Image data cannot start inside the directory:
    // with 3 images it ends at 6 + 16 * 3 = 54, so a first offset below 54 is refused.
    return count >= 1 && in.byte(9) == 0 && dataSize > 0 && offset >= 6 + 16 * count;
}

// The largest size its entries' own PNG or BMP headers claim.
std::optional<claimedSize> iconClaimedSize(const byteReader& in) {
    if (!in.has(0, 6)) return std::nullopt;
    const std::uint64_t count = in.littleEndian(4, 2);
    claimedSize largest;
    // A directory that is cut off ends the loop at its last whole entry, so the sizes before the
    // cut still count.
    for (std::uint64_t entry = 0; entry < count && in.has(0, 6 + 16 * (entry + 1)); ++entry) {
        const std::uint64_t offset = in.littleEndian(6 + 16 * entry + 12, 4);
        // 24 bytes reach the end of a PNG's height field: signature 8, chunk length and type 8,
        // width 4, height 4. An entry whose data is not there is passed over, not treated as an
        // error.
        if (!in.has(offset, 24)) continue;
        claimedSize size;
        if (in.bytesAt(offset, 8) == pngSignature) {
            size = {in.bigEndian(offset + 16, 4), in.bigEndian(offset + 20, 4)};
        } else {
            // The BMP height counts the colour rows and the mask rows.
            size = {magnitude32(in.littleEndian(offset + 4, 4)), magnitude32(in.littleEndian(offset + 8, 4)) / 2};
        }
        // The height and width each fit in 32 bits, so the products fit in 64. Entries of equal
        // area leave the earlier one in place.
        if (size.width * size.height > largest.width * largest.height) largest = size;
    }
    return largest;
}

// One entry whose data runs past the end of the file is enough to call the whole file short, even
// when the other sizes are intact.
bool iconIsShort(const byteReader& in) {
    if (!in.has(0, 6)) return true;
    const std::uint64_t count = in.littleEndian(4, 2);
    if (!in.has(6, 16 * count)) return true;
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        const std::uint64_t at = 6 + 16 * entry;
        // An entry holds its data's length at +8 and its offset at +12; for the first entry these
        // lie at 14 and 18.
        if (!in.has(in.littleEndian(at + 12, 4), in.littleEndian(at + 8, 4))) return true;
    }
    return false;
}

// --- PSD: header, three length-prefixed sections, then the merged picture, raw or run-length ----

bool psdStartsLike(std::string_view head, const fs::path&) { return startsWith(head, "8BPS"); }

// The height (at 14) comes before the width (at 18), both big-endian.
std::optional<claimedSize> psdClaimedSize(const byteReader& in) {
    if (!in.has(0, 22)) return std::nullopt;
    return claimedSize{in.bigEndian(18, 4), in.bigEndian(14, 4)};
}

// Walks over the three sections to the merged picture and compares what it needs with what is
// left. A version or compression it does not know gives false, because nothing can then be said
// about the length.
bool psdIsShort(const byteReader& in) {
    if (!in.has(0, 26)) return true;
    const std::uint64_t version = in.bigEndian(4, 2);
    if (version != 1 && version != 2) return false;
    // Version 2 files widen the length of the third section, the layers, to 8 bytes; the first two
    // keep 4.
    const int wide = version == 2 ? 8 : 4;
    // The picture is stored one channel after another, so every channel contributes its own full
    // set of rows.
    const std::uint64_t rows = in.bigEndian(12, 2) * in.bigEndian(14, 4);
    // Rounded up to whole bytes: a 10-pixel row at 1 bit takes (10 + 7) / 8 = 2 bytes.
    const std::uint64_t rowBytes = (in.bigEndian(18, 4) * in.bigEndian(22, 2) + 7) / 8;

    std::uint64_t at = 26;
    for (const int lengthWidth : {4, 4, wide}) {
        if (!in.has(at, std::uint64_t(lengthWidth))) return true;
        const std::uint64_t length = in.bigEndian(at, lengthWidth);
        at += std::uint64_t(lengthWidth);
        // `at` moves only after the length has been found to fit, so it never passes the end of
        // the file.
        if (!in.has(at, length)) return true;
        at += length;
    }
    if (!in.has(at, 2)) return true;
    const std::uint64_t compression = in.bigEndian(at, 2);
    at += 2;
    // The division comes first so that rows * rowBytes cannot wrap to a small number that would
    // seem to fit. It is skipped for empty rows, where it would divide by zero.
    if (compression == 0) return (rowBytes != 0 && rows > in.size() / rowBytes) || !in.has(at, rows * rowBytes);
    if (compression != 1) return false;

    const int countWidth = version == 2 ? 4 : 2;
    // Bounding `rows` by the file size keeps the multiplication from wrapping and limits the loop
    // below to a table that is really there.
    if (rows > in.size() || !in.has(at, rows * std::uint64_t(countWidth))) return true;
    std::uint64_t packed = 0;
    for (std::uint64_t row = 0; row < rows; ++row)
        packed += in.bigEndian(at + row * std::uint64_t(countWidth), countWidth);
    // The table holds the packed length of each row, so their sum is the size of the data after
    // it. Three channels of 2 rows in version 1 have 6 counts, a 12-byte table.
    return !in.has(at + rows * std::uint64_t(countWidth), packed);
}

// --- SGI: a 512-byte header, then the channels raw or as run-length rows through offset tables --

bool sgiStartsLike(std::string_view head, const fs::path&) { return startsWith(head, "\x01\xDA"); }

std::optional<claimedSize> sgiClaimedSize(const byteReader& in) {
    if (!in.has(0, 10)) return std::nullopt;
    return claimedSize{in.bigEndian(6, 2), in.bigEndian(8, 2)};
}

// Checks that the raw samples, or each run-length row named by the offset tables, lie inside the
// file. A storage value other than 0 or 1 is not judged.
bool sgiIsShort(const byteReader& in) {
    if (!in.has(0, 512)) return true;
    const std::uint64_t storage = in.byte(2), bytesPerSample = in.byte(3), dimension = in.bigEndian(4, 2);
    const std::uint64_t width = in.bigEndian(6, 2);
    // With fewer than 2 dimensions there is one row, and with fewer than 3 one channel; the header
    // fields for the unused ones are ignored.
    const std::uint64_t height = dimension >= 2 ? in.bigEndian(8, 2) : 1;
    const std::uint64_t channels = dimension >= 3 ? in.bigEndian(10, 2) : 1;
    if (storage == 0) return !in.has(512, width * height * channels * bytesPerSample);
    if (storage != 1) return false;

    // Two tables follow the header, first the start of each row and then the length of each. For
    // 100 rows in 3 channels the starts begin at 512 and the lengths at 512 + 300 * 4 = 1712.
    const std::uint64_t rows = height * channels;
    if (!in.has(512, rows * 8)) return true;
    for (std::uint64_t row = 0; row < rows; ++row) {
        const std::uint64_t start = in.bigEndian(512 + row * 4, 4), length = in.bigEndian(512 + (rows + row) * 4, 4);
        // Rows may be stored in any order or share data, so each is checked by itself; a sum of
        // the lengths would say nothing about the file's size.
        if (!in.has(start, length)) return true;
    }
    return false;
}

// --- PCX: a 128-byte header, the rows (usually run-length coded), for 256 colours a palette -----

bool pcxStartsLike(std::string_view head, const fs::path&) {
    const byteReader in(head);
    if (!in.has(0, 4)) return false;
    const std::uint32_t planesBits = in.byte(3);
    // A single signature byte, 0x0A, is weak evidence, so the version, the encoding and the bits
    // per plane must be plausible too.
    return in.byte(0) == 0x0A && in.byte(1) <= 5 && in.byte(2) <= 1 &&
           (planesBits == 1 || planesBits == 2 || planesBits == 4 || planesBits == 8);
}

std::optional<claimedSize> pcxClaimedSize(const byteReader& in) {
    if (!in.has(0, 12)) return std::nullopt;
    const auto span = [&](std::uint64_t low, std::uint64_t high) {
        const std::uint64_t from = in.littleEndian(low, 2), to = in.littleEndian(high, 2);
        // Both bounds belong to the picture: 0 to 639 is 640 pixels. Reversed bounds give 0
        // instead of wrapping to a huge size.
        return to >= from ? to - from + 1 : 0;
    };
    return claimedSize{span(4, 8), span(6, 10)};
}

// Walks the rows without storing them, only to learn where they end, then looks for the palette if
// the header calls for one.
bool pcxIsShort(const byteReader& in) {
    if (!in.has(0, 128)) return true;
    const std::uint64_t top = in.littleEndian(6, 2), bottom = in.littleEndian(10, 2);
    // Reversed bounds would make the row count below wrap, so such a file is not judged here.
    if (bottom < top) return false;
    const std::uint64_t planes = in.byte(65);
    // Bytes per row of one plane, times planes, times rows: 640 bytes, 1 plane and 480 rows need
    // 307200 unpacked bytes.
    const std::uint64_t needed = in.littleEndian(66, 2) * planes * (bottom - top + 1);

    std::uint64_t at = 128;
    if (in.byte(2) == 1) {
        for (std::uint64_t made = 0; made < needed;) {
            if (!in.has(at, 1)) return true;
            const std::uint32_t code = in.byte(at++);
            // A byte with both top bits set is a run header whose low 6 bits count copies of the
            // next byte: 0xC5 followed by a value makes 5 bytes. Other bytes stand for themselves.
            // A count of 0 makes nothing, but `at` still advances, so the loop ends.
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
    // The palette is the marker 0x0C and 256 * 3 colour bytes, 769 in all. The marker is sought
    // from the end of the file, so padding after the rows does no harm. The check for room comes
    // first and keeps the subtraction from wrapping.
    return hasEndPalette && (!in.has(at, 769) || in.byte(in.size() - 769) != 0x0C);
}

// --- XPM and XBM: C source text -------------------------------------------------------------------

bool xpmStartsLike(std::string_view head, const fs::path&) { return startsWith(head, "/* XPM */"); }

// The "width height colours chars" string.
std::optional<claimedSize> xpmClaimedSize(const byteReader& in) {
    const std::string_view text = textHead(in);
    const std::size_t quote = text.find('"');
    if (quote == std::string_view::npos) return std::nullopt;
    const std::string_view values = text.substr(quote + 1, 64);
    const auto width = numberAfter(values, "");
    // In "32 16 2 1" the first number is the width; the text from the first blank on is " 16 2 1",
    // whose first number is the height.
    const std::size_t gap = values.find_first_of(" \t");
    const auto height = gap == std::string_view::npos ? std::nullopt : numberAfter(values.substr(gap), "");
    if (!width || !height) return std::nullopt;
    return claimedSize{*width, *height};
}

// "#define" alone would match much C source, so the head must also name a width.
bool xbmStartsLike(std::string_view head, const fs::path&) {
    return startsWith(head, "#define") && head.find("_width") != std::string_view::npos;
}

// The two macros are searched for separately, so their order does not matter, but both must lie
// within textHead's 4096 bytes.
std::optional<claimedSize> xbmClaimedSize(const byteReader& in) {
    const std::string_view text = textHead(in);
    const auto width = numberAfter(text, "_width"), height = numberAfter(text, "_height");
    if (!width || !height) return std::nullopt;
    return claimedSize{*width, *height};
}

// --- TGA: no signature; the extension, then a plausible header ------------------------------------

std::string lowerExtension(const fs::path& file) {
    std::string ext = file.extension().native();
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char can
    // hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

bool tgaStartsLike(std::string_view head, const fs::path& file) {
    static constexpr std::array<std::string_view, 4> extensions{".tga", ".icb", ".vda", ".vst"};
    const std::string ext = lowerExtension(file);
    // The length check guards the reads of head[1], head[2] and head[16] below.
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end() || head.size() < 18) return false;
    const bool colourMapOk = static_cast<unsigned char>(head[1]) <= 1;
    // Types 1 to 3 are colour-mapped, true-colour and grey pictures; 9 to 11 are the same,
    // run-length coded.
    const bool typeOk = std::string_view("\x01\x02\x03\x09\x0a\x0b").find(head[2]) != std::string_view::npos;
    const bool depthOk = std::string_view("\x08\x0f\x10\x18\x20").find(head[16]) != std::string_view::npos;
    return colourMapOk && typeOk && depthOk;
}

std::optional<claimedSize> tgaClaimedSize(const byteReader& in) {
    if (!in.has(0, 16)) return std::nullopt;
    return claimedSize{in.littleEndian(12, 2), in.littleEndian(14, 2)};
}

constexpr std::uint32_t tgaTopOrigin = 0x20, tgaRightOrigin = 0x10;

// Flips the stored rows to a top-left origin. A descriptor of 0x00 (bottom left) flips vertically,
// 0x20 (top left) not at all and 0x30 (top right) horizontally.
vips::VImage tgaPlaced(const byteReader& in, vips::VImage image) {
    const std::uint32_t descriptor = in.byte(17);
    if ((descriptor & tgaTopOrigin) == 0) image = image.flip(VIPS_DIRECTION_VERTICAL);
    if ((descriptor & tgaRightOrigin) != 0) image = image.flip(VIPS_DIRECTION_HORIZONTAL);
    // The rows are where they belong now; turning by the tag as well would undo that.
    image.remove(VIPS_META_ORIENTATION);
    return image;
}

// --- TIFF: read by ImageMagick only where libvips's own reader refuses a valid file -------------

bool neverBySignature(std::string_view, const fs::path&) { return false; }

std::optional<claimedSize> tiffClaimedSize(const byteReader& in) {
    // A TIFF's directory can lie anywhere in the file, so the whole file is handed over, not just
    // its head.
    const auto facts = readTiffFacts(in.bytesAt(0, in.size()));
    if (!facts) return std::nullopt;
    return facts->size;
}

// --- The table ------------------------------------------------------------------------------------

struct magickRules {
    pictureFormat format;
    // `head` may be shorter than the format's header, so each function checks the length before it
    // reads.
    bool (*startsLike)(std::string_view head, const fs::path& file);
    std::optional<claimedSize> (*claimed)(const byteReader& in);
    bool (*cutShort)(const byteReader& in);  // nullptr where ImageMagick itself refuses a short file
};

// In the order the signatures are tried: an icon is recognised before a Targa can claim it.
constexpr std::array<magickRules, 10> magickTable{{
    {pictureFormat::bmp, bmpStartsLike, bmpClaimedSize, nullptr},
    {pictureFormat::dds, ddsStartsLike, ddsClaimedSize, nullptr},
    {pictureFormat::ico, iconStartsLike, iconClaimedSize, iconIsShort},
    {pictureFormat::psd, psdStartsLike, psdClaimedSize, psdIsShort},
    {pictureFormat::sgi, sgiStartsLike, sgiClaimedSize, sgiIsShort},
    {pictureFormat::pcx, pcxStartsLike, pcxClaimedSize, pcxIsShort},
    {pictureFormat::xpm, xpmStartsLike, xpmClaimedSize, nullptr},
    {pictureFormat::xbm, xbmStartsLike, xbmClaimedSize, nullptr},
    {pictureFormat::tga, tgaStartsLike, tgaClaimedSize, nullptr},
    {pictureFormat::tiff, neverBySignature, tiffClaimedSize, nullptr},
}};

// The pointer leads into the constant table and stays valid for the whole run. Formats without a
// row, such as jpeg, give nullptr.
const magickRules* rulesFor(pictureFormat format) {
    const auto found = std::find_if(magickTable.begin(), magickTable.end(),
                                    [format](const magickRules& rules) { return rules.format == format; });
    return found == magickTable.end() ? nullptr : &*found;
}

}  // namespace

// The first matching row wins. The TIFF row never matches, so its rules are reached only by asking
// for that format directly.
std::optional<pictureFormat> magickFormatOf(std::string_view head, const fs::path& file) {
    for (const magickRules& rules : magickTable)
        if (rules.startsLike(head, file)) return rules.format;
    return std::nullopt;
}

// Nothing comes back both for a format without rules and for a header that does not yield a size.
std::optional<claimedSize> claimedMagickSize(pictureFormat format, std::string_view bytes) {
    const magickRules* rules = rulesFor(format);
    return rules ? rules->claimed(byteReader(bytes)) : std::nullopt;
}

vips::VImage placedAsHeaderSays(pictureFormat format, std::string_view bytes, const vips::VImage& decoded) {
    // A Targa is only recognised with its whole 18-byte header at hand.
    if (format == pictureFormat::tga) return tgaPlaced(byteReader(bytes), decoded);
    return decoded;
}

// Needs the whole file: the checks measure against the length of `bytes`, so a mere head would
// look cut short.
bool isCutShort(pictureFormat format, std::string_view bytes) {
    const magickRules* rules = rulesFor(format);
    return rules && rules->cutShort && rules->cutShort(byteReader(bytes));
}

}  // namespace pelmora
