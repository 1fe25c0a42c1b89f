// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/pictureReader.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "reading/fileBytes.hpp"
#include "reading/formats/headerFacts.hpp"
#include "reading/formats/icnsReader.hpp"
#include "reading/formats/magickFormats.hpp"
#include "reading/formats/pnmHeader.hpp"
#include "reading/formats/psdCmykReader.hpp"
#include "reading/formats/tiffRgba.hpp"
#include "reading/formats/tiffSamples.hpp"
#include "reading/sourceMetadata.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// The bytes the format of a file is judged by. Every signature we accept lies within them.
constexpr std::size_t headBytes = 512;

struct nativeLoader {
    std::string_view type;  // the libvips class its sniffing names
    const char* operation;  // the operation that loads it from a source
    pictureFormat format;
};

// libvips loaders that read raster pictures from a stream; svg, pdf, csv and matrix are not
// pictures and are deliberately absent.
constexpr std::array<nativeLoader, 11> nativeLoaders{{
    {"VipsForeignLoadJpegSource", "jpegload_source", pictureFormat::jpeg},
    {"VipsForeignLoadPngSource", "pngload_source", pictureFormat::png},
    {"VipsForeignLoadNsgifSource", "gifload_source", pictureFormat::gif},
    {"VipsForeignLoadTiffSource", "tiffload_source", pictureFormat::tiff},
    {"VipsForeignLoadWebpSource", "webpload_source", pictureFormat::webp},
    {"VipsForeignLoadJp2kSource", "jp2kload_source", pictureFormat::jpeg2000},
    {"VipsForeignLoadPpmSource", "ppmload_source", pictureFormat::ppm},
    {"VipsForeignLoadHeifSource", "heifload_source", pictureFormat::heif},
    {"VipsForeignLoadJxlSource", "jxlload_source", pictureFormat::jpegxl},
    {"VipsForeignLoadRadSource", "radload_source", pictureFormat::radiance},
    {"VipsForeignLoadVipsSource", "vipsload_source", pictureFormat::vips},
}};

void checkIsRegularFile(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error) {
        std::error_code ignored;
        if (error == std::errc::no_such_file_or_directory && fs::is_symlink(fs::symlink_status(file, ignored)))
            throw cannotRead(file, "it is a link to something that does not exist");
        if (file.empty()) throw pelmoraError("no file given");
        throw cannotRead(file, describeErrno(error.value()));
    }
    if (fs::is_directory(status)) throw cannotRead(file, "it is a folder");
    if (!fs::is_regular_file(status)) throw cannotRead(file, "it is not a regular file");
}

vips::VOption* loadOptions(pixelAccess access) {
    return VImage::option()
        ->set("access", access == pixelAccess::sequential ? VIPS_ACCESS_SEQUENTIAL : VIPS_ACCESS_RANDOM)
        ->set("fail_on", VIPS_FAIL_ON_ERROR);
}

bool keepsFrames(pictureFormat format) {
    return format == pictureFormat::gif || format == pictureFormat::webp || format == pictureFormat::tiff;
}

// Every frame where asked and the loader gives them: "n" = -1 reads them all, one under the other.
vips::VOption* loadOptions(pixelAccess access, pictureFormat format, framesRead frames) {
    vips::VOption* options = loadOptions(access);
    if (frames == framesRead::all && keepsFrames(format)) options->set("n", -1);
    return options;
}

int framesIn(const VImage& image) {
    if (image.get_typeof(VIPS_META_PAGE_HEIGHT) == 0) return 1;
    const int pageHeight = image.get_int(VIPS_META_PAGE_HEIGHT);
    if (pageHeight <= 0 || pageHeight >= image.height() || image.height() % pageHeight != 0) return 1;
    return image.height() / pageHeight;
}

// Readers that hold a whole frame while they decode it, beyond what 1.5 GiB allows, measured by
// bench/peakMemory.sh: libvips's WebP reader keeps the frame twice (about 8 bytes a pixel),
// libheif about 15 and libjxl about 8; libpng gives an interlaced (Adam7) PNG's rows only once it
// holds them all.
struct wholeFrameReader {
    pictureFormat format;
    const char* name;  // as the message says it: "a WebP picture"
    std::uint64_t mostPixels;
};
constexpr std::array<wholeFrameReader, 3> wholeFrameReaders{{
    {pictureFormat::webp, "a WebP", 160000000},
    {pictureFormat::heif, "a HEIF or AVIF", 80000000},
    {pictureFormat::jpegxl, "a JPEG XL", 150000000},
}};
constexpr std::uint64_t mostInterlacedBytes = std::uint64_t{5} << 28;  // 1.25 GiB

std::string tenthsOf(std::uint64_t amount, std::uint64_t unit) {
    const std::uint64_t tenths = (amount * 10 + unit / 2) / unit;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

void checkDecodable(const fs::path& file, pictureFormat format, const VImage& image) {
    const int width = image.width(), height = image.height() / framesIn(image);
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    const std::string size = "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    for (const wholeFrameReader& reader : wholeFrameReaders)
        if (reader.format == format && pixels > reader.mostPixels)
            throw cannotRead(file, size + " (" + tenthsOf(pixels, 1000000) + " megapixels), more than the " +
                                       tenthsOf(reader.mostPixels, 1000000) + " megapixels " + reader.name +
                                       " picture is decoded in within 1536 MiB of memory");
    const bool interlaced = image.get_typeof("interlaced") != 0 && image.get_int("interlaced") != 0;
    const std::uint64_t bytes = pixels * std::uint64_t(image.bands()) * (image.format() == VIPS_FORMAT_USHORT ? 2 : 1);
    if (format == pictureFormat::png && interlaced && bytes > mostInterlacedBytes)
        throw cannotRead(file,
                         size + ", interlaced, " + tenthsOf(bytes, std::uint64_t{1} << 30) +
                             " GiB once decoded, more than the " + std::to_string(mostInterlacedBytes >> 20) +
                             " MiB an interlaced PNG may take as it is decoded whole (save it without interlacing)");
}

// Each frame is judged alone: frames are made one after another.
void checkSize(const fs::path& file, const VImage& image) {
    checkSize(file, claimedSize{std::uint64_t(image.width()), std::uint64_t(image.height() / framesIn(image))});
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

picture openWithMagick(const fs::path& file, pictureFormat format) {
    const std::string bytes = readWholeFile(file);
    if (const auto claimed = claimedMagickSize(format, bytes)) checkSize(file, *claimed);
    // Some of its readers fill what a short file lacks with black and report success.
    if (isCutShort(format, bytes)) throw cannotRead(file, "the file ends before its picture does");
    // libvips's ImageMagick loader loses a CMYK Photoshop file's black channel and aborts on one with alpha.
    if (format == pictureFormat::psd && isCmykPsd(bytes)) {
        try {
            return {decodeCmykPsd(bytes), format};
        } catch (const pelmoraError& error) {
            throw cannotRead(file, error.what());
        }
    }
    VipsBlob* blob = vips_blob_copy(bytes.data(), bytes.size());
    try {
        VImage image = VImage::magickload_buffer(blob, VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR));
        if (format == pictureFormat::ico) image = largestMagickFrame(image, blob);
        checkSize(file, image);
        // The decoder has already expanded the whole picture; keep our own copy and let its go.
        image = image.copy_memory();
        image = placedAsHeaderSays(format, bytes, image);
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
        return {decodeIcns(bytes.data(), bytes.size()), pictureFormat::icns};
    } catch (const pelmoraError& error) {
        throw cannotRead(file, error.what());
    }
}

// What the file says beyond libvips: whether it has a resolution, a PNG's colour chunks.
picture withFileFacts(picture opened, const fs::path& file) {
    opened.image = withSourceMetadata(opened.image, opened.format, file);
    return opened;
}

const nativeLoader* loaderOfFormat(pictureFormat format) {
    for (const nativeLoader& native : nativeLoaders)
        if (native.format == format) return &native;
    return nullptr;
}

// Formats whose loader cannot judge from the first bytes alone: a TIFF's directory may lie
// anywhere, often at the end, and libvips reads its own format only from a file. Their start is
// checked here, and only then is the loader asked with the whole file.
struct judgedWithFile {
    std::array<std::string_view, 4> starts;
    pictureFormat format;
};

constexpr std::array<judgedWithFile, 2> judgedWithFiles{{
    {{std::string_view("II*\0", 4), std::string_view("MM\0*", 4), std::string_view("II+\0", 4),
      std::string_view("MM\0+", 4)},
     pictureFormat::tiff},
    {{std::string_view("\x08\xf2\xa6\xb6", 4), std::string_view("\xb6\xa6\xf2\x08", 4)}, pictureFormat::vips},
}};

const nativeLoader* judgedWithTheFile(std::string_view head, const fs::path& file) {
    for (const judgedWithFile& kind : judgedWithFiles) {
        const bool startsLikeIt = std::any_of(kind.starts.begin(), kind.starts.end(), [&](std::string_view start) {
            return !start.empty() && head.starts_with(start);
        });
        if (!startsLikeIt) continue;
        const nativeLoader* loader = loaderOfFormat(kind.format);
        const vips::VSource whole = vips::VSource::new_from_file(file.c_str());
        if (vips_foreign_is_a_source(loader->operation, whole.get_source())) return loader;
        clearImageLibraryError();
    }
    return nullptr;
}

// The loader that claims the file, judged from its first bytes: some of libvips's sniffers read a
// line at a time, and would read a file without line ends (a large file of zeros) to its end.
const nativeLoader* nativeLoaderFor(const std::string& head, const fs::path& file) {
    const vips::VSource bytes = vips::VSource::new_from_memory(head.data(), head.size());
    if (const char* loader = vips_foreign_find_load_source(bytes.get_source())) {
        for (const nativeLoader& native : nativeLoaders)
            if (native.type == loader) return &native;
        return nullptr;
    }
    clearImageLibraryError();
    return judgedWithTheFile(head, file);
}

// Through the loader found, not by sniffing the whole file again.
VImage loadNative(const fs::path& file, const nativeLoader& loader, pixelAccess access, framesRead frames) {
    if (loader.format == pictureFormat::ppm && pnmHeaderHasComments(readFileHead(file, headBytes)))
        if (const auto bare = pnmWithoutComments(readWholeFile(file))) {
            const vips::VSource bytes = vips::VSource::new_from_memory(bare->data(), bare->size());
            VImage image;
            VImage::call(loader.operation, loadOptions(access)->set("source", bytes)->set("out", &image));
            // Decoded while the bytes are at hand.
            return image.copy_memory();
        }
    const vips::VSource source = vips::VSource::new_from_file(file.c_str());
    VImage image;
    VImage::call(loader.operation,
                 loadOptions(access, loader.format, frames)->set("source", source)->set("out", &image));
    return image;
}

// Pages of different sizes cannot be held one under the other: then the first alone.
VImage loadFrames(const fs::path& file, const nativeLoader& loader, pixelAccess access, framesRead frames) {
    if (frames == framesRead::first || !keepsFrames(loader.format)) return loadNative(file, loader, access, frames);
    try {
        return loadNative(file, loader, access, frames);
    } catch (const vips::VError&) {
        clearImageLibraryError();
        return loadNative(file, loader, access, framesRead::first);
    }
}

// A kind of picture that is valid but that no decoder here reads is named as such, not damaged.
void refuseUnreadableKind(const fs::path& file) {
    if (const auto kind = unreadableKind(readFileHead(file, std::size_t{1} << 18))) {
        clearImageLibraryError();
        throw cannotRead(file, "unsupported: " + *kind);
    }
}

// libvips's TIFF reader refuses some valid TIFFs that other readers open: old-style JPEG goes to
// libtiff's RGBA interface, the rest (64-bit floats with a floating-point predictor) to
// ImageMagick's reader behind the checks every ImageMagick format gets. When that fails too,
// libvips's own reason is the one given.
picture tiffThroughFallback(const fs::path& file) {
    const std::string refusal = takeImageLibraryError();
    try {
        if (readableAsRgba(file)) return {decodeTiffRgba(file), pictureFormat::tiff};
        return openWithMagick(file, pictureFormat::tiff);
    } catch (const vips::VError&) {
        clearImageLibraryError();
        throw vips::VError(refusal);
    }
}

picture openNative(const fs::path& file, const nativeLoader& loader, pixelAccess access, framesRead frames) {
    const pictureFormat format = loader.format;
    VImage image;
    try {
        image = loadFrames(file, loader, access, frames);
    } catch (const vips::VError&) {
        refuseUnreadableKind(file);
        if (format == pictureFormat::tiff) return tiffThroughFallback(file);
        throw;
    }
    checkSize(file, image);
    checkDecodable(file, format, image);
    if (format == pictureFormat::tiff) image = withSixteenBitSamples(image);
    // JPEG 2000 damage shows only in the decoder's log; a picture for random access is decoded
    // whole anyway, so both are decoded here, where damage can still be refused.
    if (format == pictureFormat::jpeg2000 || access == pixelAccess::random) image = decodeNow(image);
    return {image, format};
}

}  // namespace

int framesHeld(const VImage& image) { return framesIn(image); }

picture openPicture(const fs::path& file, pixelAccess access, framesRead frames) {
    startImageLibrary();
    checkIsRegularFile(file);
    const std::string head = readFileHead(file, headBytes);
    if (head.empty()) throw cannotRead(file, "the file is empty");

    try {
        if (isIcns(head.data(), head.size())) return withFileFacts(openIcns(file), file);

        if (const nativeLoader* loader = nativeLoaderFor(head, file))
            return withFileFacts(openNative(file, *loader, access, frames), file);
        if (const auto format = magickFormatOf(head, file)) return withFileFacts(openWithMagick(file, *format), file);
    } catch (const vips::VError& error) {
        // Some decoders fail without a word in libvips's log; then the message has no details.
        std::string details = takeImageLibraryError();
        if (details.empty()) details = oneLine(error.what());
        throw cannotRead(file,
                         details.empty() ? "not a picture or damaged" : "not a picture or damaged (" + details + ")");
    }
    throw cannotRead(file, "not a picture");
}

}  // namespace pelmora
