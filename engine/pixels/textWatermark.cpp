// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/textWatermark.hpp"

#include "imageLibrary.hpp"
#include "pixels/markDecoration.hpp"
#include "pelmoraError.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pelmora {

using vips::VImage;

namespace {

// Tall enough that a mark on a large photo is not much enlarged, small enough to stay cheap.
constexpr int drawnHeight = 256;
constexpr int widestDrawn = 8192;
constexpr int defaultDpi = 72;
// Beyond this many lines they share the drawn height, so a long text stays cheap to draw.
constexpr int tallestDrawnLines = 8;

std::string fontOf(const watermarkPlacement& placement) {
    return placement.font.empty() ? "sans bold" : placement.font;
}

// Pango reads the text as markup; the user's text is shown as typed.
std::string escapedMarkup(const std::string& text) {
    const std::unique_ptr<gchar, decltype(&g_free)> escaped(g_markup_escape_text(text.c_str(), -1), &g_free);
    return escaped.get();
}

int lineCount(const std::string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

VipsAlign vipsAlignOf(textAlign align) {
    switch (align) {
        case textAlign::left:
            return VIPS_ALIGN_LOW;
        case textAlign::right:
            return VIPS_ALIGN_HIGH;
        case textAlign::center:
            break;
    }
    return VIPS_ALIGN_CENTRE;
}

// Lines line up only where there are several: one line is drawn as it always was.
VImage drawGlyphs(const std::string& markup, const watermarkPlacement& placement, int dpi) {
    auto* options = VImage::option()->set("font", fontOf(placement).c_str())->set("dpi", dpi);
    if (lineCount(placement.text) > 1) options->set("align", vipsAlignOf(alignInEffect(placement)));
    return VImage::text(markup.c_str(), options);
}

// The glyphs at a height near `drawnHeight` a line, as a one-band 8-bit coverage mask.
VImage glyphMask(const watermarkPlacement& placement) {
    const std::string markup = escapedMarkup(placement.text);
    const VImage probe = drawGlyphs(markup, placement, defaultDpi);
    const double tallest = double(drawnHeight) * std::min(lineCount(placement.text), tallestDrawnLines);
    const double scale = std::min(tallest / probe.height(), double(widestDrawn) / probe.width());
    const int dpi = std::max(1, static_cast<int>(std::lround(defaultDpi * scale)));
    return drawGlyphs(markup, placement, dpi).copy_memory();
}

// The outline's width in pixels of a mark whose lines are `lineHeight` high.
int outlineRadius(const watermarkPlacement& placement, int glyphsHeight, int lineHeight) {
    if (!placement.outline) return std::max(2, glyphsHeight / 40);
    return static_cast<int>(std::lround(*placement.outline / 100.0 * lineHeight));
}

// The glyph coverage grown by a disc of `radius` pixels: the outline's coverage.
std::vector<std::uint8_t> grown(const std::vector<std::uint8_t>& coverage, int width, int height, int radius) {
    std::vector<std::uint8_t> out(coverage.size(), 0);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy > radius * radius) continue;
            for (int y = std::max(0, -dy); y < std::min(height, height - dy); ++y) {
                const std::uint8_t* from = coverage.data() + static_cast<std::size_t>(y + dy) * width;
                std::uint8_t* to = out.data() + static_cast<std::size_t>(y) * width;
                for (int x = std::max(0, -dx); x < std::min(width, width - dx); ++x)
                    to[x] = std::max(to[x], from[x + dx]);
            }
        }
    return out;
}

std::vector<std::uint8_t> bytesOf(const VImage& mask) {
    std::size_t size = 0;
    void* data = mask.write_to_memory(&size);
    const std::unique_ptr<void, decltype(&g_free)> owned(data, &g_free);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return {bytes, bytes + size};
}

// A libvips image of its own, not pointing into `values`.
VImage imageOf(const std::vector<float>& values, int width, int height, int bands) {
    VipsImage* image = vips_image_new_from_memory_copy(values.data(), values.size() * sizeof(float), width, height,
                                                       bands, VIPS_FORMAT_FLOAT);
    if (!image) throw vips::VError();
    return VImage(image);
}

}  // namespace

watermarkImage renderTextWatermark(const watermarkPlacement& placement) {
    try {
        const VImage glyphs = glyphMask(placement);
        const int lineHeight = std::max(1, glyphs.height() / lineCount(placement.text));
        const int radius = outlineRadius(placement, glyphs.height(), lineHeight);
        // Room around the glyphs for their outline.
        const VImage padded = glyphs.embed(radius, radius, glyphs.width() + 2 * radius, glyphs.height() + 2 * radius);
        const int width = padded.width();
        const int height = padded.height();
        const std::vector<std::uint8_t> fill = bytesOf(padded);
        if (std::all_of(fill.begin(), fill.end(), [](std::uint8_t value) { return value == 0; }))
            throw pelmoraError("the watermark text has nothing to draw: give it a visible character");
        const std::vector<std::uint8_t> outline =
            radius > 0 ? grown(fill, width, height, radius) : std::vector<std::uint8_t>(fill.size(), 0);

        // The glyphs "over" their outline, colour unpremultiplied.
        const float shade = contrastingShade(placement.colour);
        std::vector<float> colour(fill.size() * 3);
        std::vector<float> mask(fill.size());
        for (std::size_t i = 0; i < fill.size(); ++i) {
            const float glyph = float(fill[i]) / 255.0f;
            const float ring = float(outline[i]) / 255.0f * (1.0f - glyph);
            mask[i] = glyph + ring;
            for (int b = 0; b < 3; ++b) {
                const float ink = float(placement.colour[b]) / 255.0f;
                colour[i * 3 + b] = mask[i] > 0.0f ? (glyph * ink + ring * shade) / mask[i] * 255.0f : 0.0f;
            }
        }
        const VImage rgb = (imageOf(colour, width, height, 3) + 0.5)
                               .cast(VIPS_FORMAT_UCHAR)
                               .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const VImage coverage = imageOf(mask, width, height, 1);
        if (placement.shadow || placement.plate)
            return decoratedMark(rgb, coverage,
                                 {.shadow = placement.shadow, .plate = placement.plate, .shade = shade, .unit = double(lineHeight)});
        return watermarkImage::fromColourAndMask(rgb, coverage);
    } catch (const vips::VError& error) {
        const std::string why = oneLine(error.what());
        // Cairo draws at most 32767 pixels across; the text is drawn at a fixed size first.
        if (why.find("too big") != std::string::npos)
            throw pelmoraError("cannot draw the watermark text: it is too long for one line, shorten it");
        throw pelmoraError("cannot draw the watermark text: " + why);
    }
}

}  // namespace pelmora
