#pragma once

#include <atomic>

#include <vips/vips8>

namespace pelmora {

// Hands a picture's pixels on unchanged and notes when they could not be made. libvips's encoders
// report a picture whose rows fail to decode and a file that fails to be written alike; this
// tells the two apart.
class pixelWatch {
public:
    explicit pixelWatch(const vips::VImage& image);

    // The pixels to encode in place of the watched image.
    const vips::VImage& image() const { return watched_; }

    // Whether any rows of the watched image failed to come.
    bool pixelsFailed() const;

private:
    vips::VImage watched_;
    const std::atomic<bool>* failed_;  // owned by `watched_`, which frees it when it closes
};

}  // namespace pelmora
