#include "reading/pngReadyPicture.hpp"

#include "pelmoraError.hpp"
#include "reading/pngPixels.hpp"

namespace pelmora {

using vips::VImage;

namespace {

bool needsTurning(const VImage& image) {
    return image.get_typeof(VIPS_META_ORIENTATION) && image.get_int(VIPS_META_ORIENTATION) > 1;
}

// Turning needs the whole picture at hand, so a picture that must turn is opened for random access.
picture openTurned(const std::filesystem::path& source, orientation turn) {
    picture opened = openPicture(source);
    if (turn == orientation::asStored || !needsTurning(opened.image)) return opened;
    opened = openPicture(source, pixelAccess::random);
    if (needsTurning(opened.image)) opened.image = opened.image.autorot();
    return opened;
}

}  // namespace

picture pngReadyPicture(const std::filesystem::path& source, orientation turn) {
    const picture opened = openTurned(source, turn);
    try {
        return {toPngPixels(opened.image), opened.format};
    } catch (const pelmoraError& error) {
        throw cannotRead(source, error.what());
    }
}

}  // namespace pelmora
