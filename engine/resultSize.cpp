// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "resultSize.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace pelmora {

namespace {

std::optional<int> sideIn(std::string_view text) {
    // Plain digits only: from_chars would take a sign, and "0x" or a leading zero mean a slip.
    if (text.empty() || text.front() == '0' || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    int side = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), side);
    // Digits too many for an int set the error and leave `side` at 0, so "99999999999" fails here
    // by the error and "100001" by the limit.
    if (error != std::errc() || stop != text.data() + text.size() || side > largestSizeLimit) return std::nullopt;
    return side;
}

// side * numerator / denominator, rounded to nearest without floating point by doubling both
// parts. 2001 scaled by 2048/3000 is (8196096 + 3000) / 6000 = 1366. A very thin picture would
// round to 0, hence the floor of 1. The 64-bit 2 comes first so that the whole product is 64-bit.
int scaledSide(int side, std::int64_t numerator, std::int64_t denominator) {
    return int(std::max<std::int64_t>(1, (std::int64_t{2} * side * numerator + denominator) / (2 * denominator)));
}

}  // namespace

std::optional<sizeLimit> sizeLimitIn(std::string_view text) {
    // The first "x" splits the text. A second one lands in the height, where sideIn refuses it, as
    // it refuses the empty side of "x1080".
    const std::size_t cross = text.find('x');
    if (cross == std::string_view::npos) {
        const std::optional<int> side = sideIn(text);
        if (!side) return std::nullopt;
        return sizeLimit{*side, *side};
    }
    const std::optional<int> width = sideIn(text.substr(0, cross));
    const std::optional<int> height = sideIn(text.substr(cross + 1));
    if (!width || !height) return std::nullopt;
    return sizeLimit{*width, *height};
}

// sizeLimitIn reads the text back to an equal limit, though "2048x2048" comes back as "2048".
std::string sizeLimitText(const sizeLimit& limit) {
    if (limit.width == limit.height) return std::to_string(limit.width);
    return std::to_string(limit.width) + "x" + std::to_string(limit.height);
}

pictureDimensions fittedInto(pictureDimensions picture, const sizeLimit& limit) {
    if (picture.width <= limit.width && picture.height <= limit.height) return picture;
    // Whole numbers throughout, so the same picture gets the same size on every machine.
    const bool widthBinds = std::int64_t(limit.width) * picture.height <= std::int64_t(limit.height) * picture.width;
    // The tighter ratio was found by cross-multiplying. For 4000 x 3000 into 1920 x 1080, 5760000
    // is above 4320000, so the height binds and the result is 1440 x 1080.
    if (widthBinds) return {limit.width, scaledSide(picture.height, limit.width, picture.width)};
    return {scaledSide(picture.width, limit.height, picture.height), limit.height};
}

}  // namespace pelmora
