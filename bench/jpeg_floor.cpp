// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The JPEG benchmark's floor: decodes one picture and encodes it once as JPEG with the settings
// of Pelmora's JPEG results (Q 90, progressive, optimized Huffman tables, 4:4:4 chroma, metadata
// kept; alpha laid on white, 16 bits cut to 8), into OUT_DIR/NAME.jpg. No watermark: a batch
// writing JPEG cannot do less. Run one process per picture to load every core.
// Usage: jpeg_floor OUT_DIR INPUT
#include <vips/vips8>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using vips::VImage;

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) vips_error_exit(nullptr);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR INPUT\n", argv[0]);
        return 2;
    }
    const fs::path input = argv[2];
    const fs::path output = fs::path(argv[1]) / (input.stem().string() + ".jpg");
    try {
        VImage image = VImage::new_from_file(input.c_str(), VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        const VipsBandFormat format = image.format();
        if (image.has_alpha()) {
            const double white = format == VIPS_FORMAT_USHORT ? 65535.0 : 255.0;
            image = image
                        .flatten(VImage::option()->set("background",
                                                       std::vector<double>(std::size_t(image.bands() - 1), white)))
                        .cast(format);
        }
        if (format != VIPS_FORMAT_UCHAR)
            image = image.cast(VIPS_FORMAT_UCHAR, VImage::option()->set("shift", format == VIPS_FORMAT_USHORT));
        image.jpegsave(output.c_str(), VImage::option()
                                           ->set("strip", false)
                                           ->set("Q", 90)
                                           ->set("interlace", true)
                                           ->set("optimize_coding", true)
                                           ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF));
    } catch (const vips::VError& error) {
        std::fprintf(stderr, "jpeg_floor: %s\n", error.what());
        return 1;
    }
    return 0;
}
