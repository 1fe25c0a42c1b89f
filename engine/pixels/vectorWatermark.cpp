// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/vectorWatermark.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "reading/fileBytes.hpp"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace pelmora {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// libvips looks for the <svg element this far in.
constexpr std::size_t sniffedBytes = 4096;
// The largest drawing read; librsvg refuses what it finds too complex on its own.
constexpr std::size_t largestDrawing = std::size_t{64} << 20;
// svgload's own bounds on its scale.
constexpr double smallestScale = 0.001;

VImage svgFrom(const std::string& bytes, double scale) {
    VipsBlob* blob = vips_blob_copy(bytes.data(), bytes.size());
    try {
        VImage drawn = VImage::svgload_buffer(
            blob, VImage::option()->set("scale", std::max(scale, smallestScale))->set("fail_on", VIPS_FAIL_ON_ERROR));
        vips_area_unref(VIPS_AREA(blob));
        return drawn;
    } catch (...) {
        vips_area_unref(VIPS_AREA(blob));
        throw;
    }
}

// A drawing wider or taller than libvips's largest image would be given some other size, with
// warnings on the terminal: its own size is asked of librsvg first (parsing only, nothing loaded).
bool isTooLargeToDraw(const std::string& bytes) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
    if (!handle) {
        g_clear_error(&error);
        return false;  // svgload says what is wrong with it
    }
    double width = 0, height = 0;
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength givenWidth{}, givenHeight{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &givenWidth, &hasHeight, &givenHeight, &hasViewBox,
                                         &viewBox);
    const bool sized = rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) != FALSE;
    g_object_unref(handle);
    const double largest = sized ? std::max(width, height) : hasViewBox ? std::max(viewBox.width, viewBox.height) : 0;
    return largest > VIPS_MAX_COORD;
}

[[noreturn]] void refuseDrawing(const fs::path& file, const vips::VError& error) {
    std::string why = takeImageLibraryError();
    if (why.empty()) why = oneLine(error.what());
    throw cannotRead(file, "not a picture or damaged (" + why + ")");
}

}  // namespace

bool looksLikeSvg(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return false;
    startImageLibrary();
    const std::string head = readFileHead(file, sniffedBytes);
    const bool svg = !head.empty() && vips_foreign_is_a_buffer("svgload_buffer", head.data(), head.size()) != 0;
    clearImageLibraryError();
    return svg;
}

vectorDrawing vectorDrawing::open(const fs::path& file) {
    auto bytes = std::make_shared<const std::string>(readWholeFile(file, largestDrawing));
    if (isTooLargeToDraw(*bytes))
        throw cannotRead(file, "the drawing is larger than " + std::to_string(VIPS_MAX_COORD) + " pixels across");
    try {
        const VImage natural = svgFrom(*bytes, 1.0);
        vectorDrawing drawing(file, std::move(bytes), natural.width(), natural.height());
        // Drawn once now, so a drawing librsvg cannot render stops the batch before anything is written.
        (void)drawing.drawnAt(std::min(natural.width(), 256), std::min(natural.height(), 256)).avg();
        return drawing;
    } catch (const vips::VError& error) {
        refuseDrawing(file, error);
    }
}

VImage vectorDrawing::drawnAt(int width, int height) const {
    try {
        const double scale = std::max(double(width) / width_, double(height) / height_);
        VImage drawn = svgFrom(*bytes_, scale);
        // Within a pixel of the size asked: that pixel is the drawing's own edge, cut or left clear.
        const bool sameShape = std::abs(drawn.width() - width) <= 1 && std::abs(drawn.height() - height) <= 1;
        if (sameShape && (drawn.width() != width || drawn.height() != height))
            drawn = drawn.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_BLACK));
        return drawn.copy_memory();
    } catch (const vips::VError& error) {
        refuseDrawing(file_, error);
    }
}

}  // namespace pelmora
