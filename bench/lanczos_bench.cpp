// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Times stretching a watermark-sized RGBA float picture to a photo's size with our Lanczos-3
// against libvips's own resize (bicubic when enlarging), in the same run.
// Usage: lanczos_bench [out-width out-height [repeats]]
#include "pixels/lanczosResampler.hpp"

#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using vips::VImage;

namespace {

VImage makeWatermark(int width, int height) {
    // Smooth shapes plus noise, so neither resampler meets a flat picture.
    const VImage xy = VImage::xyz(width, height);
    // Swings between -72 and 328, beyond the 0 to 255 of ordinary pixels; the float bands keep
    // such values unclipped.
    const VImage wave = (xy[0] * 0.02).sin() * 100 + (xy[1] * 0.03).cos() * 100 + 128;
    const VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 20.0));
    const VImage grey = wave + noise;
    // Four bands that differ, standing for RGBA. copy_memory computes the pixels here and now;
    // libvips would otherwise make them lazily, inside the first timed run.
    return VImage::bandjoin({grey, grey * 0.5, 255 - grey, grey.linear(0.3, 40)})
        .cast(VIPS_FORMAT_FLOAT)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

// Gives the median, so one slow run does not shift the result: of 5 sorted times it takes the
// third, of 4 the upper of the middle two. repeats must be at least 1, since the list is indexed
// without a check.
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

void compare(const VImage& watermark, int width, int height, int repeats) {
    // The two directions scale separately: 1200x400 to 6000x4000 is 5 across and 10 down, to
    // 800x600 about 0.67 and 1.5.
    const double hscale = static_cast<double>(width) / watermark.width();
    const double vscale = static_cast<double>(height) / watermark.height();
    const auto ours = [&] { return pelmora::resizeLanczos3(watermark, width, height); };
    const auto theirs = [&] {
        return watermark.resize(hscale, VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LANCZOS3));
    };
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "lanczos_bench.v";

    // libvips computes pixels only when something asks for them, so timing the resize call alone
    // would measure little more than its setup. The average reads every pixel and writes nothing.
    const double oursSum = secondsFor([&] { ours().avg(); }, repeats);
    const double theirsSum = secondsFor([&] { theirs().avg(); }, repeats);
    // The .v format is uncompressed, so no encoder's work hides the resampling. Each run
    // overwrites the same file.
    const double oursFile = secondsFor([&] { ours().write_to_file(file.c_str()); }, repeats);
    const double theirsFile = secondsFor([&] { theirs().write_to_file(file.c_str()); }, repeats);
    std::filesystem::remove(file);
    std::printf("%dx%d %d-band float -> %dx%d, median of %d\n", watermark.width(), watermark.height(),
                watermark.bands(), width, height, repeats);
    // The ratio is our time over libvips's: below 1, ours is faster.
    std::printf("  sum of pixels: lanczos3 %.3f s, vips resize %.3f s, ratio %.2f\n", oursSum, theirsSum,
                oursSum / theirsSum);
    std::printf("  write .v:      lanczos3 %.3f s, vips resize %.3f s, ratio %.2f\n", oursFile, theirsFile,
                oursFile / theirsFile);
}

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) vips_error_exit(nullptr);
    // Repeated sums of one image would otherwise come from libvips's operation cache.
    vips_cache_set_max(0);
    try {
        const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
        const VImage watermark = makeWatermark(1200, 400);
        std::printf("%u cores, libvips concurrency %d\n", std::thread::hardware_concurrency(), vips_concurrency_get());
        // A size needs both numbers; with only a width given, the two built-in sizes run.
        if (argc > 2) {
            compare(watermark, std::atoi(argv[1]), std::atoi(argv[2]), repeats);
        } else {
            compare(watermark, 6000, 4000, repeats);  // the usual case: enlarging both ways
            compare(watermark, 800, 600, repeats);    // narrower and taller than the watermark
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lanczos_bench: %s\n", error.what());
        return 1;
    }
    // Comes after the try block, where the watermark has already been released.
    vips_shutdown();
    return 0;
}
