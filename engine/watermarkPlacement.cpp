#include "watermarkPlacement.hpp"

#include "pelmoraError.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>

namespace pelmora {

namespace {

bool within(double value, double lowest, double highest) {
    return std::isfinite(value) && value >= lowest && value <= highest;
}

bool showsSomething(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return !g_ascii_isspace(c) && !g_ascii_iscntrl(c); });
}

}  // namespace

void checkPlacement(const watermarkPlacement& placement) {
    if (placement.size &&
        (!within(*placement.size, smallestSizePercent, largestSizePercent) || *placement.size == smallestSizePercent))
        throw pelmoraError("the watermark size must be a percentage above 0 and at most 100");
    if (!within(placement.margin, 0, largestMarginPercent))
        throw pelmoraError("the watermark margin must be a percentage from 0 to 50");
    if (!within(placement.opacity, 0, largestOpacityPercent))
        throw pelmoraError("the watermark opacity must be a percentage from 0 to 100");
    if (placement.tile && !placement.sizeInEffect()) throw pelmoraError("tiling the watermark needs a watermark size");
    if (placement.isText() && !g_utf8_validate(placement.text.data(), static_cast<gssize>(placement.text.size()), nullptr))
        throw pelmoraError("the watermark text is not valid UTF-8");
    if (placement.isText() && !showsSomething(placement.text))
        throw pelmoraError("the watermark text has nothing to draw: give it a visible character");
}

}  // namespace pelmora
