#include "batch/sourcePixels.hpp"

#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"
#include "reading/pngPixels.hpp"

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

bool needsTurning(const VImage& image) {
    return image.get_typeof(VIPS_META_ORIENTATION) && image.get_int(VIPS_META_ORIENTATION) > 1;
}

std::string heifCompressionOf(const VImage& image) {
    return image.get_typeof("heif-compression") != 0 ? image.get_string("heif-compression") : "";
}

sourcePixels pngReady(const fs::path& source, const picture& opened, const VImage& image) {
    try {
        return {toPngPixels(image), opened.format, heifCompressionOf(opened.image)};
    } catch (const pelmoraError& error) {
        throw pelmoraError("cannot read " + displayPath(source) + ": " + error.what());
    }
}

}  // namespace

sourcePixels uprightPixels(const fs::path& source) {
    picture opened = openPicture(source);
    if (needsTurning(opened.image)) opened = openPicture(source, pixelAccess::random);
    return pngReady(source, opened, needsTurning(opened.image) ? opened.image.autorot() : opened.image);
}

sourcePixels storedPixels(const fs::path& source) {
    const picture opened = openPicture(source);
    return pngReady(source, opened, opened.image);
}

}  // namespace pelmora
