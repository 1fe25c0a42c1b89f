// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/watermarkImage.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "pixels/colourProfiles.hpp"
#include "pixels/vectorWatermark.hpp"
#include "reading/pictureReader.hpp"
#include "reading/pngPixels.hpp"
#include "reading/sourceMetadata.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

constexpr double floatFormsUpToPixels = 4'000'000;

[[noreturn]] void refuse(const fs::path& file, std::string_view why) { throw cannotUse(file, "the watermark", why); }

struct colourAndMask {
    VImage colour;  // 1 or 3 channels, as the file holds them
    VImage mask;    // float in [0, 1]
};

// Grey and one-bit pictures without alpha are their own mask. Views of `image`, nothing copied.
colourAndMask splitMask(const fs::path& file, const VImage& image, maskWithoutAlpha rule) {
    const double maximum = channelMaximum(image);
    const auto unit = [&](const VImage& band) { return band.cast(VIPS_FORMAT_FLOAT) / maximum; };
    const bool hasAlpha = image.bands() == 2 || image.bands() == 4;
    if (rule == maskWithoutAlpha::opaque && !hasAlpha && (image.bands() == 1 || image.bands() == 3))
        return {image, VImage::black(image.width(), image.height()).cast(VIPS_FORMAT_FLOAT) + 1.0};
    switch (image.bands()) {
        case 1:
            return {image, unit(image)};
        case 2:
            return {image[0], unit(image[1])};
        case 4:
            return {image.extract_band(0, VImage::option()->set("n", 3)), unit(image[3])};
        default:
            refuse(file, "it has no transparency; save it as PNG with an alpha channel, or as a grey picture");
    }
}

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

// Channels in [0, 1] multiplied by the mask, the mask appended. Lazy: computed from the compact
// pixels for just the parts each picture's resampling reads.
VImage premultipliedUnit(const VImage& unit, const VImage& mask) { return (unit * mask).bandjoin(mask); }

[[noreturn]] void refuseUnreadable(const fs::path& file, const std::string& why) {
    if (isOutOfMemory(why)) throw cannotRead(file, "not enough memory");
    throw cannotRead(file, "not a picture or damaged (" + why + ")");
}

// The file decoded once, now, into its PNG-ready pixels at 8 or 16 bits per channel: a damaged
// watermark must stop the batch before anything is written, and this is all the memory it holds.
VImage compactPixels(const fs::path& file, maskWithoutAlpha rule) {
    picture opened = [&] {
        try {
            // Read once, top to bottom, straight into the one copy kept.
            return openPicture(file, pixelAccess::sequential);
        } catch (const pelmoraError& error) {
            if (isOutOfMemory(error.what())) throw cannotRead(file, "not enough memory");
            throw;
        }
    }();
    if (opened.image.interpretation() == VIPS_INTERPRETATION_CMYK)
        refuse(file, "it is a CMYK picture without transparency; save it as PNG with an alpha channel");
    // libvips hands an input's metadata on to results that lack it; the watermark's file facts
    // (its resolution, or none; its PNG colour chunks) must never pass for a picture's.
    const VImage pngReady = [&] {
        try {
            return toPngPixels(opened.image);
        } catch (const pelmoraError& error) {
            throw cannotRead(file, error.what());  // its words are about the pixels alone
        }
    }();
    VImage ready = withoutSourceMetadata(decodeNow(pngReady));
    // The GIF decoder always adds alpha; a GIF without a transparent colour has nothing to mask with.
    const bool hasAlpha = ready.bands() == 2 || ready.bands() == 4;
    if (rule == maskWithoutAlpha::ownGrey && opened.format == pictureFormat::gif && hasAlpha &&
        ready[ready.bands() - 1].min() >= channelMaximum(ready))
        refuse(file, "it is a palette picture without transparency; give it a transparent colour");
    return ready;
}

VImage premultiplied(const VImage& colour, const VImage& mask) {
    return premultipliedUnit(colour.cast(VIPS_FORMAT_FLOAT) / channelMaximum(colour), mask);
}

}  // namespace

watermarkImage watermarkImage::fromColourAndMask(const VImage& colour, const VImage& mask) {
    const VImage rgb = rgbOf(colour);
    VImage colourForm = premultiplied(rgb, mask), greyForm = premultiplied(greyOf(colour), mask);
    // A watermark of ordinary size keeps its float forms at hand (24 bytes a pixel, 100 MB at
    // most), which spares each picture recomputing them; a larger one is resampled from its
    // compact pixels, the same numbers computed on demand.
    if (static_cast<double>(colour.width()) * colour.height() <= floatFormsUpToPixels) {
        colourForm = colourForm.copy_memory();
        greyForm = greyForm.copy_memory();
    }
    return watermarkImage(colourForm, greyForm, rgb, mask);
}

VImage watermarkImage::colourFor(const VImage& picture) const {
    const auto target = nonSrgbProfileOf(picture);
    if (!target) return colour_;
    const std::lock_guard<std::mutex> held(converted_->guard);
    if (converted_->form.is_null() || converted_->profile != *target) {
        // A grey watermark's profile describes grey; its numbers are taken as sRGB's.
        const iccProfile source = colourOwnProfile(plain_);
        converted_->form =
            premultiplied(intoProfile(plain_.cast(VIPS_FORMAT_FLOAT) / channelMaximum(plain_), source, *target), mask_);
        converted_->profile = *target;
    }
    return converted_->form;
}

// The drawing and its renders at the sizes last asked for: a batch's pictures mostly share a
// few sizes, and drawing takes long.
struct watermarkImage::drawingSource {
    static constexpr std::size_t keptSizes = 4;
    struct drawn {
        int width, height;
        watermarkImage mark;
    };

    explicit drawingSource(vectorDrawing drawing) : drawing(std::move(drawing)) {}

    vectorDrawing drawing;
    std::mutex guard;
    std::vector<drawn> recent;  // newest last
};

watermarkImage watermarkImage::fromStraightRgba(const VImage& rgba) {
    const VImage rgb = rgba.extract_band(0, VImage::option()->set("n", 3));
    return fromColourAndMask(rgb, rgba[3].cast(VIPS_FORMAT_FLOAT) / 255.0);
}

watermarkImage watermarkImage::fromDrawing(const fs::path& file) {
    vectorDrawing drawing = vectorDrawing::open(file);
    const double scale = 1024.0 / std::max(drawing.width(), drawing.height());
    const int width = std::max(1, int(std::lround(drawing.width() * scale)));
    const int height = std::max(1, int(std::lround(drawing.height() * scale)));
    watermarkImage mark = fromStraightRgba(drawing.drawnAt(width, height));
    mark.drawing_ = std::make_shared<drawingSource>(std::move(drawing));
    return mark;
}

watermarkImage watermarkImage::drawnAt(int width, int height) const {
    if (!drawing_) return *this;
    const std::lock_guard<std::mutex> held(drawing_->guard);
    auto& recent = drawing_->recent;
    const auto found = std::find_if(recent.begin(), recent.end(),
                                    [&](const drawingSource::drawn& d) { return d.width == width && d.height == height; });
    if (found != recent.end()) return found->mark;
    if (recent.size() == drawingSource::keptSizes) recent.erase(recent.begin());
    recent.push_back({width, height, fromStraightRgba(drawing_->drawing.drawnAt(width, height))});
    return recent.back().mark;
}

watermarkImage watermarkImage::open(const fs::path& file, maskWithoutAlpha rule) {
    if (looksLikeSvg(file)) return fromDrawing(file);
    try {
        const auto [colour, mask] = splitMask(file, compactPixels(file, rule), rule);
        return fromColourAndMask(colour, mask);
    } catch (const vips::VError& error) {
        refuseUnreadable(file, error.what());
    } catch (const std::bad_alloc&) {
        refuseUnreadable(file, "out of memory");
    }
}

}  // namespace pelmora
