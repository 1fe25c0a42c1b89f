// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/blendModes.hpp"

#include <algorithm>

namespace pelmora {

namespace {

// Mixes one row of a resampled watermark into a picture row of 8- or 16-bit samples. blendRowFor
// fixes the sample type, mixRowAs the mode, and mixRowIn the bands and alpha, so those choices are
// made once a row and the pixel loop in mixRow is compiled for each combination. There a pixel is
// scaled to [0, 1], blended, weighted by the mask and scaled back by toChannel.
template <blendMode mode>
float blended(float mark, float picture) {
    if constexpr (mode == blendMode::multiply) return mark * picture;
    if constexpr (mode == blendMode::screen) return mark + picture - mark * picture;
    // The halves meet at a picture value of 0.5, where both give the mark's value. A mark of 0.5
    // changes nothing: a picture of 0.25 gives 0.25, one of 0.75 gives 0.75.
    if constexpr (mode == blendMode::overlay)
        return picture <= 0.5F ? 2.0F * mark * picture : 1.0F - 2.0F * (1.0F - mark) * (1.0F - picture);
    return mark;
}

template <typename T>
T toChannel(float unit, float maximum) {
    // The cast truncates, so 0.5 is added to round: 0.5 in 8 bits is 127.5, stored as 128. The
    // clamp brings full white's 255.5 back to 255.
    return static_cast<T>(std::clamp(unit * maximum + 0.5F, 0.0F, maximum));
}

template <typename T, int colourBands, bool hasAlpha, blendMode mode>
// NOLINTNEXTLINE(readability-function-size): a hot loop's arguments, kept in registers
void mixRow(const T* picture, const float* mark, T* out, int width, float maximum, float opacity) {
    // The picture's alpha band is optional, while the mark has its mask after the colours in
    // either case; hence the different strides.
    constexpr int pictureBands = colourBands + (hasAlpha ? 1 : 0);
    for (int x = 0; x < width; ++x, picture += pictureBands, mark += colourBands + 1, out += pictureBands) {
        // Lanczos rings slightly past the ends of [0, 1]; a mask must stay a mask.
        const float markAlpha = std::clamp(mark[colourBands], 0.0F, 1.0F);
        const float mask = markAlpha * opacity;
        // What the picture still contributes under the mark: with a mask of 0.5 and a picture
        // alpha of 0.5 this is 0.25, and the result's alpha 0.75.
        const float below = hasAlpha ? picture[colourBands] / maximum * (1.0F - mask) : 0.0F;
        const float alpha = hasAlpha ? mask + below : 1.0F;
        for (int b = 0; b < colourBands; ++b) {
            const float backdrop = picture[b] / maximum;
            // The blend formulas need the plain colour, so the mask is divided out again: 0.3
            // under a mask of 0.6 is 0.5. Opacity is not part of that division, and a clear pixel
            // skips it.
            const float colour = markAlpha > 0.0F ? std::clamp(mark[b] / markAlpha, 0.0F, 1.0F) : 0.0F;
            const float mixed = blended<mode>(colour, backdrop);
            if constexpr (!hasAlpha) {
                out[b] = toChannel<T>((1.0F - mask) * backdrop + mask * mixed, maximum);
            } else {
                const float pictureAlpha = picture[colourBands] / maximum;
                // Where the picture is transparent there is nothing to blend with, so the mark
                // shows its own colour there.
                const float source = (1.0F - pictureAlpha) * colour + pictureAlpha * mixed;
                // Colours are stored without alpha multiplied in, hence the division; a fully
                // clear result gets 0 instead of dividing by zero.
                out[b] = alpha > 0.0F ? toChannel<T>((source * mask + backdrop * below) / alpha, maximum) : T(0);
            }
        }
        // Alpha is written last: when the picture is the output row, the colour loop above still
        // reads the old alpha from this place.
        if constexpr (hasAlpha) out[colourBands] = toChannel<T>(alpha, maximum);
    }
}

template <typename T, blendMode mode>
void mixRowIn(const blendRow& row, const T* picture, const float* mark, T* out, int width) {
    // Anything but 1 is mixed as three colours, so the caller must pass 1 or 3.
    if (row.colourBands == 1)
        row.hasAlpha ? mixRow<T, 1, true, mode>(picture, mark, out, width, row.maximum, row.opacity)
                     : mixRow<T, 1, false, mode>(picture, mark, out, width, row.maximum, row.opacity);
    else
        row.hasAlpha ? mixRow<T, 3, true, mode>(picture, mark, out, width, row.maximum, row.opacity)
                     : mixRow<T, 3, false, mode>(picture, mark, out, width, row.maximum, row.opacity);
}

template <typename T>
void mixRowAs(const blendRow& row, const T* picture, const float* mark, T* out, int width) {
    switch (row.mode) {
        case blendMode::multiply:
            return mixRowIn<T, blendMode::multiply>(row, picture, mark, out, width);
        case blendMode::screen:
            return mixRowIn<T, blendMode::screen>(row, picture, mark, out, width);
        case blendMode::overlay:
            return mixRowIn<T, blendMode::overlay>(row, picture, mark, out, width);
        case blendMode::normal:
            return mixRowIn<T, blendMode::normal>(row, picture, mark, out, width);
    }
}

}  // namespace

void blendRowFor(const blendRow& row, const std::uint8_t* picture, const float* mark, std::uint8_t* out, int width) {
    mixRowAs(row, picture, mark, out, width);
}

// `row.maximum` has to fit the overload, 65535 here and 255 for bytes; it is not derived from the
// sample type.
void blendRowFor(const blendRow& row, const std::uint16_t* picture, const float* mark, std::uint16_t* out, int width) {
    mixRowAs(row, picture, mark, out, width);
}

}  // namespace pelmora
