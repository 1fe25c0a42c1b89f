// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Times the watermark step for a small corner watermark against the full stretch over the same
// photo-sized picture, in the same run: only the covered rectangle should be resampled and mixed.
// The result is read whole either way, as the PNG writer reads it; the floor is the same step
// with a one-pixel watermark.
// Usage: placement_bench [width height [repeats]]
#include "pixels/compositing.hpp"
#include "pixels/watermarkImage.hpp"

#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

using vips::VImage;

namespace {

// Smooth shapes plus noise, so neither the picture nor the watermark is flat.
VImage pattern(int width, int height, int bands) {
    const VImage xy = VImage::xyz(width, height);
    const VImage wave = (xy[0] * 0.02).sin() * 60 + (xy[1] * 0.03).cos() * 60 + 128;
    const VImage grey = wave + VImage::gaussnoise(width, height, VImage::option()->set("sigma", 20.0));
    std::vector<VImage> channels{grey, grey * 0.7, 255 - grey, grey.linear(0.5, 60)};
    channels.resize(bands);
    return VImage::bandjoin(channels)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

double secondsFor(const std::function<void()>& work, int repeats) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) vips_error_exit(nullptr);
    vips_cache_set_max(0);
    try {
        const int width = argc > 2 ? std::atoi(argv[1]) : 6000;
        const int height = argc > 2 ? std::atoi(argv[2]) : 4000;
        const int repeats = argc > 3 ? std::atoi(argv[3]) : 7;
        const VImage picture = pattern(width, height, 3);
        const VImage logo = pattern(600, 200, 4);
        const pelmora::watermarkImage mark = pelmora::watermarkImage::fromColourAndMask(
            logo.extract_band(0, VImage::option()->set("n", 3)), logo[3].cast(VIPS_FORMAT_FLOAT) / 255.0);
        pelmora::watermarkPlacement corner;
        corner.size = 10;
        corner.position = pelmora::watermarkPosition::bottomRight;
        pelmora::watermarkPlacement tiled = corner;
        tiled.tile = true;
        const auto timed = [&](const pelmora::watermarkPlacement& placement) {
            return secondsFor([&] { pelmora::applyWatermark(picture, mark, placement).avg(); }, repeats);
        };
        // The floor: the same step with a one-pixel watermark, so reading the picture through it.
        pelmora::watermarkPlacement dot = corner;
        dot.size = 0.01;
        const double floor = timed(dot);
        const double stretch = timed({});
        const double small = timed(corner);
        const double tiles = timed(tiled);
        const auto above = [&](double seconds) { return std::max(seconds - floor, 1e-6); };
        std::printf("%u cores; picture %dx%d RGB, watermark 600x200 RGBA; median of %d\n",
                    std::thread::hardware_concurrency(), width, height, repeats);
        std::printf("  one-pixel watermark     %.4f s  (the floor: the picture read through the step)\n", floor);
        std::printf("  full stretch            %.4f s  (%.4f s above the floor)\n", stretch, above(stretch));
        std::printf("  10 %% bottom-right       %.4f s  (%.4f s above the floor: %.3f of the stretch's)\n", small,
                    above(small), above(small) / above(stretch));
        std::printf("  10 %% tiled, half covered %.4f s  (%.4f s above the floor: %.3f of the stretch's)\n", tiles,
                    above(tiles), above(tiles) / above(stretch));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "placement_bench: %s\n", error.what());
        return 1;
    }
    vips_shutdown();
    return 0;
}
