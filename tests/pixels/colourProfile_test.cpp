// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A watermark shows its own colours on pictures whose profile is not sRGB, and an sRGB or untagged
// picture gets the plain mix.
#include "pelmora.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using vips::VImage;

using profileBytes = std::vector<unsigned char>;

profileBytes saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    profileBytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// ROMM RGB (ProPhoto): its primaries and white, a plain 1.8 gamma.
profileBytes proPhoto() {
    const cmsCIExyY white{0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return saved(profile);
}

profileBytes srgb() { return saved(cmsCreate_sRGBProfile()); }

// Adobe RGB (1998): its primaries, D65 white and a gamma of 563/256.
profileBytes adobeRgb() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return saved(profile);
}

VImage tagged(const VImage& image, const profileBytes& profile) {
    VImage copy = image.copy();
    vips_image_set_blob_copy(copy.get_image(), VIPS_META_ICC_NAME, profile.data(), profile.size());
    return copy;
}

// One batch; returns the result as written.
VImage watermarked(const VImage& picture, const VImage& mark) {
    tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    save(picture, base / "p.png");
    save(mark, dir / "mark.png");
    watermarkPlacement placement;
    placement.size = 50;
    directoryManager(base, dir / "mark.png", out, placement).runScript();
    return load(out / "p.png").copy_memory();
}

// What a colour-managed viewer shows: the picture through its own profile, in sRGB.
std::vector<double> shownAt(const VImage& result, int x, int y) {
    return result
        .icc_transform("srgb",
                       VImage::option()->set("embedded", true)->set("intent", VIPS_INTENT_RELATIVE)->set("depth", 8))
        .getpoint(x, y);
}

void expectNear(const std::vector<double>& pixel, const std::vector<double>& expected, double tolerance) {
    ASSERT_GE(pixel.size(), expected.size());
    for (std::size_t b = 0; b < expected.size(); ++b) EXPECT_NEAR(pixel[b], expected[b], tolerance) << "band " << b;
}

TEST(colourProfile, theWatermarksRedShowsAsThatRedOnAProPhotoPicture) {
    struct row {
        const char* name;
        VImage picture;
    };
    const row rows[] = {
        {"8-bit", tagged(solid(200, 100, {90, 110, 130}), proPhoto())},
        {"16-bit", tagged(solid(200, 100, {23130, 28270, 33410}, VIPS_FORMAT_USHORT), proPhoto())},
        {"8-bit with alpha", tagged(solid(200, 100, {90, 110, 130, 255}), proPhoto())},
    };
    const VImage red = solid(40, 20, {220, 20, 20, 255});
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const VImage result = watermarked(row.picture, red);
        EXPECT_EQ(result.format(), row.picture.format());
        // The mark's middle, and a pixel of the picture left alone.
        expectNear(shownAt(result, 100, 50), {220, 20, 20}, 2.5);
        const VImage plain = watermarked(row.picture.copy(), solid(1, 1, {0, 0, 0, 0}));
        EXPECT_EQ(shownAt(result, 5, 5), shownAt(plain, 5, 5));
    }
}

// One batch, pictures in several profiles side by side and in turn: each shows the watermark's red,
// taken into its own profile, not into the one of the picture before it.
TEST(colourProfile, eachPictureOfABatchGetsTheWatermarkInItsOwnProfile) {
    struct row {
        const char* name;
        std::optional<profileBytes> profile;  // none: untagged, the plain mix
    };
    const row rows[] = {{"a.png", proPhoto()}, {"b.png", adobeRgb()}, {"c.png", std::nullopt},
                        {"d.png", proPhoto()}, {"e.png", adobeRgb()}, {"f.png", adobeRgb()}};
    tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    for (const row& row : rows) {
        const VImage picture = solid(200, 100, {90, 110, 130});
        save(row.profile ? tagged(picture, *row.profile) : picture, base / row.name);
    }
    save(solid(40, 20, {220, 20, 20, 255}), dir / "mark.png");
    watermarkPlacement placement;
    placement.size = 50;
    directoryManager(base, dir / "mark.png", out, placement).runScript();
    for (const row& row : rows) {
        SCOPED_TRACE(row.name);
        const VImage result = load(out / row.name);
        expectNear(row.profile ? shownAt(result, 100, 50) : result.getpoint(100, 50), {220, 20, 20}, 2.5);
    }
}

TEST(colourProfile, aWatermarkWithItsOwnProfileKeepsItsColours) {
    // The same numbers in the same wide profile: nothing to convert.
    const profileBytes wide = proPhoto();
    const VImage result =
        watermarked(tagged(solid(200, 100, {90, 110, 130}), wide), tagged(solid(40, 20, {160, 60, 40, 255}), wide));
    expectNear(result.getpoint(100, 50), {160, 60, 40}, 1);
}

TEST(colourProfile, sRgbAndUntaggedPicturesGetThePlainMix) {
    const VImage mark = solid(40, 20, {220, 20, 20, 160});
    const VImage picture = solid(200, 100, {90, 110, 130});
    // libvips's own sRGB profile is not lcms's: they differ by more than a step near black.
    const VImage vipsSrgb = picture.icc_transform("srgb", VImage::option()->set("input_profile", "srgb"));
    ASSERT_NE(vipsSrgb.get_typeof(VIPS_META_ICC_NAME), 0);
    const VImage untagged = watermarked(picture, mark);
    const double plainRed = std::round(220 * 160 / 255.0 + 90 * (1 - 160 / 255.0));
    EXPECT_EQ(untagged.getpoint(100, 50)[0], plainRed);
    const struct {
        const char* name;
        VImage picture, mark;
    } rows[] = {
        {"lcms's sRGB", tagged(picture, srgb()), mark},
        {"libvips's sRGB", vipsSrgb, mark},
        {"a wide watermark on an sRGB picture", tagged(picture, srgb()), tagged(mark, proPhoto())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const VImage result = watermarked(row.picture, row.mark);
        for (const auto& [x, y] : {std::pair{100, 50}, std::pair{81, 41}, std::pair{5, 5}})
            EXPECT_EQ(result.getpoint(x, y), untagged.getpoint(x, y));
    }
}

}  // namespace
}  // namespace pelmora
