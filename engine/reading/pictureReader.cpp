#include "reading/pictureReader.hpp"

#include "reading/formats/magickFormats.hpp"
#include "reading/fileBytes.hpp"
#include "reading/formats/icnsReader.hpp"
#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "reading/formats/psdCmykReader.hpp"
#include "reading/sourceMetadata.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// libvips loaders that read raster pictures from a stream; svg, pdf, csv and matrix are not
// pictures and are deliberately absent.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> nativeLoaders{{
    {"VipsForeignLoadJpegSource", "jpeg"},
    {"VipsForeignLoadPngSource", "png"},
    {"VipsForeignLoadNsgifSource", "gif"},
    {"VipsForeignLoadTiffSource", "tiff"},
    {"VipsForeignLoadWebpSource", "webp"},
    {"VipsForeignLoadJp2kSource", "jpeg2000"},
    {"VipsForeignLoadPpmSource", "ppm"},
    {"VipsForeignLoadHeifSource", "heif"},
    {"VipsForeignLoadJxlSource", "jpegxl"},
    {"VipsForeignLoadRadSource", "radiance"},
    {"VipsForeignLoadVipsSource", "vips"},
}};

[[noreturn]] void fail(const fs::path& file, const std::string& why) {
    throw pelmoraError("cannot read " + displayPath(file) + ": " + why);
}

void checkIsRegularFile(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error) {
        std::error_code ignored;
        if (error == std::errc::no_such_file_or_directory && fs::is_symlink(fs::symlink_status(file, ignored)))
            fail(file, "it is a link to something that does not exist");
        if (file.empty()) throw pelmoraError("no file given");
        fail(file, describeErrno(error.value()));
    }
    if (fs::is_directory(status)) fail(file, "it is a folder");
    if (!fs::is_regular_file(status)) fail(file, "it is not a regular file");
}

bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

std::string lowerExtension(const fs::path& file) {
    std::string ext = file.extension().native();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Targa has no signature: trust the extension only when the header is also plausible.
bool looksLikeTga(std::string_view head, const fs::path& file) {
    static constexpr std::array<std::string_view, 4> extensions{".tga", ".icb", ".vda", ".vst"};
    const std::string ext = lowerExtension(file);
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end() || head.size() < 18) return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    const bool colourMapOk = byte(1) <= 1;
    const bool typeOk = std::string_view("\x01\x02\x03\x09\x0a\x0b").find(head[2]) != std::string_view::npos;
    const bool depthOk = std::string_view("\x08\x0f\x10\x18\x20").find(head[16]) != std::string_view::npos;
    return colourMapOk && typeOk && depthOk;
}

// Icons and cursors: a directory of at least one image whose data lies past the directory.
// Targa headers can begin with the same four bytes, so the directory is checked too.
bool looksLikeIcon(std::string_view head) {
    if (!startsWith(head, std::string_view("\0\0\1\0", 4)) && !startsWith(head, std::string_view("\0\0\2\0", 4)))
        return false;
    if (head.size() < 22) return false;
    const auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(head[i])); };
    const std::uint32_t count = byte(4) | byte(5) << 8;
    const std::uint32_t dataSize = byte(14) | byte(15) << 8 | byte(16) << 16 | byte(17) << 24;
    const std::uint32_t offset = byte(18) | byte(19) << 8 | byte(20) << 16 | byte(21) << 24;
    return count >= 1 && byte(9) == 0 && dataSize > 0 && offset >= 6 + 16 * count;
}

// Formats that only the ImageMagick loader reads. It is the least trusted decoder we call, so it
// only ever sees files whose own signature says they are one of these.
std::optional<std::string> magickFormat(std::string_view head, const fs::path& file) {
    const auto byte = [&](std::size_t i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0x100u; };
    if (startsWith(head, "BM")) return "bmp";
    if (startsWith(head, "DDS ")) return "dds";
    if (looksLikeIcon(head)) return "ico";
    if (startsWith(head, "8BPS")) return "psd";
    if (byte(0) == 0x01 && byte(1) == 0xDA) return "sgi";
    if (byte(0) == 0x0A && byte(1) <= 5 && byte(2) <= 1 &&
        (byte(3) == 1 || byte(3) == 2 || byte(3) == 4 || byte(3) == 8))
        return "pcx";
    if (startsWith(head, "/* XPM */")) return "xpm";
    if (startsWith(head, "#define") && head.find("_width") != std::string_view::npos) return "xbm";
    if (looksLikeTga(head, file)) return "tga";
    return std::nullopt;
}

vips::VOption* loadOptions(pixelAccess access) {
    return VImage::option()
        ->set("access", access == pixelAccess::sequential ? VIPS_ACCESS_SEQUENTIAL : VIPS_ACCESS_RANDOM)
        ->set("fail_on", VIPS_FAIL_ON_ERROR);
}

void checkSize(const fs::path& file, std::uint64_t width, std::uint64_t height) {
    // Divided rather than multiplied: sizes read from a header may be large enough to overflow.
    if (width != 0 && height > maxPicturePixels / width)
        fail(file, "the picture claims " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels, more than Pelmora opens");
}

void checkSize(const fs::path& file, const VImage& image) {
    checkSize(file, std::uint64_t(image.width()), std::uint64_t(image.height()));
}

struct claimedSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint64_t magnitude32(std::uint64_t value) {
    const auto signedValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return signedValue < 0 ? std::uint64_t(-std::int64_t(signedValue)) : std::uint64_t(signedValue);
}

// The first two numbers after `key` (XPM's "width height" string, XBM's "#define x_width").
std::optional<std::uint64_t> numberAfter(std::string_view text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::uint64_t value = 0;
    const std::size_t start = i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < (std::uint64_t{1} << 40);
         ++i)
        value = value * 10 + std::uint64_t(text[i] - '0');
    if (i == start) return std::nullopt;
    return value;
}

std::optional<claimedSize> claimedXpmSize(std::string_view bytes) {
    const std::size_t quote = bytes.find('"');
    if (quote == std::string_view::npos) return std::nullopt;
    const std::string_view values = bytes.substr(quote + 1, 64);
    const auto width = numberAfter(values, "");
    const std::size_t gap = values.find_first_of(" \t");
    const auto height = gap == std::string_view::npos ? std::nullopt : numberAfter(values.substr(gap), "");
    if (!width || !height) return std::nullopt;
    return claimedSize{*width, *height};
}

// An icon holds the largest size its entries' own PNG or BMP headers claim.
std::optional<claimedSize> claimedIconSize(std::string_view bytes) {
    const std::uint64_t count = littleEndian(bytes, 4, 2);
    claimedSize largest;
    for (std::uint64_t entry = 0; entry < count && 6 + 16 * (entry + 1) <= bytes.size(); ++entry) {
        const std::uint64_t offset = littleEndian(bytes, 6 + 16 * entry + 12, 4);
        if (offset + 24 > bytes.size()) continue;
        claimedSize size;
        if (bytes.substr(offset, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
            size = {bigEndian(bytes, offset + 16, 4), bigEndian(bytes, offset + 20, 4)};
        } else {
            // The BMP height counts the colour rows and the mask rows.
            size = {magnitude32(littleEndian(bytes, offset + 4, 4)),
                    magnitude32(littleEndian(bytes, offset + 8, 4)) / 2};
        }
        if (size.width * size.height > largest.width * largest.height) largest = size;
    }
    return largest;
}

// ImageMagick expands the whole picture while it opens it, so the size each format's own header
// claims is checked before the decoder runs.
std::optional<claimedSize> claimedMagickSize(const std::string& format, std::string_view bytes) {
    const auto enough = [&](std::size_t size) { return bytes.size() >= size; };
    if (format == "bmp" && enough(26)) {
        if (littleEndian(bytes, 14, 4) == 12)
            return claimedSize{littleEndian(bytes, 18, 2), littleEndian(bytes, 20, 2)};
        return claimedSize{magnitude32(littleEndian(bytes, 18, 4)), magnitude32(littleEndian(bytes, 22, 4))};
    }
    if (format == "dds" && enough(20)) return claimedSize{littleEndian(bytes, 16, 4), littleEndian(bytes, 12, 4)};
    if (format == "ico" && enough(6)) return claimedIconSize(bytes);
    if (format == "psd" && enough(22)) return claimedSize{bigEndian(bytes, 18, 4), bigEndian(bytes, 14, 4)};
    if (format == "sgi" && enough(10)) return claimedSize{bigEndian(bytes, 6, 2), bigEndian(bytes, 8, 2)};
    if (format == "pcx" && enough(12)) {
        const auto span = [&](std::size_t low, std::size_t high) {
            const std::uint64_t from = littleEndian(bytes, low, 2), to = littleEndian(bytes, high, 2);
            return to >= from ? to - from + 1 : 0;
        };
        return claimedSize{span(4, 8), span(6, 10)};
    }
    if (format == "tga" && enough(16)) return claimedSize{littleEndian(bytes, 12, 2), littleEndian(bytes, 14, 2)};
    if (format == "xpm") return claimedXpmSize(bytes.substr(0, 4096));
    if (format == "xbm") {
        const std::string_view head = bytes.substr(0, 4096);
        const auto width = numberAfter(head, "_width"), height = numberAfter(head, "_height");
        if (width && height) return claimedSize{*width, *height};
    }
    return std::nullopt;
}

// Icon files carry several sizes; the largest is the one worth a copy.
VImage largestMagickFrame(const VImage& first, VipsBlob* blob) {
    int pages = first.get_typeof(VIPS_META_N_PAGES) ? first.get_int(VIPS_META_N_PAGES) : 1;
    VImage best = first;
    for (int page = 1; page < std::min(pages, 64); ++page) {
        VImage frame =
            VImage::magickload_buffer(blob, VImage::option()->set("page", page)->set("fail_on", VIPS_FAIL_ON_ERROR));
        if (std::uint64_t(frame.width()) * frame.height() > std::uint64_t(best.width()) * best.height()) best = frame;
    }
    return best;
}

picture openWithMagick(const fs::path& file, const std::string& format) {
    const std::string bytes = readWholeFile(file);
    if (const auto claimed = claimedMagickSize(format, bytes)) checkSize(file, claimed->width, claimed->height);
    // Some of its readers fill what a short file lacks with black and report success.
    if (isCutShort(format, bytes)) fail(file, "the file ends before its picture does");
    // libvips's ImageMagick loader loses a CMYK Photoshop file's black channel and aborts on one with alpha.
    if (format == "psd" && isCmykPsd(bytes)) {
        try {
            return {decodeCmykPsd(bytes), format};
        } catch (const pelmoraError& error) {
            fail(file, error.what());
        }
    }
    VipsBlob* blob = vips_blob_copy(bytes.data(), bytes.size());
    try {
        VImage image = VImage::magickload_buffer(blob, VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR));
        if (format == "ico") image = largestMagickFrame(image, blob);
        checkSize(file, image);
        // The decoder has already expanded the whole picture; keep our own copy and let its go.
        image = image.copy_memory();
        // ImageMagick already stores Targa rows top-down but also reports the file's row order
        // as an orientation; turning by it would show the picture upside down.
        if (format == "tga") image.remove(VIPS_META_ORIENTATION);
        vips_area_unref(VIPS_AREA(blob));
        return {image, format};
    } catch (...) {
        vips_area_unref(VIPS_AREA(blob));
        throw;
    }
}

picture openIcns(const fs::path& file) {
    // Icon files are small; a huge one is not worth reading into memory.
    const std::string bytes = readWholeFile(file, std::size_t{64} << 20);
    try {
        return {decodeIcns(bytes.data(), bytes.size()), "icns"};
    } catch (const pelmoraError& error) {
        fail(file, error.what());
    }
}

// What the file says beyond libvips: whether it has a resolution, a PNG's colour chunks.
picture withFileFacts(picture opened, const fs::path& file) {
    opened.image = withSourceMetadata(opened.image, opened.format, file);
    return opened;
}

std::optional<std::string_view> nativeFormat(const vips::VSource& source) {
    const char* loader = vips_foreign_find_load_source(source.get_source());
    if (!loader) {
        vips_error_clear();
        return std::nullopt;
    }
    for (const auto& [name, format] : nativeLoaders)
        if (name == loader) return format;
    return std::nullopt;
}

}  // namespace

picture openPicture(const fs::path& file, pixelAccess access) {
    startImageLibrary();
    checkIsRegularFile(file);
    const std::string head = readFileHead(file, 512);
    if (head.empty()) fail(file, "the file is empty");

    try {
        if (isIcns(head.data(), head.size())) return withFileFacts(openIcns(file), file);

        vips::VSource source = vips::VSource::new_from_file(file.c_str());
        if (const auto format = nativeFormat(source)) {
            VImage image = VImage::new_from_source(source, "", loadOptions(access));
            checkSize(file, image);
            // JPEG 2000 damage shows only in the decoder's log; a picture for random access is
            // decoded whole anyway, so both are decoded here, where damage can still be refused.
            if (*format == "jpeg2000" || access == pixelAccess::random) image = decodeNow(image);
            return withFileFacts({image, std::string(*format)}, file);
        }
        if (const auto format = magickFormat(head, file)) return withFileFacts(openWithMagick(file, *format), file);
    } catch (const vips::VError& error) {
        // Some decoders fail without a word in libvips's log; then the message has no details.
        std::string details = takeImageLibraryError();
        if (details.empty()) details = oneLine(error.what());
        fail(file, details.empty() ? "not a picture or damaged" : "not a picture or damaged (" + details + ")");
    }
    fail(file, "not a picture");
}

}  // namespace pelmora
