// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The benchmark's floor: decodes every picture given (files, or every file in a folder) and writes
// its pixels uncompressed as libvips .v files into OUT_DIR. No PNG encoder can beat this.
// Usage: decode_floor OUT_DIR INPUT...
#include <vips/vips8>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) vips_error_exit(nullptr);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR INPUT...\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        if (fs::is_directory(argv[i])) {
            for (const auto& entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    try {
        for (const fs::path& input : inputs) {
            const vips::VImage image = vips::VImage::new_from_file(
                input.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
            image.write_to_file((out / (input.filename().string() + ".v")).c_str());
        }
    } catch (const vips::VError& error) {
        std::fprintf(stderr, "decode_floor: %s\n", error.what());
        return 1;
    }
    return 0;
}
