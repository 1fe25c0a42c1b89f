#include "pixels/compositing.hpp"

#include "pixels/lanczosResampler.hpp"
#include "pelmoraError.hpp"
#include "reading/pngPixels.hpp"

#include <algorithm>
#include <cstdint>

namespace pelmora {

using vips::VImage;

namespace {

struct mixLayout {
    int colourBands;  // 1 (grey) or 3 (colour)
    bool hasAlpha;
    float maximum;  // 255 or 65535
};

template <typename T>
T toChannel(float value, float maximum) {
    return static_cast<T>(std::clamp(value + 0.5f, 0.0f, maximum));
}

// One row: `mark` holds the stretched watermark, premultiplied, in [0, 1], its mask last.
template <typename T, int colourBands, bool hasAlpha>
void mixRow(const T* picture, const float* mark, T* out, int width, float maximum) {
    constexpr int pictureBands = colourBands + (hasAlpha ? 1 : 0);
    for (int x = 0; x < width; ++x, picture += pictureBands, mark += colourBands + 1, out += pictureBands) {
        // Lanczos rings slightly past the ends of [0, 1]; a mask must stay a mask.
        const float mask = std::clamp(mark[colourBands], 0.0f, 1.0f);
        const float keep = 1.0f - mask;
        if constexpr (!hasAlpha) {
            // m * watermark + (1 - m) * picture, the watermark already times m.
            for (int b = 0; b < colourBands; ++b) out[b] = toChannel<T>(picture[b] * keep + mark[b] * maximum, maximum);
        } else {
            // Porter-Duff "over": the picture keeps its own opacity beneath the watermark.
            const float below = picture[colourBands] / maximum * keep;
            const float alpha = mask + below;
            for (int b = 0; b < colourBands; ++b)
                out[b] = alpha > 0.0f ? toChannel<T>((picture[b] * below + mark[b] * maximum) / alpha, maximum) : T(0);
            out[colourBands] = toChannel<T>(alpha * maximum, maximum);
        }
    }
}

template <typename T>
void mixRowFor(const mixLayout& layout, const T* picture, const float* mark, T* out, int width) {
    const float maximum = layout.maximum;
    if (layout.colourBands == 1)
        layout.hasAlpha ? mixRow<T, 1, true>(picture, mark, out, width, maximum)
                        : mixRow<T, 1, false>(picture, mark, out, width, maximum);
    else
        layout.hasAlpha ? mixRow<T, 3, true>(picture, mark, out, width, maximum)
                        : mixRow<T, 3, false>(picture, mark, out, width, maximum);
}

// The mix in one pass over each region, so the pipeline holds no chain of intermediate images.
int generateMix(VipsRegion* out, void* sequence, void* /*inputs*/, void* state, gboolean* /*stop*/) {
    auto** in = static_cast<VipsRegion**>(sequence);
    const auto& layout = *static_cast<const mixLayout*>(state);
    VipsRect* area = &out->valid;
    if (vips_reorder_prepare_many(out->im, in, area) != 0) return -1;
    const bool deep = out->im->BandFmt == VIPS_FORMAT_USHORT;
    for (int y = area->top; y < VIPS_RECT_BOTTOM(area); ++y) {
        const auto* mark = reinterpret_cast<const float*>(VIPS_REGION_ADDR(in[1], area->left, y));
        VipsPel* picture = VIPS_REGION_ADDR(in[0], area->left, y);
        VipsPel* row = VIPS_REGION_ADDR(out, area->left, y);
        if (deep)
            mixRowFor(layout, reinterpret_cast<const std::uint16_t*>(picture), mark,
                      reinterpret_cast<std::uint16_t*>(row), area->width);
        else
            mixRowFor(layout, reinterpret_cast<const std::uint8_t*>(picture), mark, row, area->width);
    }
    return 0;
}

VImage mixed(const VImage& picture, const VImage& stretched, const mixLayout& layout) {
    VipsImage* out = vips_image_new();
    VipsImage** inputs = vips_allocate_input_array(out, picture.get_image(), stretched.get_image(), nullptr);
    auto* state = VIPS_NEW(out, mixLayout);
    // The output takes the picture's header: size, format, interpretation and colour profile.
    if (!inputs || !state || vips_image_pipeline_array(out, VIPS_DEMAND_STYLE_SMALLTILE, inputs) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    *state = layout;
    // The input array does not hold its images; the output keeps them until it closes.
    for (VipsImage* input : {picture.get_image(), stretched.get_image()}) {
        g_object_ref(input);
        vips_object_local(out, input);
    }
    if (vips_image_generate(out, vips_start_many, generateMix, vips_stop_many, inputs, state) != 0) {
        g_object_unref(out);
        throw vips::VError();
    }
    return VImage(out);
}

}  // namespace

VImage applyWatermark(const VImage& picture, const watermarkImage& watermark, const watermarkPlacement& /*placement*/) {
    const bool grey = picture.bands() <= 2;
    const mixLayout layout{grey ? 1 : 3, picture.bands() == 2 || picture.bands() == 4, float(channelMaximum(picture))};
    // Stretch the premultiplied watermark to exactly the picture's size.
    const VImage stretched =
        resizeLanczos3(grey ? watermark.grey() : watermark.colour(), picture.width(), picture.height());
    return mixed(picture, stretched, layout);
}

}  // namespace pelmora
