// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/sharedDecode.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"

namespace pelmora {

// Keeps one source's decoded pixels under a lock, so that lanes asking at once wait for a single
// decode. A decode that throws leaves decoded_ empty, and the next take tries again.
sourcePixels sharedDecode::take() {
    const std::lock_guard lock(guard_);
    if (!decoded_) {
        sourcePixels pixels = uprightPixels(source_, frames_);
        try {
            pixels.image = decodeNow(pixels.image);
        } catch (const vips::VError& error) {
            clearImageLibraryError();
            throw cannotRead(source_, "damaged picture (" + oneLine(error.what()) + ")");
        }
        decoded_ = std::move(pixels);
    }
    return *decoded_;
}

void sharedDecode::release() {
    const std::lock_guard lock(guard_);
    // A release beyond the last user must not wrap the unsigned count.
    if (left_ > 0) --left_;
    if (left_ == 0) decoded_.reset();
}

}  // namespace pelmora
