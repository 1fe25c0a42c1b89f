#include "reading/pngReadyPicture.hpp"

#include "pelmoraError.hpp"
#include "reading/pictureReader.hpp"
#include "reading/pngPixels.hpp"

namespace pelmora {

using vips::VImage;

namespace {

bool needsTurning(const VImage& image) {
    return image.get_typeof(VIPS_META_ORIENTATION) && image.get_int(VIPS_META_ORIENTATION) > 1;
}

// Turning needs the whole picture at hand, so a picture that must turn is opened for random access.
VImage openTurned(const std::filesystem::path& source, orientation turn) {
    picture opened = openPicture(source);
    if (turn == orientation::asStored || !needsTurning(opened.image)) return opened.image;
    opened = openPicture(source, pixelAccess::random);
    return needsTurning(opened.image) ? opened.image.autorot() : opened.image;
}

}  // namespace

VImage pngReadyPicture(const std::filesystem::path& source, orientation turn) {
    const VImage image = openTurned(source, turn);
    try {
        return toPngPixels(image);
    } catch (const pelmoraError& error) {
        throw cannotRead(source, error.what());
    }
}

}  // namespace pelmora
