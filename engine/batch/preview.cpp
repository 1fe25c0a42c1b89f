// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/preview.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "pixels/compositing.hpp"
#include "pixels/markDecoration.hpp"
#include "reading/pngPixels.hpp"
#include "reading/pngReadyPicture.hpp"

#include <algorithm>
#include <cstring>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// Two bands are grey with alpha, four are colour with alpha.
bool hasAlpha(const VImage& image) { return image.bands() == 2 || image.bands() == 4; }

// Premultiplied, so clear pixels lend no colour to their neighbours; back in the picture's own
// pixel format afterwards, so the mix treats it as it treats the full picture.
VImage shrunk(const VImage& pixels, double scale) {
    const auto lanczos = VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3);
    if (!hasAlpha(pixels)) return pixels.resize(scale, lanczos).cast(pixels.format());
    const double maximum = channelMaximum(pixels);
    // Both steps must get the same maximum, or the colours would not return to their former scale.
    // The arithmetic leaves floating-point pixels, hence the cast at the end.
    return pixels.premultiply(VImage::option()->set("max_alpha", maximum))
        .resize(scale, lanczos)
        .unpremultiply(VImage::option()->set("max_alpha", maximum))
        .cast(pixels.format());
}

VImage asRgba8(const VImage& image) {
    // The conversion turns grey into three colour bands and keeps an alpha band, so a picture with
    // three bands here had no alpha and gets an opaque one.
    VImage rgb = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (rgb.bands() == 3) rgb = rgb.bandjoin_const({255});
    return rgb.cast(VIPS_FORMAT_UCHAR);
}

}  // namespace

VImage shrunkForPreview(const fs::path& file, int maxWidth, int maxHeight) {
    try {
        const VImage pixels = pngReadyPicture(file).image;
        // A 4000 by 3000 picture in a box of 800 by 800 gives min(1, 0.2, 0.267) = 0.2, so 800 by
        // 600. The 1.0 keeps small pictures from being enlarged.
        const double scale = std::min({1.0, double(maxWidth) / pixels.width(), double(maxHeight) / pixels.height()});
        // libvips computes pixels only on demand, so decoding is forced inside the try block,
        // where a damaged file still gets its cannotRead error.
        return decodeNow(scale < 1 ? shrunk(pixels, scale) : pixels);
    } catch (const vips::VError& error) {
        throw cannotRead(file, oneLine(error.what()));
    }
}

// The size is that of the full picture, not of the shrunk preview.
pictureFacts previewFacts(const fs::path& file) {
    const VImage pixels = pngReadyPicture(file).image;
    return {.file = file, .position = 1, .width = pixels.width(), .height = pixels.height()};
}

// Keeps the last opened watermark and reopens it only when the path, file time, mask rule, shadow
// or plate changes; other placement changes reuse it. The returned reference lasts until a later
// call reopens the file.
const watermarkImage& previewWatermark::forPlacement(const fs::path& watermarkdir,
                                                     const watermarkPlacement& placement) {
    std::error_code unknown;  // an unreadable time opens the file, which then says what is wrong
    const fs::file_time_type time = fs::last_write_time(watermarkdir, unknown);
    const maskWithoutAlpha rule = maskRuleFor(placement.blend);
    if (!opened || watermarkdir != file || unknown || time != fileTime || rule != maskRule ||
        shadow != placement.shadow || plate != placement.plate) {
        // Emptied first, so that if opening throws, the next call tries again instead of returning
        // the old mark. The remembered values are updated only after success.
        opened.reset();
        opened = decoratedLogo(watermarkImage::open(watermarkdir, rule), placement);
        file = watermarkdir;
        fileTime = time;
        maskRule = rule;
        shadow = placement.shadow;
        plate = placement.plate;
    }
    return *opened;
}

previewPixels renderPreview(const VImage& shrunk, const std::vector<placedMark>& marks) {
    VImage marked = shrunk;
    std::vector<markRect> rects;
    for (const placedMark& mark : marks) {
        // The rectangles are worked out before this mark is laid on, from the picture with the
        // earlier marks already on it.
        if (mark.placement.sizeInEffect())
            for (const markRect& rect : coveredRects(marked, *mark.watermark, mark.placement)) rects.push_back(rect);
        marked = applyWatermark(marked, *mark.watermark, mark.placement);
    }
    const VImage rgba = decodeNow(asRgba8(marked));
    previewPixels preview{rgba.width(), rgba.height(), {}, {}};
    const VipsRect whole{0, 0, shrunk.width(), shrunk.height()};
    for (const markRect& rect : rects) {
        VipsRect area{rect.left, rect.top, rect.width, rect.height}, cut;
        // Marks may reach past the edge: in a preview 100 wide, a rectangle at left 80 with width
        // 50 is cut to width 20. One lying wholly outside is left out.
        vips_rect_intersectrect(&area, &whole, &cut);
        if (!vips_rect_isempty(&cut)) preview.marks.push_back({cut.left, cut.top, cut.width, cut.height});
    }
    std::size_t size = 0;
    // write_to_memory hands over a buffer the caller owns, so it is copied into the vector and
    // then released with g_free.
    const auto* bytes = static_cast<const std::uint8_t*>(rgba.write_to_memory(&size));
    preview.rgba.assign(bytes, bytes + size);
    g_free(const_cast<std::uint8_t*>(bytes));
    return preview;
}

}  // namespace pelmora
