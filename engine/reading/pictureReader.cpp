#include "reading/pictureReader.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "reading/fileBytes.hpp"
#include "reading/formats/icnsReader.hpp"
#include "reading/formats/magickFormats.hpp"
#include "reading/formats/psdCmykReader.hpp"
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

// libvips loaders that read raster pictures from a stream; svg, pdf, csv and matrix are not
// pictures and are deliberately absent.
constexpr std::array<std::pair<std::string_view, pictureFormat>, 11> nativeLoaders{{
    {"VipsForeignLoadJpegSource", pictureFormat::jpeg},
    {"VipsForeignLoadPngSource", pictureFormat::png},
    {"VipsForeignLoadNsgifSource", pictureFormat::gif},
    {"VipsForeignLoadTiffSource", pictureFormat::tiff},
    {"VipsForeignLoadWebpSource", pictureFormat::webp},
    {"VipsForeignLoadJp2kSource", pictureFormat::jpeg2000},
    {"VipsForeignLoadPpmSource", pictureFormat::ppm},
    {"VipsForeignLoadHeifSource", pictureFormat::heif},
    {"VipsForeignLoadJxlSource", pictureFormat::jpegxl},
    {"VipsForeignLoadRadSource", pictureFormat::radiance},
    {"VipsForeignLoadVipsSource", pictureFormat::vips},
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

void checkSize(const fs::path& file, const VImage& image) {
    checkSize(file, claimedSize{std::uint64_t(image.width()), std::uint64_t(image.height())});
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

std::optional<pictureFormat> nativeFormat(const vips::VSource& source) {
    const char* loader = vips_foreign_find_load_source(source.get_source());
    if (!loader) {
        vips_error_clear();
        return std::nullopt;
    }
    for (const auto& [name, format] : nativeLoaders)
        if (name == loader) return format;
    return std::nullopt;
}

picture openNative(const fs::path& file, vips::VSource& source, pictureFormat format, pixelAccess access) {
    VImage image = VImage::new_from_source(source, "", loadOptions(access));
    checkSize(file, image);
    if (format == pictureFormat::tiff) image = withSixteenBitSamples(image);
    // JPEG 2000 damage shows only in the decoder's log; a picture for random access is decoded
    // whole anyway, so both are decoded here, where damage can still be refused.
    if (format == pictureFormat::jpeg2000 || access == pixelAccess::random) image = decodeNow(image);
    return {image, format};
}

}  // namespace

picture openPicture(const fs::path& file, pixelAccess access) {
    startImageLibrary();
    checkIsRegularFile(file);
    const std::string head = readFileHead(file, 512);
    if (head.empty()) throw cannotRead(file, "the file is empty");

    try {
        if (isIcns(head.data(), head.size())) return withFileFacts(openIcns(file), file);

        vips::VSource source = vips::VSource::new_from_file(file.c_str());
        if (const auto format = nativeFormat(source))
            return withFileFacts(openNative(file, source, *format, access), file);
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
