// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

#include <vips/vips8>

namespace pelmora {

// Hands a picture's pixels on unchanged and notes when they could not be made. libvips's encoders
// report a picture whose rows fail to decode and a file that fails to be written alike; this
// tells the two apart. Where `abandoned` is given and becomes true, no more rows come: the
// computation fails at once, as for a damaged picture (a stopped batch drops the picture anyway).
class pixelWatch {
public:
    explicit pixelWatch(const vips::VImage& image, const std::atomic<bool>* abandoned = nullptr);

    // The pixels to encode in place of the watched image.
    const vips::VImage& image() const { return watched_; }

    // Whether any rows of the watched image failed to come.
    bool pixelsFailed() const;

    // What the rows are checked against, kept with the watched image.
    struct watch;

private:
    vips::VImage watched_;
    const watch* watch_;  // owned by `watched_`, which frees it when it closes
};

}  // namespace pelmora
