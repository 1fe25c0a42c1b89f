// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/colourProfiles.hpp"

#include "pelmoraError.hpp"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>

namespace pelmora {

using vips::VImage;

namespace {

// Finds out whether a picture's ICC profile gives its numbers other colours than sRGB's, and
// converts a watermark's colours into such a profile with lcms. nonSrgbProfileOf copies the
// profile out of the image, opens it and compares it with sRGB on sample colours; the bytes it
// returns can serve as the target of intoProfile. An empty iccProfile stands for sRGB when a
// profile is opened. The lcms handles are held in unique_ptrs, so they are released on early
// returns and exceptions too.
struct profileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using profileHandle = std::unique_ptr<void, profileCloser>;

// unique_ptr does not call its deleter for null, so a transform that could not be made needs no
// check here.
struct transformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using transformHandle = std::unique_ptr<void, transformDeleter>;

// Bytes that lcms cannot open give a null handle, which callers must test before use.
profileHandle openProfile(const iccProfile& bytes) {
    if (bytes.empty()) return profileHandle(cmsCreate_sRGBProfile());
    return profileHandle(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

transformHandle floatTransform(const profileHandle& from, const profileHandle& to) {
    return transformHandle(cmsCreateTransform(from.get(), TYPE_RGB_FLT, to.get(), TYPE_RGB_FLT,
                                              INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
}

// A profile whose numbers mean sRGB's colours, whatever its name. Within three steps of 8 bits:
// sRGB profiles differ from each other by more than one (libvips's own by 1.4 near black).
bool meansSrgb(const profileHandle& profile) {
    const profileHandle srgb(cmsCreate_sRGBProfile());
    const transformHandle toSrgb = floatTransform(profile, srgb);
    if (!toSrgb) return false;
    // Five steps per channel make 125 colours, from black to white.
    constexpr std::array<float, 5> steps{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (const float r : steps)
        for (const float g : steps)
            for (const float b : steps) {
                const std::array<float, 3> in{r, g, b};
                std::array<float, 3> out{};
                cmsDoTransform(toSrgb.get(), in.data(), out.data(), 1);
                // The limit is about 0.012 per channel, and the first channel beyond it settles
                // the answer.
                for (int i = 0; i < 3; ++i)
                    if (std::abs(out[i] - in[i]) > 3.0f / 255.0f) return false;
            }
    return true;
}

}  // namespace

iccProfile attachedProfile(const VImage& image) {
    // Type 0 means the field is absent; asking for the blob then would throw.
    if (image.get_typeof(VIPS_META_ICC_NAME) == 0) return {};
    size_t length = 0;
    const auto* data = static_cast<const unsigned char*>(image.get_blob(VIPS_META_ICC_NAME, &length));
    // The blob belongs to the image, so the bytes are copied and may outlive it.
    return iccProfile(data, data + length);
}

std::optional<iccProfile> nonSrgbProfileOf(const VImage& picture) {
    // One or two bands are grey, with or without alpha, and an RGB profile does not apply to them.
    if (picture.bands() < 3) return std::nullopt;
    iccProfile bytes = attachedProfile(picture);
    if (bytes.empty()) return std::nullopt;
    const profileHandle profile = openProfile(bytes);
    // The order counts: the handle must be valid before its colour space is read, and only an RGB
    // profile may go through the RGB transform in meansSrgb. A CMYK profile therefore ends here
    // with nothing.
    if (!profile || cmsGetColorSpace(profile.get()) != cmsSigRgbData || meansSrgb(profile)) return std::nullopt;
    return bytes;
}

VImage intoProfile(const VImage& colour, const iccProfile& source, const iccProfile& target) {
    const profileHandle from = openProfile(source);
    const profileHandle to = openProfile(target);
    // Both profiles must have opened before a transform is tried; otherwise the handle stays null
    // and the check below throws.
    const transformHandle transform =
        from && to ? transformHandle(cmsCreateTransform(from.get(), TYPE_RGB_16, to.get(), TYPE_RGB_16,
                                                        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE))
                   : transformHandle();
    if (!transform || cmsGetColorSpace(from.get()) != cmsSigRgbData)
        throw pelmoraError("cannot bring the watermark into the picture's colour profile");
    // Into 16 bits a pixel's channel, read a band of rows at a time: a large watermark is never
    // held as floats.
    // 16 bits in as well: lcms then works through tables, where floats cost a power per channel.
    const VImage unit = (colour * 65535.0 + 0.5).cast(VIPS_FORMAT_USHORT);
    // copy_memory turns the lazy black image into one real buffer, which the loop below fills in
    // place through VIPS_IMAGE_ADDR.
    VImage converted = VImage::black(unit.width(), unit.height(), VImage::option()->set("bands", 3))
                           .cast(VIPS_FORMAT_USHORT)
                           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
                           .copy_memory();
    // Rows of `unit` are computed when this region is prepared, so only the current band of the
    // source is asked for at a time.
    const std::unique_ptr<VipsRegion, decltype(&g_object_unref)> rows(vips_region_new(unit.get_image()),
                                                                      &g_object_unref);
    constexpr int rowsAtOnce = 64;
    for (int top = 0; top < unit.height(); top += rowsAtOnce) {
        // The last band is cut to the rows left: a height of 150 gives bands of 64, 64 and 22.
        VipsRect band{0, top, unit.width(), std::min(rowsAtOnce, unit.height() - top)};
        // This is where the source's pixels are really made, so a failure in the pipeline behind
        // `colour` surfaces here.
        if (vips_region_prepare(rows.get(), &band) != 0) throw vips::VError();
        // Converted row by row, because rows in a region need not follow one another without gaps
        // in memory.
        for (int y = top; y < top + band.height; ++y)
            cmsDoTransform(transform.get(), VIPS_REGION_ADDR(rows.get(), 0, y),
                           VIPS_IMAGE_ADDR(converted.get_image(), 0, y), static_cast<cmsUInt32Number>(unit.width()));
    }
    return converted;
}

}  // namespace pelmora
