// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "saving/saveResult.hpp"

#include "imageLibrary.hpp"
#include "pictureMetadata.hpp"
#include "pelmoraError.hpp"
#include "png/atomicFile.hpp"
#include "png/bufferedFdWriter.hpp"
#include "png/savePng.hpp"
#include "saving/keptMetadata.hpp"
#include "pixelWatch.hpp"
#include "saving/noResolution.hpp"
#include "saving/xmpPacket.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// libvips says why a write failed as "...; unix error: <strerror>": the cause in the words every
// other failed write of ours uses, where it is one of those.
std::string writeCause(const std::string& message) {
    std::string line = oneLine(message);
    constexpr std::array<int, 7> causes{ENOSPC, EDQUOT, EFBIG, EROFS, EPIPE, EACCES, EPERM};
    for (const int cause : causes)
        if (line.find(std::string("unix error: ") + std::strerror(cause)) != std::string::npos)
            return describeErrno(cause);
    return line;
}

VImage withXmpAdded(VImage image, const std::string& description) {
    if (description.empty()) return image;
    image = image.copy();  // its own header, whatever else shares the pixels
    std::string xmp;
    if (image.get_typeof(VIPS_META_XMP_NAME) != 0) {
        std::size_t length = 0;
        const void* data = image.get_blob(VIPS_META_XMP_NAME, &length);
        xmp.assign(static_cast<const char*>(data), length);
    }
    xmp = withXmpDescription(std::move(xmp), description);
    vips_image_set_blob_copy(image.get_image(), VIPS_META_XMP_NAME, xmp.data(), xmp.size());
    return image;
}

bool hasAlpha(const VImage& image) { return image.bands() == 2 || image.bands() == 4; }

// The lossy encoders take 8 bits a channel; 16-bit channels keep their high byte.
VImage eightBit(const VImage& image) {
    if (image.format() == VIPS_FORMAT_UCHAR) return image;
    // With shift, 40000 becomes 156, its high byte; a plain cast would clip it to 255. The
    // interpretation is then set to fit the 8-bit range.
    return image.cast(VIPS_FORMAT_UCHAR, VImage::option()->set("shift", true))
        .copy(VImage::option()->set("interpretation",
                                    image.bands() <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
}

VImage onWhite(const VImage& image) {
    if (!hasAlpha(image)) return image;
    const double white = image.format() == VIPS_FORMAT_USHORT ? 65535.0 : 255.0;
    // The background needs one value for each channel but the alpha, so three for RGBA. The cast
    // and copy restore the number format and interpretation the picture had, so eightBit can still
    // tell 16-bit data afterwards.
    return image
        .flatten(VImage::option()->set("background", std::vector<double>(std::size_t(image.bands() - 1), white)))
        .cast(image.format())
        .copy(VImage::option()->set("interpretation", image.interpretation()));
}

void encode(const VImage& image, vips::VTarget& target, const saveChoice& choice) {
    const auto options = [&] { return VImage::option()->set("strip", false); };
    switch (choice.format) {
        case savedFormat::jpeg: {
            // Progressive coding holds the whole picture's coefficients; a huge picture streams.
            const bool whole = std::uint64_t(image.width()) * std::uint64_t(image.height()) < jpegStreamedFrom;
            // 4:4:4 keeps the watermark's thin coloured edges crisp where the user asked for quality.
            eightBit(onWhite(image))
                .jpegsave_target(target, options()
                                             ->set("Q", choice.quality)
                                             ->set("interlace", whole)
                                             ->set("optimize_coding", whole)
                                             ->set("subsample_mode", choice.quality >= 90 ? VIPS_FOREIGN_SUBSAMPLE_OFF
                                                                                          : VIPS_FOREIGN_SUBSAMPLE_ON));
            return;
        }
        case savedFormat::webp:
            eightBit(image).webpsave_target(target, options()->set("Q", choice.quality));
            return;
        case savedFormat::avif:
        case savedFormat::heic:
            eightBit(image).heifsave_target(target, options()
                                                        ->set("Q", choice.quality)
                                                        ->set("compression", choice.format == savedFormat::avif
                                                                                 ? VIPS_FOREIGN_HEIF_COMPRESSION_AV1
                                                                                 : VIPS_FOREIGN_HEIF_COMPRESSION_HEVC));
            return;
        case savedFormat::tiff:
            image.tiffsave_target(target, options()
                                              ->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE)
                                              ->set("predictor", VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL));
            return;
        case savedFormat::gif:
            eightBit(image).gifsave_target(target, options());
            return;
        case savedFormat::jpegxl:
            image.jxlsave_target(target, options()->set("Q", choice.quality));
            return;
        case savedFormat::png:
            break;
    }
    throw pelmoraError("PNG is written by our own writer");
}

std::unique_ptr<pendingFile> saveWithLibrary(const VImage& image, const fs::path& target, const fs::path& source,
                                             const saveChoice& choice) {
    auto held = std::make_unique<atomicFile>(target);
    atomicFile& file = *held;
    const pixelWatch pixels(image, choice.context.abandoned);
    try {
        // As for PNG: a read error in a picture's last rows may leave only its message behind.
        checkingTheLog([&] {
            try {
                if (choice.context.beforeWriting) choice.context.beforeWriting();
                vips::VTarget output = vips::VTarget::new_to_descriptor(file.descriptor());
                encode(withXmpAdded(withKeptMetadata(pixels.image(), choice.metadata), choice.xmpDescription), output,
                       choice);
            } catch (const vips::VError& error) {
                // Rows that failed for want of memory are no damage of the source's.
                const std::string logged = takeImageLibraryError();
                if (encoderRanOutOfMemory(choice.format, error.what()) || encoderRanOutOfMemory(choice.format, logged))
                    throw cannotWrite(target, "not enough memory");
                // A picture whose rows cannot be decoded is the source's fault, not the file's.
                if (pixels.pixelsFailed()) throw cannotRead(source, "damaged picture (" + oneLine(error.what()) + ")");
                throw cannotWrite(target, writeCause(error.what()));
            }
        });
    } catch (const vips::VError& error) {
        clearImageLibraryError();
        if (encoderRanOutOfMemory(choice.format, error.what())) throw cannotWrite(target, "not enough memory");
        throw cannotRead(source, "damaged picture (" + oneLine(error.what()) + ")");
    }
    // A resolution libvips invented must not pass for the picture's own, as in PNG results.
    if (image.get_typeof(noResolutionField) != 0 && !markNoResolution(file.descriptor(), choice.format))
        throw cannotWrite(target, describeErrno(errno));
    return std::make_unique<pendingFile>(std::move(held));
}

}  // namespace

bool encoderRanOutOfMemory(savedFormat format, const std::string& message) {
    // libheif says it cannot convert the colours when it cannot allocate the planes it converts
    // them into: the 8-bit grey and sRGB pictures handed to it are ones it converts.
    const bool heif = format == savedFormat::avif || format == savedFormat::heic;
    return isOutOfMemory(message) || (heif && message.find("Unsupported color conversion") != std::string::npos);
}

std::unique_ptr<pendingFile> beginResult(const VImage& image, const fs::path& target, const fs::path& source,
                                         const saveChoice& choice) {
    // Only this branch uses the texts; EXIF and XMP travel beside the picture here, not as fields
    // set on a copy of it.
    if (choice.format == savedFormat::png)
        return beginPng(image, target, source,
                        {.texts = choice.texts, .metadata = pngMetadataOf(image, choice.metadata), .context = choice.context});
    return saveWithLibrary(image, target, source, choice);
}

void saveResult(const VImage& image, const fs::path& target, const fs::path& source, const saveChoice& choice) {
    beginResult(image, target, source, choice)->commit();
}

}  // namespace pelmora
