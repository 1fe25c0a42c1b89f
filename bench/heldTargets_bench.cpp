// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Time the window waits before a batch while the names its results would take are looked up in
// the output folder (the question about names taken), for the default batch and one without
// copies. Usage: heldTargets_bench BASE WATERMARK OUTPUT
#include "pelmora.hpp"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: heldTargets_bench BASE WATERMARK OUTPUT\n");
        return 2;
    }
    pelmora::outputSettings direct;
    direct.copies = false;
    for (const auto& [label, output] : {std::pair{"default", pelmora::outputSettings{}}, std::pair{"no copies", direct}}) {
        const pelmora::directoryManager job(argv[1], argv[2], argv[3], {}, output);
        const auto start = std::chrono::steady_clock::now();
        const std::size_t held = job.heldTargets();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-10s %zu held, %.1f ms\n", label, held, ms);
    }
    return 0;
}
