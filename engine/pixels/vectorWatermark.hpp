// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <vips/vips8>

namespace pelmora {

// Whether `file` is an SVG drawing, judged by libvips's own SVG sniffing of its first bytes.
bool looksLikeSvg(const std::filesystem::path& file);

// An SVG watermark, drawn by libvips's svgload (librsvg) at the size each picture's mark takes,
// so it is crisp at every size. It is drawn from memory with no base file: librsvg then resolves
// no reference outside the drawing itself (no file beside or elsewhere, no URL; data: URIs only).
class vectorDrawing {
public:
    // Throws pelmoraError "cannot read <file>: ..." when librsvg cannot read it.
    static vectorDrawing open(const std::filesystem::path& file);

    int width() const { return width_; }  // its own size, in pixels at 72 dpi
    int height() const { return height_; }
    // Straight 8-bit sRGB with alpha, drawn at the one scale that covers width x height. Where
    // the drawing has that shape (within a pixel) it is exactly width x height, an edge beyond the
    // drawing transparent; otherwise it is larger along one side, for the caller to stretch.
    vips::VImage drawnAt(int width, int height) const;

private:
    vectorDrawing(std::filesystem::path file, std::shared_ptr<const std::string> bytes, int width, int height)
        : file_(std::move(file)), bytes_(std::move(bytes)), width_(width), height_(height) {}

    std::filesystem::path file_;
    std::shared_ptr<const std::string> bytes_;
    int width_;
    int height_;
};

}  // namespace pelmora
