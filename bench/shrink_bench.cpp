// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Shrinking a result before its mark: the stored (gamma-encoded) values averaged against light
// itself, in time and in what a fine pattern comes to, in the same run.
// Usage: shrink_bench PICTURE [LIMIT [REPEATS]]
#include "pixels/pictureShrink.hpp"
#include "reading/pngReadyPicture.hpp"

#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

using vips::VImage;

namespace {

double secondsFor(const VImage& picture, const pelmora::shrinkChoice& choice, int repeats) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        pelmora::shrunkToFit(picture, choice).copy_memory();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One-pixel black and white stripes, half the light of white: what they come to shrunk by 4.
double stripesShrunk(pelmora::shrinkLight light) {
    const VImage stripes = ((VImage::xyz(1024, 256)[0] % 2) * 255).cast(VIPS_FORMAT_UCHAR);
    const VImage grey = stripes.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
    return pelmora::shrunkToFit(grey, {.limit = {256, 256}, .light = light}).avg();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE [LIMIT [REPEATS]]\n", argv[0]);
        return 2;
    }
    if (VIPS_INIT(argv[0]) != 0) return 1;
    try {
        const int limit = argc > 2 ? std::atoi(argv[2]) : 2048;
        const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
        const VImage picture = pelmora::pngReadyPicture(argv[1]).image.copy_memory();
        const pelmora::sizeLimit box{limit, limit};
        const double gamma = secondsFor(picture, {.limit = box}, repeats);
        const double linear = secondsFor(picture, {.limit = box, .light = pelmora::shrinkLight::linear}, repeats);
        std::printf("%s %dx%d into %d: gamma %.3f s, linear %.3f s (%.2fx the time)\n", argv[1], picture.width(),
                    picture.height(), limit, gamma, linear, linear / gamma);
        std::printf("1-pixel black/white stripes shrunk by 4 (sRGB %.0f shows half the light): gamma %.1f, linear %.1f\n",
                    255 * 0.7354, stripesShrunk(pelmora::shrinkLight::gamma),
                    stripesShrunk(pelmora::shrinkLight::linear));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "shrink_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
