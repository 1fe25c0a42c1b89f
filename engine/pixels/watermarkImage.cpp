#include "pixels/watermarkImage.hpp"

#include "pelmoraError.hpp"
#include "pixels/colourProfiles.hpp"
#include "reading/pictureReader.hpp"
#include "reading/pngPixels.hpp"
#include "reading/sourceMetadata.hpp"

#include <string>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

struct colourAndMask {
    VImage colour;  // 1 or 3 channels, as the file holds them
    VImage mask;    // float in [0, 1]
};

// Grey and one-bit pictures without alpha are their own mask.
colourAndMask splitMask(const fs::path& file, const picture& opened) {
    if (opened.image.interpretation() == VIPS_INTERPRETATION_CMYK)
        throw cannotUse(file, "the watermark",
                        "it is a CMYK picture without transparency; save it as PNG with an alpha channel");
    const VImage image = toPngPixels(opened.image);
    const double maximum = channelMaximum(image);
    const auto unit = [&](const VImage& band) { return band.cast(VIPS_FORMAT_FLOAT) / maximum; };
    switch (image.bands()) {
        case 1:
            return {image, unit(image)};
        case 2:
            return {image[0], unit(image[1])};
        case 4:
            return {image.extract_band(0, VImage::option()->set("n", 3)), unit(image[3])};
        default:
            throw cannotUse(file, "the watermark",
                            "it has no transparency; save it as PNG with an alpha channel, or as a grey picture");
    }
}

bool isFullyOpaque(const VImage& mask) { return mask.min() >= 1.0; }

// Through libvips's own sRGB to grey conversion, so the grey matches what viewers show.
VImage greyOf(const VImage& colour) {
    if (colour.bands() == 1) return colour;
    const bool deep = colour.format() == VIPS_FORMAT_USHORT;
    return colour
        .copy(VImage::option()->set("interpretation", deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB))
        .colourspace(deep ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W);
}

// The profile of an RGB watermark, or empty (sRGB).
iccProfile colourOwnProfile(const VImage& rgb) {
    iccProfile profile = attachedProfile(rgb);
    if (profile.size() < 20 || std::string(profile.begin() + 16, profile.begin() + 20) != "RGB ") return {};
    return profile;
}

VImage rgbOf(const VImage& colour) {
    return colour.bands() == 3 ? colour : VImage::bandjoin(std::vector<VImage>{colour, colour, colour});
}

// Channels in [0, 1] multiplied by the mask, the mask appended, decoded into memory.
VImage premultipliedUnit(const VImage& unit, const VImage& mask) { return (unit * mask).bandjoin(mask).copy_memory(); }

VImage premultiplied(const VImage& colour, const VImage& mask) {
    return premultipliedUnit(colour.cast(VIPS_FORMAT_FLOAT) / channelMaximum(colour), mask);
}

}  // namespace

watermarkImage watermarkImage::fromColourAndMask(const VImage& colour, const VImage& mask) {
    const VImage rgb = rgbOf(colour);
    return watermarkImage(premultiplied(rgb, mask), premultiplied(greyOf(colour), mask), rgb, mask);
}

VImage watermarkImage::colourFor(const VImage& picture) const {
    const auto target = nonSrgbProfileOf(picture);
    if (!target) return colour_;
    // A grey watermark's profile describes grey; its numbers are taken as sRGB's.
    const iccProfile source = colourOwnProfile(plain_);
    return premultipliedUnit(intoProfile(plain_.cast(VIPS_FORMAT_FLOAT) / channelMaximum(plain_), source, *target),
                             mask_);
}

watermarkImage watermarkImage::open(const fs::path& file) {
    picture opened = openPicture(file, pixelAccess::random);
    // libvips hands an input's metadata on to results that lack it; the watermark's file facts
    // (its resolution, or none; its PNG colour chunks) must never pass for a picture's.
    opened.image = withoutSourceMetadata(opened.image);
    try {
        auto [colour, mask] = splitMask(file, opened);
        // Decode once, now: a damaged watermark must stop the batch before anything is written.
        colour = colour.copy_memory();
        mask = mask.copy_memory();
        // The GIF decoder always adds alpha; a GIF without a transparent colour has nothing to mask with.
        if (opened.format == pictureFormat::gif && isFullyOpaque(mask))
            throw cannotUse(file, "the watermark",
                            "it is a palette picture without transparency; give it a transparent colour");
        return fromColourAndMask(colour, mask);
    } catch (const vips::VError& error) {
        throw cannotRead(file, std::string("not a picture or damaged (") + error.what() + ")");
    }
}

}  // namespace pelmora
