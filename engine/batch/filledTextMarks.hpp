// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pixels/watermarkImage.hpp"
#include "reading/pictureFields.hpp"
#include "textTemplate.hpp"
#include "watermarkPlacement.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <vips/vips8>

namespace pelmora {

// The text a placement draws when its template names no field, its doubled braces made single;
// every picture gets the same.
std::string literalText(const watermarkPlacement& placement);

// A watermark that covers nothing, for a batch whose marks are each picture's own.
watermarkImage emptyMark();

// A text mark drawn for each picture: its template's fields filled in from the picture's own
// facts, its colour (where it follows the picture) chosen by the light under it. Pictures of a
// batch often share one text (a credit line) and one colour, so the last few drawings are kept.
// Safe to use from several lanes at once.
class filledTextMarks {
public:
    explicit filledTextMarks(const watermarkPlacement& placement);

    struct marked {
        vips::VImage image;
        // What the observer hears of: fields the picture lacks, or a text left with nothing to draw.
        std::vector<std::string> notes;
    };
    // `picture` (PNG-ready pixels) with its own text mark; where the text comes out with nothing
    // to draw, the picture unmarked. Throws pelmoraError when the text cannot be drawn.
    marked apply(const vips::VImage& picture, const pictureFacts& facts) const;

    // The mark `picture` gets, as apply() lays it on: its drawing (none where the text comes
    // out with nothing to draw) and its placement with the text and colour filled in.
    struct chosen {
        std::shared_ptr<const watermarkImage> image;
        watermarkPlacement placement;
        std::vector<std::string> notes;
    };
    chosen markFor(const vips::VImage& picture, const pictureFacts& facts) const;

    // The text for one picture, its fields drawn safely: bytes that are not UTF-8 and control
    // characters of the picture's fields become U+FFFD.
    textTemplate::filled textFor(const pictureFacts& facts) const;

    const watermarkPlacement& placement() const { return placement_; }

private:
    std::shared_ptr<const watermarkImage> drawn(const watermarkPlacement& placement) const;

    struct drawing {
        std::string text;
        std::array<std::uint8_t, 3> colour;
        std::shared_ptr<const watermarkImage> image;
    };

    watermarkPlacement placement_;
    textTemplate template_;
    mutable std::mutex guard_;
    mutable std::deque<drawing> kept_;
};

// The text marks of a placement whose text names fields or whose colour follows the picture;
// nothing for a logo or a text every picture gets alike.
std::shared_ptr<const filledTextMarks> filledTextMarksFor(const watermarkPlacement& placement);

}  // namespace pelmora
