#pragma once

#include "reading/pictureReader.hpp"

#include <filesystem>

namespace pelmora {

// How a picture's orientation tag is taken.
enum class orientation {
    upright,   // turned as the tag says, as viewers show it
    asStored,  // the rows as the file stores them
};

// `source` opened, turned as `turn` says and in a pixel format PNG holds (with its metadata and
// the format it was read as): the pixels a copy or a watermarked result is made of. Decoding is exact and repeatable, so the same call gives a copy's
// pixels again without reading the copy back. Throws pelmoraError "cannot read <source>: <why>".
picture pngReadyPicture(const std::filesystem::path& source, orientation turn = orientation::upright);

}  // namespace pelmora
