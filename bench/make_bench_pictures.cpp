// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Makes the benchmark's folders from real photographs, the MATE desktop's wallpapers (Debian
// package mate-backgrounds), and its watermark; the same bytes every time with the same libvips.
// Usage: make_bench_pictures BASE_DIR WATERMARK_FILE [SMALL_DIR]
// BASE_DIR gets 60 megapixels: 7 JPEGs of 2560x1600 (photo1-7.jpg; five wallpapers copied as they
// are, two cropped or scaled and saved at quality 90), 2 PNGs of 3840x2160 (scene1-2.png) and an
// RGBA PNG of 5120x2880 whose alpha fades towards the corners (vignette.png). The watermark is a
// 600x200 RGBA PNG with soft-edged, half-transparent shapes. SMALL_DIR, when given, gets 500 JPEGs
// of 640x480 at quality 90 (small001-500.jpg), cut at scattered places from the nature
// wallpapers at full size, 3/4 and 1/2.
#include <vips/vips8>

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

using vips::VImage;
namespace fs = std::filesystem;

namespace {

constexpr const char* wallpapers = "/usr/share/backgrounds/mate";

// How a base picture is made from its wallpaper.
enum class making {
    copied,     // the file as it is
    cut,        // scaled by `scale`, cut to width x height around the centre, saved as the name says
    vignetted,  // cut, then given an alpha band
};

struct basePicture {
    const char* name;
    const char* source;
    making how;
    double scale;
    int width;
    int height;
};

constexpr std::array<basePicture, 10> basePictures{{
    {"photo1.jpg", "nature/Aqua.jpg", making::copied, 1, 2560, 1600},
    {"photo2.jpg", "nature/Garden.jpg", making::copied, 1, 2560, 1600},
    {"photo3.jpg", "nature/LadyBird.jpg", making::copied, 1, 2560, 1600},
    {"photo4.jpg", "nature/TwoWings.jpg", making::copied, 1, 2560, 1600},
    {"photo5.jpg", "nature/YellowFlower.jpg", making::copied, 1, 2560, 1600},
    {"photo6.jpg", "nature/Wood.jpg", making::cut, 1, 2560, 1600},         // from 2560x1920
    {"photo7.jpg", "nature/Storm.jpg", making::cut, 4.0 / 3, 2560, 1600},  // from 1920x1280
    {"scene1.png", "abstract/Elephants_3840x2160.jpg", making::cut, 1, 3840, 2160},
    {"scene2.png", "nature/RainDrops.jpg", making::cut, 2, 3840, 2160},  // from 1920x1200
    {"vignette.png", "abstract/Elephants_5640x3172.jpg", making::vignetted, 1, 5120, 2880},
}};

// The small pictures are cut from these, in turn.
constexpr std::array<const char*, 12> natureWallpapers{
    "nature/Aqua.jpg",   "nature/Blinds.jpg",      "nature/Dune.jpg",     "nature/FreshFlower.jpg",
    "nature/Garden.jpg", "nature/GreenMeadow.jpg", "nature/LadyBird.jpg", "nature/RainDrops.jpg",
    "nature/Storm.jpg",  "nature/TwoWings.jpg",    "nature/Wood.jpg",     "nature/YellowFlower.jpg",
};
constexpr int smallCount = 500;
constexpr std::array<double, 3> smallScales{1.0, 0.75, 0.5};

fs::path wallpaper(const char* source) {
    fs::path path = fs::path(wallpapers) / source;
    if (!fs::is_regular_file(path))
        throw std::runtime_error("cannot find " + path.string() +
                                 ": install the Debian package mate-backgrounds (scripts/install-deps.sh --bench)");
    return path;
}

// Opaque in the middle, fading to transparent in the corners, so that the alpha band is not all 255.
VImage withVignette(const VImage& image) {
    const VImage xy = VImage::xyz(image.width(), image.height());
    const VImage dx = (xy[0] - image.width() / 2.0) / (image.width() / 2.0);
    const VImage dy = (xy[1] - image.height() / 2.0) / (image.height() / 2.0);
    const VImage distance = (dx * dx + dy * dy).pow(0.5);
    // Full from 0.8 of the way to an edge's middle, none at 1.3 (the corners are at 1.41); cast clips.
    const VImage alpha = ((1.3 - distance) * 510.0).cast(VIPS_FORMAT_UCHAR);
    return image.bandjoin(alpha).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

void makeBasePicture(const basePicture& picture, const fs::path& base) {
    const fs::path source = wallpaper(picture.source);
    const fs::path target = base / picture.name;
    VImage image = VImage::new_from_file(source.c_str());
    if (picture.how == making::copied) {
        if (image.width() != picture.width || image.height() != picture.height)
            throw std::runtime_error(source.string() + " is not " + sizeText(picture.width, picture.height));
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
        return;
    }
    if (picture.scale != 1) image = image.resize(picture.scale);
    if (image.width() < picture.width || image.height() < picture.height)
        throw std::runtime_error(source.string() + " is too small for " + sizeText(picture.width, picture.height));
    image = image.crop((image.width() - picture.width) / 2, (image.height() - picture.height) / 2, picture.width,
                       picture.height);
    if (picture.how == making::vignetted) image = withVignette(image);
    if (target.extension() == ".jpg")
        image.jpegsave(target.c_str(), VImage::option()->set("Q", 90));
    else
        image.pngsave(target.c_str());
}

// White, soft-edged ellipses over a coloured band; alpha fades from 0 to about 60 %.
VImage watermark() {
    const int width = 600;
    const int height = 200;
    const VImage xy = VImage::xyz(width, height);
    const VImage dx = (xy[0] - width / 2.0) / (width / 2.2);
    const VImage dy = (xy[1] - height / 2.0) / (height / 2.4);
    const VImage ring = ((dx * dx + dy * dy).pow(0.5) - 0.7).abs();
    const VImage alpha = (1.0 - ring * 4.0).linear(150.0, 0.0).cast(VIPS_FORMAT_UCHAR).gaussblur(3.0);
    const VImage red = (xy[0] * (255.0 / width)).cast(VIPS_FORMAT_UCHAR);
    const VImage green = VImage::black(width, height) + 230;
    return VImage::bandjoin({red, green.cast(VIPS_FORMAT_UCHAR), (255 - red).cast(VIPS_FORMAT_UCHAR), alpha})
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Picture i comes from wallpaper i % 12 at scale (i / 12) % 3, cut at a place spread by a
// multiplicative step, so that no two pictures are the same cut.
void makeSmallPictures(const fs::path& small) {
    const int sources = static_cast<int>(natureWallpapers.size());
    const int scales = static_cast<int>(smallScales.size());
    for (int source = 0; source < sources; ++source) {
        const VImage full = VImage::new_from_file(wallpaper(natureWallpapers[source]).c_str());
        for (int scale = 0; scale < scales; ++scale) {
            const VImage scaled = (scale == 0 ? full : full.resize(smallScales[scale])).copy_memory();
            const int spanX = scaled.width() - 640 + 1;
            const int spanY = scaled.height() - 480 + 1;
            for (int round = scale; source + round * sources < smallCount; round += scales) {
                const int i = source + round * sources;
                const int x = static_cast<int>((round * 7919L + source * 104729L) % spanX);
                const int y = static_cast<int>((round * 6151L + source * 3571L) % spanY);
                char name[32];
                std::snprintf(name, sizeof name, "small%03d.jpg", i + 1);
                scaled.crop(x, y, 640, 480).jpegsave((small / name).c_str(), VImage::option()->set("Q", 90));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0]) != 0) vips_error_exit(nullptr);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s BASE_DIR WATERMARK_FILE [SMALL_DIR]\n", argv[0]);
        return 2;
    }
    try {
        const fs::path base = argv[1];
        fs::create_directories(base);
        for (const basePicture& picture : basePictures) makeBasePicture(picture, base);
        watermark().pngsave(argv[2]);
        if (argc == 4) {
            const fs::path small = argv[3];
            fs::create_directories(small);
            makeSmallPictures(small);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_bench_pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}
