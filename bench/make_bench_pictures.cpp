// Makes the benchmark's folder of photo-like pictures and its watermark, the same every time.
// Usage: make_bench_pictures BASE_DIR WATERMARK_FILE [SMALL_DIR]
// BASE_DIR gets 4 JPEGs of 2560x1600 and 2 PNGs of 3840x2160 (30.9 megapixels); the watermark is
// a 1200x400 RGBA PNG with soft-edged, half-transparent shapes; SMALL_DIR, when given, gets 500
// JPEGs of 640x480, each cut from one of a few larger pictures.
#include <vips/vips8>

#include <cstdio>
#include <filesystem>
#include <string>

using vips::VImage;

namespace {

// Smooth shapes, a gradient and fine grain, so that the pictures compress the way photographs do:
// noise alone would not compress at all, gradients alone far too well.
VImage photoLike(int width, int height, int seed) {
    const auto noise = [&](int w, int h, double sigma, int salt) {
        return VImage::gaussnoise(
            w, h, VImage::option()->set("sigma", sigma)->set("mean", 0.0)->set("seed", seed * 7 + salt));
    };
    VImage bands[3];
    for (int band = 0; band < 3; ++band) {
        const VImage blobs = noise(width / 40 + 1, height / 40 + 1, 55.0, band)
                                 .resize(40.0, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC))
                                 .crop(0, 0, width, height);
        const VImage detail = noise(width / 4 + 1, height / 4 + 1, 20.0, 10 + band)
                                  .resize(4.0, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC))
                                  .crop(0, 0, width, height);
        const VImage grain = noise(width, height, 4.0, 20 + band).gaussblur(0.6);
        const VImage xy = VImage::xyz(width, height);
        const VImage gradient = xy[0] * (60.0 / width) + xy[1] * ((30.0 + 20 * band) / height);
        bands[band] = blobs + detail + grain + gradient + (90.0 + 25 * band);
    }
    // The static bandjoin: the member one would take a braced list as one image.
    return VImage::bandjoin({bands[0], bands[1], bands[2]})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// White, soft-edged ellipses over a coloured band; alpha fades from 0 to about 60 %.
VImage watermark() {
    const int width = 1200;
    const int height = 400;
    const VImage xy = VImage::xyz(width, height);
    const VImage dx = (xy[0] - width / 2.0) / (width / 2.2);
    const VImage dy = (xy[1] - height / 2.0) / (height / 2.4);
    const VImage ring = ((dx * dx + dy * dy).pow(0.5) - 0.7).abs();
    const VImage alpha = (1.0 - ring * 4.0).linear(150.0, 0.0).cast(VIPS_FORMAT_UCHAR).gaussblur(6.0);
    const VImage red = (xy[0] * (255.0 / width)).cast(VIPS_FORMAT_UCHAR);
    const VImage green = VImage::black(width, height) + 230;
    return VImage::bandjoin({red, green.cast(VIPS_FORMAT_UCHAR), (255 - red).cast(VIPS_FORMAT_UCHAR), alpha})
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) vips_error_exit(nullptr);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s BASE_DIR WATERMARK_FILE [SMALL_DIR]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path base = argv[1];
    std::filesystem::create_directories(base);
    try {
        for (int i = 0; i < 4; ++i)
            photoLike(2560, 1600, i + 1)
                .jpegsave((base / ("photo" + std::to_string(i + 1) + ".jpg")).c_str(), VImage::option()->set("Q", 90));
        for (int i = 0; i < 2; ++i)
            photoLike(3840, 2160, i + 11)
                .pngsave((base / ("scene" + std::to_string(i + 1) + ".png")).c_str(),
                         VImage::option()->set("compression", 1));
        watermark().pngsave(argv[2]);
        if (argc == 4) {
            const std::filesystem::path small = argv[3];
            std::filesystem::create_directories(small);
            // Cut from 8 pictures rather than made one by one: the same kind of content, quickly.
            for (int source = 0; source < 8; ++source) {
                const VImage large = photoLike(2560, 1920, source + 21).copy_memory();
                for (int i = 0; i < 500 / 8 + 1 && source * 63 + i < 500; ++i) {
                    const int tile = i % 16;
                    const std::string name = "small" + std::to_string(source * 63 + i + 1) + ".jpg";
                    large.crop((tile % 4) * 640, (tile / 4) * 480, 640, 480)
                        .jpegsave((small / name).c_str(), VImage::option()->set("Q", 90 - i / 16));
                }
            }
        }
    } catch (const vips::VError& error) {
        std::fprintf(stderr, "make_bench_pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}
