// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Time of the options dialog's preview: the picture decoded and shrunk once, then redrawn at each
// change of the placement. Usage: preview_bench PHOTO WATERMARK [REDRAWS]
#include "pelmora.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// The milli ratio on a double keeps fractions of a millisecond, which report prints to two places.
double millisecondsSince(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// The changes a user makes while dragging sliders and picking places.
pelmora::watermarkPlacement change(int step) {
    pelmora::watermarkPlacement placement;
    // The four cases take turns, and their order is the order of `byKind` and `kinds` in main;
    // fields a case leaves alone keep their defaults.
    switch (step % 4) {
        case 0:
            // Steps here are multiples of 4, so step % 90 is at most 88 and the opacity runs
            // between 100 and 12.
            placement.opacity = 100 - step % 90;
            break;
        case 1:
            // Steps 1, 5, 9 and so on give sizes from 11 to 87, then start over at step 81.
            placement.size = 10 + step % 80;
            placement.position = pelmora::watermarkPosition::bottomRight;
            break;
        case 2:
            placement.size = 20 + step % 30;
            placement.tile = true;
            break;
        default:
            placement.size = 30;
            placement.position = pelmora::watermarkPosition::automatic;
    }
    return placement;
}

// Takes its own copy of the times, so sorting leaves the caller's in the order they were measured.
// It needs at least one time.
void report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    // The indices round down: 200 times give the median at 100 and the percentile at 190, while a
    // kind's 50 give 25 and 47.
    std::printf("redraw, %s (%zu): median %.2f ms, 95th percentile %.2f ms, worst %.2f ms\n", what, times.size(),
                times[times.size() / 2], times[times.size() * 95 / 100], times.back());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: preview_bench PHOTO WATERMARK [REDRAWS]\n");
        return 2;
    }
    const int redraws = argc > 3 ? std::atoi(argv[3]) : 200;
    try {
        const auto opening = clock_type::now();
        pelmora::picturePreview preview(argv[1], 400, 300);
        const double openMs = millisecondsSince(opening);
        preview.render(argv[2], {});  // the watermark file is decoded once, here

        std::vector<double> times;
        std::array<std::vector<double>, 4> byKind;
        for (int step = 0; step < redraws; ++step) {
            const auto start = clock_type::now();
            const pelmora::previewPixels pixels = preview.render(argv[2], change(step));
            // The clock is read before the result is looked at, so only change and render are
            // timed.
            times.push_back(millisecondsSince(start));
            byKind[std::size_t(step % 4)].push_back(times.back());
            // A redraw without pixels ends the run with status 1 before any figures are printed,
            // since its time would mean nothing.
            if (pixels.rgba.empty()) return 1;
        }
        std::printf("decode and shrink once: %.1f ms (preview %d x %d)\n", openMs, preview.width(), preview.height());
        report("all changes", times);
        const char* kinds[] = {"opacity, stretched", "sized, bottom right", "tiles", "quietest corner"};
        // Each kind is reported apart because a slow one could hide behind the median of all
        // changes.
        for (std::size_t kind = 0; kind < byKind.size(); ++kind) report(kinds[kind], byKind[kind]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "preview_bench: %s\n", failure.what());
        return 1;
    }
}
