// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/formats/tiffRgba.hpp"

#include "imageLibrary.hpp"
#include "reading/pictureSize.hpp"

#include <cstdint>
#include <memory>
#include <vector>

#include <tiffio.h>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

struct tiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using tiffFile = std::unique_ptr<TIFF, tiffClose>;

// libtiff reports through the handlers libvips installs, into libvips's error log.
tiffFile openTiff(const fs::path& file) {
    startImageLibrary();
    return tiffFile(TIFFOpen(file.c_str(), "r"));
}

bool hasExtraSample(TIFF* tiff) {
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    return TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 1 && count > 0;
}

}  // namespace

bool readableAsRgba(const fs::path& file) {
    const tiffFile tiff = openTiff(file);
    char why[1024] = "";
    const bool readable = tiff && TIFFRGBAImageOK(tiff.get(), why) == 1;
    clearImageLibraryError();
    return readable;
}

VImage decodeTiffRgba(const fs::path& file) {
    const tiffFile tiff = openTiff(file);
    if (!tiff) throw vips::VError(takeImageLibraryError());
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    checkSize(file, claimedSize{width, height});
    if (width == 0 || height == 0) throw vips::VError("the picture has no pixels");

    std::vector<std::uint32_t> raster(std::size_t(width) * height);
    // Stopping at the first error, which libtiff also leaves in the log.
    const int done = checkingTheLog(
        [&] { return TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1); });
    if (done != 1) throw vips::VError(takeImageLibraryError());

    // Each pixel packed as A B G R from the top byte down, which in memory on this little-endian
    // machine is R, G, B, A.
    VipsImage* rgba = vips_image_new_from_memory_copy(raster.data(), raster.size() * 4, int(width), int(height), 4,
                                                      VIPS_FORMAT_UCHAR);
    if (!rgba) throw vips::VError();
    VImage image = VImage(rgba).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    return hasExtraSample(tiff.get()) ? image : image.extract_band(0, VImage::option()->set("n", 3));
}

}  // namespace pelmora
