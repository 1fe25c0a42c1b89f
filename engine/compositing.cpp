#include "compositing.hpp"

#include "lanczosResampler.hpp"
#include "pngPixels.hpp"

namespace pelmora {

using vips::VImage;

namespace {

VImage firstBands(const VImage& image, int count) {
    return count == image.bands() ? image : image.extract_band(0, VImage::option()->set("n", count));
}

// Lanczos rings slightly past the ends of [0, 1]; a mask must stay a mask.
VImage clampUnit(const VImage& mask) {
    const VImage low = (mask < 0.0).ifthenelse(0.0, mask);
    return (low > 1.0).ifthenelse(1.0, low);
}

VImage toPictureFormat(const VImage& mixed, const VImage& picture) {
    VImage out = (mixed + 0.5).cast(picture.format());
    return out.copy(VImage::option()->set("interpretation", picture.interpretation()));
}

void keepColourProfile(VImage& out, const VImage& picture) {
    if (!picture.get_typeof(VIPS_META_ICC_NAME)) return;
    std::size_t length = 0;
    const void* profile = picture.get_blob(VIPS_META_ICC_NAME, &length);
    vips_image_set_blob_copy(out.get_image(), VIPS_META_ICC_NAME, profile, length);
}

}  // namespace

VImage applyWatermark(const VImage& picture, const watermarkImage& watermark) {
    const bool grey = picture.bands() <= 2;
    const bool hasAlpha = picture.bands() == 2 || picture.bands() == 4;
    const int colourBands = grey ? 1 : 3;
    const double maximum = channelMaximum(picture);

    // Stretch the premultiplied watermark to exactly the picture's size.
    const VImage stretched = resizeLanczos3(grey ? watermark.grey() : watermark.colour(), picture.width(), picture.height());
    const VImage mask = clampUnit(stretched[colourBands]);
    const VImage markColour = firstBands(stretched, colourBands) * maximum;  // already times the mask
    const VImage keep = 1.0 - mask;

    // Mix: m * watermark + (1 - m) * picture.
    const VImage pictureColour = firstBands(picture, colourBands);
    if (!hasAlpha) {
        VImage out = toPictureFormat(pictureColour * keep + markColour, picture);
        keepColourProfile(out, picture);
        return out;
    }

    // Porter-Duff "over" for a picture with its own alpha.
    const VImage pictureAlpha = picture[colourBands] / maximum;
    const VImage below = pictureAlpha * keep;
    const VImage alpha = mask + below;
    const VImage colour = (pictureColour * below + markColour) / alpha;  // libvips gives 0 where alpha is 0
    VImage out = toPictureFormat(colour.bandjoin(alpha * maximum), picture);
    keepColourProfile(out, picture);
    return out;
}

}  // namespace pelmora
