// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/pngReadyPicture.hpp"

#include "pelmoraError.hpp"
#include "reading/pngPixels.hpp"

namespace pelmora {

using vips::VImage;

namespace {

bool needsTurning(const VImage& image) {
    return image.get_typeof(VIPS_META_ORIENTATION) && image.get_int(VIPS_META_ORIENTATION) > 1 &&
           framesHeld(image) == 1;
}

// Turning needs the whole picture at hand, so a picture that must turn is opened for random access.
picture openUpright(const std::filesystem::path& source, framesRead frames) {
    picture opened = openPicture(source, pixelAccess::sequential, frames);
    if (!needsTurning(opened.image)) return opened;
    opened = openPicture(source, pixelAccess::random);
    if (needsTurning(opened.image)) opened.image = opened.image.autorot();
    return opened;
}

}  // namespace

picture pngReadyPicture(const std::filesystem::path& source, framesRead frames) {
    const picture opened = openUpright(source, frames);
    try {
        return {toPngPixels(opened.image), opened.format};
    } catch (const pelmoraError& error) {
        throw cannotRead(source, error.what());
    }
}

}  // namespace pelmora
