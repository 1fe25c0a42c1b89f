// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// The box a result is shrunk into: "2048" fits the longer side (a 2048 x 2048 box), "1920x1080"
// both sides. Results are never enlarged and keep their aspect ratio.
struct sizeLimit {
    int width = 0;
    int height = 0;

    bool operator==(const sizeLimit&) const = default;
};

// A side larger than this is a typing error (libvips's own limit is far above any screen).
inline constexpr int largestSizeLimit = 100000;

// The limit `text` names ("2048" or "1920x1080", plain digits from 1 to largestSizeLimit), or
// nothing when it names none.
std::optional<sizeLimit> sizeLimitIn(std::string_view text);

// The words a user types for `limit`: "2048" for a square box, else "1920x1080".
std::string sizeLimitText(const sizeLimit& limit);

// The size of a width x height picture shrunk into `limit`: unchanged when it fits; otherwise
// scaled by the tighter side's ratio, which that side meets exactly, the other side rounded to
// the nearest pixel and at least 1.
struct pictureDimensions {
    int width = 0;
    int height = 0;

    bool operator==(const pictureDimensions&) const = default;
};
pictureDimensions fittedInto(pictureDimensions picture, const sizeLimit& limit);

}  // namespace pelmora
