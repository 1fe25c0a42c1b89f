// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/markRotation.hpp"

#include "pelmoraError.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

namespace pelmora {

namespace {

// Builds a lazy libvips image whose pixels are resampled from a scaled and turned source. The
// entry function stores the inverse mapping in a heap state and attaches three callbacks to the
// output image. libvips gives each worker its own scratch, then asks for output areas. For each
// area the source rectangle is prepared once, and each pixel centre is mapped back, given weights
// for both axes and summed. The state is shared and only read once the pipeline runs, while the
// weights and the source region stay with one worker.
constexpr double lobes = 3.0;

// The product sinc(x) * sinc(x / 3), multiplied out into one fraction. It is 0 from three lobes
// outwards, and the tiny-x branch returns the limit 1 where the fraction would be 0 / 0.
double lanczos3(double x) {
    x = std::abs(x);
    if (x >= lobes) return 0.0;
    if (x < 1e-9) return 1.0;
    const double px = std::numbers::pi * x;
    return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

// How an output pixel's centre maps back into the source, in source pixels.
struct turnState {
    vips::VImage source;
    int bands = 0;
    double cosine = 1, sine = 0;
    double perX = 1, perY = 1;  // source pixels per output pixel along the mark's axes
    double outCentreX = 0, outCentreY = 0;

    // The inverse turn about the box's centre, then the scale. With y pointing down, a 200 x 100
    // source drawn at 100 x 50 and turned 90 degrees has a 50 x 100 box: its top middle (25, 0)
    // gives 100 + 50 * 2 = 200, the source's right edge.
    double sourceX(double x, double y) const {
        return source.width() / 2.0 + (cosine * (x - outCentreX) - sine * (y - outCentreY)) * perX;
    }
    double sourceY(double x, double y) const {
        return source.height() / 2.0 + (sine * (x - outCentreX) + cosine * (y - outCentreY)) * perY;
    }
};

// The weights along one axis around `centre` (in source pixels; pixel i's centre at i + 0.5),
// normalised over the whole window, so taps outside the source weigh as transparent.
struct axisTaps {
    // Source index of weights[0]; negative where the window starts before the source.
    int first = 0;
    std::vector<float> weights;
};

void tapsAround(double centre, double perOutput, axisTaps& taps) {
    // Shrinking stretches the kernel over more source pixels to prevent aliasing; enlarging keeps
    // it at three pixels each way, as a narrower one could miss pixel centres.
    const double widen = std::max(perOutput, 1.0);
    const double support = lobes * widen;
    // Centre 10 without shrinking gives pixels 7 to 12, six taps; at a shrink of 2 it gives 4 to
    // 15, twelve taps.
    taps.first = static_cast<int>(std::floor(centre - 0.5 - support)) + 1;
    const int last = static_cast<int>(std::floor(centre - 0.5 + support));
    taps.weights.resize(std::max(0, last - taps.first + 1));
    double sum = 0;
    for (std::size_t k = 0; k < taps.weights.size(); ++k) {
        const double w = lanczos3((taps.first + int(k) + 0.5 - centre) / widen);
        taps.weights[k] = static_cast<float>(w);
        sum += w;
    }
    for (float& w : taps.weights) w = static_cast<float>(w / sum);
}

// One worker's working memory. The tap vectors are reused from pixel to pixel, so they seldom
// allocate. Copying is deleted because two owners would unref the region twice.
struct threadScratch {
    VipsRegion* source = nullptr;
    axisTaps across, down;

    threadScratch() = default;
    threadScratch(const threadScratch&) = delete;
    threadScratch& operator=(const threadScratch&) = delete;
    ~threadScratch() {
        if (source) g_object_unref(source);
    }
};

// Runs in the worker that will use the region, since a libvips region belongs to one thread.
// Exceptions must not cross libvips's C frames, so running out of memory becomes a libvips error
// and a null result.
void* startScratch(VipsImage*, void* statePointer, void*) {
    const auto& state = *static_cast<const turnState*>(statePointer);
    try {
        auto scratch = std::make_unique<threadScratch>();
        scratch->source = vips_region_new(state.source.get_image());
        return scratch.release();
    } catch (const std::bad_alloc&) {
        vips_error("turn", "out of memory");
        return nullptr;
    }
}

// Takes back the ownership startScratch released, so the destructor drops the region.
int stopScratch(void* scratch, void*, void*) {
    const std::unique_ptr<threadScratch> owned{static_cast<threadScratch*>(scratch)};
    return 0;
}

// The source pixels the output area reads: its corners carried back, widened by the kernel.
VipsRect sourceAreaFor(const turnState& state, const VipsRect& area) {
    // The mapping is affine, so the extremes over a rectangle lie at its corners and four points
    // are enough.
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (const double x : {double(area.left), double(area.left + area.width)})
        for (const double y : {double(area.top), double(area.top + area.height)}) {
            left = std::min(left, state.sourceX(x, y)), right = std::max(right, state.sourceX(x, y));
            top = std::min(top, state.sourceY(x, y)), bottom = std::max(bottom, state.sourceY(x, y));
        }
    // The kernel's half-width on each source axis, plus one pixel of slack for rounding.
    const double reachX = lobes * std::max(state.perX, 1.0) + 1, reachY = lobes * std::max(state.perY, 1.0) + 1;
    VipsRect wanted{int(std::floor(left - reachX)), int(std::floor(top - reachY)), 0, 0};
    wanted.width = int(std::ceil(right + reachX)) - wanted.left;
    wanted.height = int(std::ceil(bottom + reachY)) - wanted.top;
    const VipsRect whole{0, 0, state.source.width(), state.source.height()};
    VipsRect cut;
    // Empty when the output area lies wholly beyond the kernel's reach of the source, as in the
    // corners of a turned box.
    vips_rect_intersectrect(&wanted, &whole, &cut);
    return cut;
}

// One output pixel: the kernel's taps that fall inside the prepared source.
// NOLINTNEXTLINE(readability-function-size): a hot loop's arguments, kept in registers
void samplePixel(const threadScratch& scratch, const VipsRect& have, int bands, float* out) {
    std::fill(out, out + bands, 0.0F);
    // Taps outside the source are dropped without renormalising the rest. A centre right on the
    // left edge of an opaque source keeps taps 0 to 2 of -3 to 2, half the weight, so the edge
    // pixel is half covered.
    const int rowStart = std::max(scratch.down.first, have.top);
    const int rowEnd = std::min(scratch.down.first + int(scratch.down.weights.size()), VIPS_RECT_BOTTOM(&have));
    const int columnStart = std::max(scratch.across.first, have.left);
    const int columnEnd = std::min(scratch.across.first + int(scratch.across.weights.size()), VIPS_RECT_RIGHT(&have));
    for (int row = rowStart; row < rowEnd; ++row) {
        const float rowWeight = scratch.down.weights[std::size_t(row - scratch.down.first)];
        const auto* in = reinterpret_cast<const float*>(VIPS_REGION_ADDR(scratch.source, columnStart, row));
        for (int column = columnStart; column < columnEnd; ++column, in += bands) {
            const float w = rowWeight * scratch.across.weights[std::size_t(column - scratch.across.first)];
            for (int b = 0; b < bands; ++b) out[b] += w * in[b];
        }
    }
}

// Fills one output area; -1 tells libvips that it failed, with the reason in its error buffer.
int generateRegion(VipsRegion* region, void* scratchPointer, void* statePointer, void*, gboolean*) {
    const auto& state = *static_cast<const turnState*>(statePointer);
    auto& scratch = *static_cast<threadScratch*>(scratchPointer);
    const VipsRect& area = region->valid;
    VipsRect have = sourceAreaFor(state, area);
    // Must come before any sampling: samplePixel reads straight from the region's memory, which
    // holds valid pixels only within the prepared rectangle.
    if (!vips_rect_isempty(&have) && vips_region_prepare(scratch.source, &have) != 0) return -1;
    try {
        for (int y = area.top; y < VIPS_RECT_BOTTOM(&area); ++y) {
            auto* out = reinterpret_cast<float*>(VIPS_REGION_ADDR(region, area.left, y));
            for (int x = area.left; x < VIPS_RECT_RIGHT(&area); ++x, out += state.bands) {
                if (vips_rect_isempty(&have)) {
                    // The region's buffer is not cleared beforehand, so transparent pixels have to
                    // be written too.
                    std::fill(out, out + state.bands, 0.0F);
                    continue;
                }
                // Pixel x covers x to x + 1, so its centre is at x + 0.5, the convention
                // tapsAround uses for the source.
                tapsAround(state.sourceX(x + 0.5, y + 0.5), state.perX, scratch.across);
                tapsAround(state.sourceY(x + 0.5, y + 0.5), state.perY, scratch.down);
                samplePixel(scratch, have, state.bands, out);
            }
        }
    } catch (const std::bad_alloc&) {
        vips_error("turn", "out of memory");
        return -1;
    }
    return 0;
}

// Handler for the output image's "close" signal: deleting the state also drops its reference to
// the source.
void releaseState(VipsImage*, void* state) { const std::unique_ptr<turnState> owned{static_cast<turnState*>(state)}; }

}  // namespace

vips::VImage turnedLanczos3(const vips::VImage& in, markSize size, double degrees, markSize box) {
    const std::string what = "cannot turn the watermark to " + std::to_string(box.width) + " x " +
                             std::to_string(box.height) + " pixels: ";
    // Checked before anything is built, because the sizes divide below.
    if (size.width < 1 || size.height < 1 || box.width < 1 || box.height < 1 || box.width > VIPS_MAX_COORD ||
        box.height > VIPS_MAX_COORD)
        throw pelmoraError(what + "each side must be between 1 and " + std::to_string(VIPS_MAX_COORD) + " pixels");
    try {
        auto state = std::make_unique<turnState>();
        // samplePixel reads the region's bytes as floats, so the source has to be in that format
        // whatever came in.
        state->source = in.cast(VIPS_FORMAT_FLOAT);
        state->bands = state->source.bands();
        const double radians = degrees * std::numbers::pi / 180.0;
        state->cosine = std::cos(radians);
        state->sine = std::sin(radians);
        // Above 1 when shrinking: 200 source pixels drawn across 50 give 4, which widens the
        // kernel to 12 pixels each way.
        state->perX = double(in.width()) / size.width;
        state->perY = double(in.height()) / size.height;
        state->outCentreX = box.width / 2.0;
        state->outCentreY = box.height / 2.0;

        vips::VImage out(vips_image_new());
        VipsImage* image = out.get_image();
        // The state, and the source it holds, live exactly as long as the output image.
        g_signal_connect(image, "close", G_CALLBACK(releaseState), state.get());
        // From here the image owns the state, and the raw pointer serves the callbacks. If a later
        // call fails, destroying `out` closes the image and frees the state.
        turnState* owned = state.release();
        // Copies the source's header, including its bands and float format, so the box's size has
        // to be set after it. Small tiles suit a turn, where a full-width strip of output could
        // need a tall stretch of the source.
        if (vips_image_pipelinev(image, VIPS_DEMAND_STYLE_SMALLTILE, owned->source.get_image(), nullptr) != 0)
            throw vips::VError();
        image->Xsize = box.width;
        image->Ysize = box.height;
        // Only attaches the callbacks; pixels are computed when the caller evaluates the image, so
        // an error in generateRegion surfaces there and not in the catch below.
        if (vips_image_generate(image, startScratch, generateRegion, stopScratch, owned, nullptr) != 0)
            throw vips::VError();
        return out;
    } catch (const vips::VError& error) {
        throw pelmoraError(what + error.what());
    }
}

}  // namespace pelmora
