// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/compositing.hpp"

#include "pixels/blendModes.hpp"
#include "pixels/lanczosResampler.hpp"
#include "pixels/markGeometry.hpp"
#include "pixels/markRotation.hpp"
#include "pixels/quietCorner.hpp"
#include "pixels/tilePattern.hpp"
#include "pelmoraError.hpp"
#include "reading/pngPixels.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace pelmora {

using vips::VImage;

namespace {

struct mixLayout {
    int colourBands;  // 1 (grey) or 3 (colour)
    bool hasAlpha;
    float maximum;  // 255 or 65535
};

// Where the resampled watermark lands: one rectangle per copy of it (several when tiled), in the
// picture's pixels and already cut to the picture.
struct mixPlan {
    mixLayout layout;
    float opacity;  // multiplies the mask
    blendMode blend = blendMode::normal;
    std::vector<VipsRect> marks;
    std::vector<VipsRect> markOrigins;  // each mark's whole rectangle, uncut
};

template <typename T>
T toChannel(float value, float maximum) {
    return static_cast<T>(std::clamp(value + 0.5f, 0.0f, maximum));
}

// One row: `mark` holds the stretched watermark, premultiplied, in [0, 1], its mask last. The
// picture may be the output row itself: each pixel is read before it is written.
template <typename T, int colourBands, bool hasAlpha>
// NOLINTNEXTLINE(readability-function-size): a hot loop's arguments, kept in registers
void mixRow(const T* picture, const float* mark, T* out, int width, float maximum, float opacity) {
    constexpr int pictureBands = colourBands + (hasAlpha ? 1 : 0);
    for (int x = 0; x < width; ++x, picture += pictureBands, mark += colourBands + 1, out += pictureBands) {
        // Lanczos rings slightly past the ends of [0, 1]; a mask must stay a mask.
        // The premultiplied colour rings with it: held within its clamped mask, a colour can neither
        // darken a clear part beside a hard edge nor outshine the watermark's own colour.
        const float markAlpha = std::clamp(mark[colourBands], 0.0f, 1.0f);
        const float mask = markAlpha * opacity;
        const float keep = 1.0f - mask;
        const auto markColour = [&](int b) { return std::clamp(mark[b], 0.0f, markAlpha) * opacity * maximum; };
        if constexpr (!hasAlpha) {
            // m * watermark + (1 - m) * picture, the watermark already times m.
            for (int b = 0; b < colourBands; ++b) out[b] = toChannel<T>(picture[b] * keep + markColour(b), maximum);
        } else {
            // Porter-Duff "over": the picture keeps its own opacity beneath the watermark.
            const float below = picture[colourBands] / maximum * keep;
            const float alpha = mask + below;
            for (int b = 0; b < colourBands; ++b)
                out[b] = alpha > 0.0f ? toChannel<T>((picture[b] * below + markColour(b)) / alpha, maximum) : T(0);
            out[colourBands] = toChannel<T>(alpha * maximum, maximum);
        }
    }
}

template <typename T>
void mixRowFor(const mixPlan& plan, const T* picture, const float* mark, T* out, int width) {
    const mixLayout& layout = plan.layout;
    const float maximum = layout.maximum;
    if (plan.blend != blendMode::normal) {
        blendRowFor({plan.blend, layout.colourBands, layout.hasAlpha, maximum, plan.opacity}, picture, mark, out, width);
        return;
    }
    if (layout.colourBands == 1)
        layout.hasAlpha ? mixRow<T, 1, true>(picture, mark, out, width, maximum, plan.opacity)
                        : mixRow<T, 1, false>(picture, mark, out, width, maximum, plan.opacity);
    else
        layout.hasAlpha ? mixRow<T, 3, true>(picture, mark, out, width, maximum, plan.opacity)
                        : mixRow<T, 3, false>(picture, mark, out, width, maximum, plan.opacity);
}

void copyRows(VipsRegion* from, VipsRegion* to, const VipsRect& area) {
    const std::size_t bytes = VIPS_IMAGE_SIZEOF_PEL(to->im) * static_cast<std::size_t>(area.width);
    for (int y = area.top; y < VIPS_RECT_BOTTOM(&area); ++y)
        std::memcpy(VIPS_REGION_ADDR(to, area.left, y), VIPS_REGION_ADDR(from, area.left, y), bytes);
}

// Mixes one copy of the watermark into the part `cut` of the output, in place.
int mixInto(VipsRegion* out, VipsRegion* mark, const mixPlan& plan, const VipsRect& cut, const VipsRect& origin) {
    VipsRect wanted{cut.left - origin.left, cut.top - origin.top, cut.width, cut.height};
    if (vips_region_prepare(mark, &wanted) != 0) return -1;
    const bool deep = out->im->BandFmt == VIPS_FORMAT_USHORT;
    for (int y = 0; y < cut.height; ++y) {
        const auto* from = reinterpret_cast<const float*>(VIPS_REGION_ADDR(mark, wanted.left, wanted.top + y));
        VipsPel* row = VIPS_REGION_ADDR(out, cut.left, cut.top + y);
        if (deep)
            mixRowFor(plan, reinterpret_cast<const std::uint16_t*>(row), from, reinterpret_cast<std::uint16_t*>(row),
                      cut.width);
        else
            mixRowFor(plan, row, from, row, cut.width);
    }
    return 0;
}

// The mix in one pass over each region, so the pipeline holds no chain of intermediate images.
// Regions the watermark does not touch are the picture's own, not even copied.
int generateMix(VipsRegion* out, void* sequence, void* /*inputs*/, void* state, gboolean* /*stop*/) {
    auto** in = static_cast<VipsRegion**>(sequence);
    const auto& plan = *static_cast<const mixPlan*>(state);
    VipsRect area = out->valid;
    std::vector<std::size_t> touching;
    for (std::size_t i = 0; i < plan.marks.size(); ++i)
        if (vips_rect_overlapsrect(&area, &plan.marks[i])) touching.push_back(i);
    if (touching.empty()) {
        if (vips_region_prepare(in[0], &area) != 0) return -1;
        return vips_region_region(out, in[0], &area, area.left, area.top);
    }
    if (vips_region_prepare(in[0], &area) != 0) return -1;
    copyRows(in[0], out, area);
    for (const std::size_t i : touching) {
        VipsRect cut;
        vips_rect_intersectrect(&area, &plan.marks[i], &cut);
        if (mixInto(out, in[1], plan, cut, plan.markOrigins[i]) != 0) return -1;
    }
    return 0;
}

// libvips gives an output the metadata of every input, the first winning; what only the
// watermark carries (its colour profile, EXIF, its file's facts) must not pass for the picture's.
void keepOnlyMetadataOf(VipsImage* out, VipsImage* picture) {
    gchar** fields = vips_image_get_fields(out);
    for (gchar** field = fields; *field; ++field)
        if (vips_image_get_typeof(picture, *field) == 0) vips_image_remove(out, *field);
    g_strfreev(fields);
}

void releasePlan(VipsImage*, void* plan) { const std::unique_ptr<mixPlan> owned{static_cast<mixPlan*>(plan)}; }

VImage mixed(const VImage& picture, const VImage& stretched, std::unique_ptr<mixPlan> plan) {
    VipsImage* out = vips_image_new();
    // The plan lives exactly as long as the output image.
    g_signal_connect(out, "close", G_CALLBACK(releasePlan), plan.get());
    mixPlan* owned = plan.release();
    VipsImage** inputs = vips_allocate_input_array(out, picture.get_image(), stretched.get_image(), nullptr);
    // The output takes the picture's header: size, format, interpretation and colour profile.
    if (!inputs || vips_image_pipeline_array(out, VIPS_DEMAND_STYLE_SMALLTILE, inputs) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    keepOnlyMetadataOf(out, picture.get_image());
    // The input array does not hold its images; the output keeps them until it closes.
    for (VipsImage* input : {picture.get_image(), stretched.get_image()}) {
        g_object_ref(input);
        vips_object_local(out, input);
    }
    if (vips_image_generate(out, vips_start_many, generateMix, vips_stop_many, inputs, owned) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    return VImage(out);
}

// A grey picture (with its alpha) as the same greys in colour, 8 or 16 bits as it was. A grey
// colour profile cannot describe colour pixels: the greys are taken as sRGB's.
VImage inColour(const VImage& grey) {
    const bool deep = grey.format() == VIPS_FORMAT_USHORT;
    VImage colour = grey.copy(VImage::option()->set(
                                  "interpretation", deep ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W))
                        .colourspace(deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
    if (colour.get_typeof(VIPS_META_ICC_NAME) != 0) colour.remove(VIPS_META_ICC_NAME);
    return colour;
}

VipsRect toVips(const markRect& rect) { return {rect.left, rect.top, rect.width, rect.height}; }

// The rectangles the watermark covers on this picture, uncut: for a turned mark, its turned box.
std::vector<markRect> markRects(const VImage& picture, const watermarkPlacement& placement, markSize mark) {
    const markSize pictureSize{picture.width(), picture.height()};
    if (!placement.sizeInEffect()) return {{0, 0, pictureSize.width, pictureSize.height}};
    const markMargins margins = marginsOnPicture(placement, pictureSize);
    if (placement.tile) return tilePattern(placement, pictureSize, mark, margins);
    const markSize box = turnedBox(mark, placement.rotation);
    const watermarkPosition position = placement.position == watermarkPosition::automatic
                                           ? quietestCorner(picture, box, margins)
                                           : placement.position;
    return {rectAt(position, pictureSize, box, margins)};
}

// The premultiplied mark at its size on this picture, turned where asked: one resampling.
VImage resampledMark(const VImage& mark, markSize size, double rotation) {
    if (rotation == 0) return resizeLanczos3(mark, size.width, size.height);
    return turnedLanczos3(mark, size, rotation, turnedBox(size, rotation));
}

}  // namespace

VImage applyWatermark(const VImage& given, const watermarkImage& watermark, const watermarkPlacement& placement) {
    const VImage original = placement.keepColour && given.bands() <= 2 ? inColour(given) : given;
    const bool grey = original.bands() <= 2;
    const VImage shape = grey ? watermark.grey() : watermark.colourFor(original);
    const markSize size =
        sizeOnPicture(placement, {original.width(), original.height()}, {shape.width(), shape.height()});
    // A drawing is drawn afresh at this size; the resampling below then leaves it as it is.
    const watermarkImage drawn = watermark.drawnAt(size.width, size.height);
    const VImage mark = !watermark.isDrawing() ? shape : grey ? drawn.grey() : drawn.colourFor(original);
    // Choosing a corner reads the picture before the mix does, so it must be at hand twice.
    const bool measures =
        placement.sizeInEffect() && !placement.tile && placement.position == watermarkPosition::automatic;
    const VImage picture = measures ? original.copy_memory() : original;

    auto plan = std::make_unique<mixPlan>();
    plan->layout = {grey ? 1 : 3, picture.bands() == 2 || picture.bands() == 4, float(channelMaximum(picture))};
    plan->opacity = static_cast<float>(placement.opacity / 100.0);
    plan->blend = placement.blend;
    const VipsRect whole{0, 0, picture.width(), picture.height()};
    for (const markRect& rect : markRects(picture, placement, size)) {
        VipsRect origin = toVips(rect), cut;
        vips_rect_intersectrect(&origin, &whole, &cut);
        if (vips_rect_isempty(&cut)) continue;
        plan->markOrigins.push_back(origin);
        plan->marks.push_back(cut);
    }
    // Resample the premultiplied watermark to its size on this picture; only what is covered is
    // ever computed. Tiles read the same pixels many times, so those are computed once.
    VImage stretched = resampledMark(mark, size, placement.rotation);
    if (plan->marks.size() > 1) stretched = stretched.copy_memory();
    return mixed(picture, stretched, std::move(plan));
}

std::vector<markRect> coveredRects(const VImage& picture, const watermarkImage& watermark,
                                   const watermarkPlacement& placement) {
    const VImage& mark = picture.bands() <= 2 && !placement.keepColour ? watermark.grey() : watermark.colour();
    return markRects(picture, placement,
                     sizeOnPicture(placement, {picture.width(), picture.height()}, {mark.width(), mark.height()}));
}

}  // namespace pelmora
