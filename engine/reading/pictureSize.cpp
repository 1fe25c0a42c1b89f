// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/pictureSize.hpp"

#include "pelmoraError.hpp"

#include <string>

namespace pelmora {

void checkSize(const std::filesystem::path& file, claimedSize size) {
    // Divided rather than multiplied: sizes read from a header may be large enough to overflow.
    if (size.width != 0 && size.height > maxPicturePixels / size.width)
        throw cannotRead(file, "the picture claims " + std::to_string(size.width) + " x " +
                                   std::to_string(size.height) + " pixels, more than Pelmora opens");
}

}  // namespace pelmora
