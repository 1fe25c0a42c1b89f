// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "placementModes.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include <vips/vips8>

namespace pelmora {

// The watermark of a batch, opened and fully decoded once before anything is written. It keeps
// two premultiplied float forms, channel values and alpha in [0, 1]: colour (R, G, B, A) for
// colour pictures and grey (Y, A) for grey ones; and its plain colour with its profile, for
// pictures in other colour spaces than sRGB.
// What a watermark without alpha masks with: its own grey (a colour one is refused), or nothing,
// every pixel opaque (for the blend modes that have a colour of their own that changes nothing).
enum class maskWithoutAlpha { ownGrey, opaque };

constexpr maskWithoutAlpha maskRuleFor(blendMode mode) {
    return mode == blendMode::normal ? maskWithoutAlpha::ownGrey : maskWithoutAlpha::opaque;
}

class watermarkImage {
public:
    // Throws pelmoraError when the file cannot be read or cannot serve as a mask (no
    // transparency: colour or palette without alpha, CMYK).
    static watermarkImage open(const std::filesystem::path& file, maskWithoutAlpha rule = maskWithoutAlpha::ownGrey);
    // From decoded pixels: `colour` grey or RGB at 8 or 16 bits, `mask` one float band in [0, 1].
    static watermarkImage fromColourAndMask(const vips::VImage& colour, const vips::VImage& mask);

    const vips::VImage& colour() const { return colour_; }
    const vips::VImage& grey() const { return grey_; }
    // The colour form for `picture` (PNG-ready pixels): when the picture carries a profile that
    // is not sRGB, the watermark's colours are taken from its own profile (or sRGB) into that
    // one; otherwise colour() itself.
    vips::VImage colourFor(const vips::VImage& picture) const;

    // An SVG watermark: its forms above are drawn with its longer side 1024 pixels, for its shape;
    // drawnAt gives it drawn afresh at a mark's size (vectorDrawing::drawnAt), the last few sizes
    // kept. Any other watermark is only itself.
    bool isDrawing() const { return drawing_ != nullptr; }
    watermarkImage drawnAt(int width, int height) const;

private:
    watermarkImage(vips::VImage colour, vips::VImage grey, vips::VImage plain, vips::VImage mask)
        : colour_(std::move(colour)), grey_(std::move(grey)), plain_(std::move(plain)), mask_(std::move(mask)) {}
    static watermarkImage fromDrawing(const std::filesystem::path& file);
    static watermarkImage fromStraightRgba(const vips::VImage& rgba);

    // The colour form last made for another profile: a batch's pictures mostly share one, and
    // converting a large watermark takes long.
    struct convertedForm {
        std::mutex guard;
        std::vector<unsigned char> profile;
        vips::VImage form;
    };

    vips::VImage colour_;
    vips::VImage grey_;
    vips::VImage plain_;  // RGB as decoded, with the file's profile attached if it has one
    vips::VImage mask_;
    std::shared_ptr<convertedForm> converted_ = std::make_shared<convertedForm>();
    struct drawingSource;
    std::shared_ptr<drawingSource> drawing_;
};

}  // namespace pelmora
