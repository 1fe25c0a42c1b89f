// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/lanczosResampler.hpp"

#include "pelmoraError.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

namespace pelmora {
namespace {

constexpr double lobes = 3.0;
constexpr int sourceRowsAtOnce = 16;

double lanczos3(double x) {
    x = std::abs(x);
    if (x >= lobes) return 0.0;
    if (x < 1e-9) return 1.0;
    const double px = std::numbers::pi * x;
    return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

// Output index i reads `taps` consecutive source samples from first[i] on, with the weights at
// weights[i * taps]. The window is kept inside the source; taps beyond an edge are folded onto
// the edge sample, which is what clamping the edge pixels amounts to.
struct axisWeights {
    int taps = 0;
    std::vector<int> first;
    std::vector<float> weights;
};

axisWeights makeAxisWeights(int inSize, int outSize) {
    const double scale = static_cast<double>(inSize) / outSize;
    const double filterScale = std::max(scale, 1.0);
    const double support = lobes * filterScale;
    const auto centre = [&](int i) { return (i + 0.5) * scale - 0.5; };
    const auto lowest = [&](double c) { return static_cast<int>(std::floor(c - support)) + 1; };
    const auto highest = [&](double c) { return static_cast<int>(std::floor(c + support)); };
    const auto clampIndex = [&](int j) { return std::clamp(j, 0, inSize - 1); };

    axisWeights axis;
    for (int i = 0; i < outSize; ++i) {
        const double c = centre(i);
        axis.taps = std::max(axis.taps, clampIndex(highest(c)) - clampIndex(lowest(c)) + 1);
    }
    axis.first.resize(outSize);
    axis.weights.assign(static_cast<std::size_t>(outSize) * axis.taps, 0.0F);

    std::vector<double> folded(axis.taps);
    for (int i = 0; i < outSize; ++i) {
        const double c = centre(i);
        const int first = std::min(clampIndex(lowest(c)), inSize - axis.taps);
        std::fill(folded.begin(), folded.end(), 0.0);
        double sum = 0.0;
        for (int j = lowest(c); j <= highest(c); ++j) {
            const double w = lanczos3((j - c) / filterScale);
            folded[clampIndex(j) - first] += w;
            sum += w;
        }
        float* out = axis.weights.data() + static_cast<std::size_t>(i) * axis.taps;
        std::size_t largest = 0;
        for (int k = 0; k < axis.taps; ++k) {
            out[k] = static_cast<float>(folded[k] / sum);
            if (std::abs(out[k]) > std::abs(out[largest])) largest = k;
        }
        // Let the float weights add up to exactly one in the order they are applied, so a flat
        // area keeps its value as closely as float allows.
        float floatSum = 0.0F;
        for (int k = 0; k < axis.taps; ++k) floatSum += out[k];
        out[largest] += 1.0F - floatSum;
        axis.first[i] = first;
    }
    return axis;
}

struct resampleState {
    vips::VImage source;  // float, computed on demand: each thread reads the parts it needs
    int bands = 0;
    axisWeights columns;
    axisWeights rows;
};

// Per thread: its view of the source and the horizontally resampled source rows of one region.
struct threadScratch {
    VipsRegion* source = nullptr;
    std::vector<float> lines;

    threadScratch() = default;
    threadScratch(const threadScratch&) = delete;
    threadScratch& operator=(const threadScratch&) = delete;
    ~threadScratch() {
        if (source) g_object_unref(source);
    }
};

// `source` holds one source row from column `sourceLeft` on.
template <int bands>
// NOLINTNEXTLINE(readability-function-size): a hot loop's arguments, kept in registers
void resampleLineFixed(const float* __restrict source, int sourceLeft, const axisWeights& columns, int left, int width,
                       float* __restrict out) {
    const int taps = columns.taps;
    const float* weights = columns.weights.data() + static_cast<std::size_t>(left) * taps;
    for (int x = 0; x < width; ++x, weights += taps, out += bands) {
        const float* in = source + static_cast<std::size_t>(columns.first[left + x] - sourceLeft) * bands;
        float sum[bands] = {};
        for (int k = 0; k < taps; ++k)
            for (int b = 0; b < bands; ++b) sum[b] += weights[k] * in[k * bands + b];
        for (int b = 0; b < bands; ++b) out[b] = sum[b];
    }
}

// Same sums in the same order as resampleLineFixed, so results do not depend on the band count.
// NOLINTNEXTLINE(readability-function-size): a hot loop's arguments, kept in registers
void resampleLineAnyBands(const float* __restrict source, int sourceLeft, const axisWeights& columns, int bands,
                          int left, int width, float* __restrict out) {
    const int taps = columns.taps;
    const float* weights = columns.weights.data() + static_cast<std::size_t>(left) * taps;
    for (int x = 0; x < width; ++x, weights += taps, out += bands) {
        const float* in = source + static_cast<std::size_t>(columns.first[left + x] - sourceLeft) * bands;
        for (int b = 0; b < bands; ++b) {
            float sum = 0.0F;
            for (int k = 0; k < taps; ++k) sum += weights[k] * in[k * bands + b];
            out[b] = sum;
        }
    }
}

// NOLINTNEXTLINE(readability-function-size): a hot loop's arguments, kept in registers
void resampleLine(const resampleState& state, VipsRegion* sourceRegion, int sourceRow, int left, int width,
                  float* out) {
    const int sourceLeft = sourceRegion->valid.left;
    const auto* source = reinterpret_cast<const float*>(VIPS_REGION_ADDR(sourceRegion, sourceLeft, sourceRow));
    switch (state.bands) {
        case 1:
            resampleLineFixed<1>(source, sourceLeft, state.columns, left, width, out);
            break;
        case 2:
            resampleLineFixed<2>(source, sourceLeft, state.columns, left, width, out);
            break;
        case 3:
            resampleLineFixed<3>(source, sourceLeft, state.columns, left, width, out);
            break;
        case 4:
            resampleLineFixed<4>(source, sourceLeft, state.columns, left, width, out);
            break;
        default:
            resampleLineAnyBands(source, sourceLeft, state.columns, state.bands, left, width, out);
    }
}

// One output row as the weighted sum of `taps` consecutive scratch lines. Groups of a fixed
// width keep the sums in registers and let the compiler vectorise them even at -O2.
void blendLines(const float* __restrict lines, std::size_t length, const float* __restrict weights, int taps,
                float* __restrict out) {
    constexpr std::size_t group = 8;
    std::size_t i = 0;
    for (; i + group <= length; i += group) {
        float sum[group];
        for (std::size_t g = 0; g < group; ++g) sum[g] = weights[0] * lines[i + g];
        for (int k = 1; k < taps; ++k) {
            const float* line = lines + k * length + i;
            for (std::size_t g = 0; g < group; ++g) sum[g] += weights[k] * line[g];
        }
        for (std::size_t g = 0; g < group; ++g) out[i + g] = sum[g];
    }
    for (; i < length; ++i) {
        float sum = weights[0] * lines[i];
        for (int k = 1; k < taps; ++k) sum += weights[k] * lines[k * length + i];
        out[i] = sum;
    }
}

void* startScratch(VipsImage*, void* statePointer, void*) {
    const auto& state = *static_cast<const resampleState*>(statePointer);
    try {
        auto scratch = std::make_unique<threadScratch>();
        scratch->source = vips_region_new(state.source.get_image());
        return scratch.release();
    } catch (const std::bad_alloc&) {
        vips_error("lanczos3", "out of memory");
        return nullptr;
    }
}

int stopScratch(void* scratch, void*, void*) {
    const std::unique_ptr<threadScratch> owned{static_cast<threadScratch*>(scratch)};
    return 0;
}

int generateRegion(VipsRegion* region, void* scratchPointer, void* statePointer, void*, gboolean*) {
    const auto& state = *static_cast<const resampleState*>(statePointer);
    auto& scratch = *static_cast<threadScratch*>(scratchPointer);
    auto& lines = scratch.lines;
    const VipsRect& area = region->valid;
    const int top = area.top;
    const int bottom = area.top + area.height;

    // Horizontal pass over just the source rows these output rows read, clipped to the columns.
    const int firstRow = state.rows.first[top];
    const int endRow = state.rows.first[bottom - 1] + state.rows.taps;
    const int firstColumn = state.columns.first[area.left];
    const int endColumn = state.columns.first[area.left + area.width - 1] + state.columns.taps;
    const std::size_t length = static_cast<std::size_t>(area.width) * state.bands;
    try {
        if (lines.size() < (endRow - firstRow) * length) lines.resize((endRow - firstRow) * length);
    } catch (const std::bad_alloc&) {
        vips_error("lanczos3", "out of memory");
        return -1;
    }
    // The source is read a few rows at a time: shrinking a large watermark needs many source rows
    // per region, and every step of its pipeline would hold them all at once.
    for (int chunk = firstRow; chunk < endRow; chunk += sourceRowsAtOnce) {
        VipsRect needed{firstColumn, chunk, endColumn - firstColumn, std::min(sourceRowsAtOnce, endRow - chunk)};
        if (vips_region_prepare(scratch.source, &needed) != 0) return -1;
        for (int row = chunk; row < chunk + needed.height; ++row)
            resampleLine(state, scratch.source, row, area.left, area.width, lines.data() + (row - firstRow) * length);
    }

    // Vertical pass.
    for (int y = top; y < bottom; ++y) {
        const float* weights = state.rows.weights.data() + static_cast<std::size_t>(y) * state.rows.taps;
        const float* from = lines.data() + (state.rows.first[y] - firstRow) * length;
        auto* out = reinterpret_cast<float*>(VIPS_REGION_ADDR(region, area.left, y));
        blendLines(from, length, weights, state.rows.taps, out);
    }
    return 0;
}

void releaseState(VipsImage*, void* state) {
    const std::unique_ptr<resampleState> owned{static_cast<resampleState*>(state)};
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

void checkRequest(const vips::VImage& in, int width, int height) {
    const std::string what = "cannot stretch a picture to " + sizeText(width, height) + ": ";
    if (width < 1 || height < 1 || width > VIPS_MAX_COORD || height > VIPS_MAX_COORD)
        throw pelmoraError(what + "each side must be between 1 and " + std::to_string(VIPS_MAX_COORD) + " pixels");
    if (in.is_null()) throw pelmoraError(what + "there is no picture");
    if (in.coding() != VIPS_CODING_NONE) throw pelmoraError(what + "its pixels are stored in a packed coding");
    if (vips_band_format_iscomplex(in.format())) throw pelmoraError(what + "its pixels are complex numbers");
}

}  // namespace

vips::VImage resizeLanczos3(const vips::VImage& in, int width, int height) {
    checkRequest(in, width, height);
    try {
        auto state = std::make_unique<resampleState>();
        state->source = in.cast(VIPS_FORMAT_FLOAT);
        state->bands = state->source.bands();
        state->columns = makeAxisWeights(state->source.width(), width);
        state->rows = makeAxisWeights(state->source.height(), height);

        vips::VImage out(vips_image_new());
        VipsImage* image = out.get_image();
        // The state, and the source it holds, live exactly as long as the output image.
        g_signal_connect(image, "close", G_CALLBACK(releaseState), state.get());
        resampleState* owned = state.release();

        // Small tiles measured fastest: a 128-row tile needs few more source rows than it has
        // output rows, where thin strips recompute the horizontal pass for every few rows.
        if (vips_image_pipelinev(image, VIPS_DEMAND_STYLE_SMALLTILE, owned->source.get_image(), nullptr) != 0)
            throw vips::VError();
        image->Xsize = width;
        image->Ysize = height;
        const int failed = vips_image_generate(image, startScratch, generateRegion, stopScratch, owned, nullptr);
        if (failed != 0) throw vips::VError();
        return out;
    } catch (const vips::VError& error) {
        throw pelmoraError("cannot stretch a picture to " + sizeText(width, height) + ": " + error.what());
    }
}

}  // namespace pelmora
