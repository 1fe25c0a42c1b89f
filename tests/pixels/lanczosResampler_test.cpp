// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "pixels/lanczosResampler.hpp"
#include "pelmoraError.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using pelmora::resizeLanczos3;
using vips::VImage;

namespace {

// Checks resizeLanczos3 against properties a resampler must keep and against a slow reference
// worked out here in double. A test makes a picture, wraps it with toImage, resizes it, and reads
// the result back with toPicture, which is the step that makes libvips compute the pixels.
// referencePixel then gives the expected value of one output sample straight from the source
// picture. libvips must be started before the first image is made, so an environment registered
// with googletest does that ahead of the tests.
class vipsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(VIPS_INIT("pelmora_engine_tests"), 0); }
};
// Registration happens while the namespace-scope constants are initialised, before the tests run.
// googletest takes ownership of the environment and deletes it, hence the release().
const auto* const vipsStarted =
    ::testing::AddGlobalTestEnvironment(std::make_unique<vipsEnvironment>().release());

// Interleaved float pixels, the form both the resampler's result and the reference use.
struct picture {
    int width = 0;
    int height = 0;
    int bands = 0;
    // Holds width * height * bands floats: rows from the top, pixels from the left, the bands of
    // one pixel side by side.
    std::vector<float> values;

    float at(int x, int y, int b) const {
        // The cast comes first so the whole product is worked out in size_t, not int. With width 7
        // and 3 bands, (2, 1) band 1 is (1 * 7 + 2) * 3 + 1 = 28. The position is not
        // range-checked.
        return values[(static_cast<std::size_t>(y) * width + x) * bands + b];
    }
};

// A fixed seed gives the same picture on each run, so a failure can be repeated. Values lie
// between 0 and 1, which gives the absolute tolerances of the tests their scale.
picture randomPicture(int width, int height, int bands, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> value(0.0F, 1.0F);
    picture p{width, height, bands, {}};
    p.values.resize(static_cast<std::size_t>(width) * height * bands);
    for (float& v : p.values) v = value(generator);
    return p;
}

VImage toImage(const picture& p) {
    // The pixels are copied, so the image may outlive p; callers pass temporaries such as
    // toImage(randomPicture(...)).
    VipsImage* image =
        vips_image_new_from_memory_copy(p.values.data(), p.values.size() * sizeof(float), p.width,
                                        p.height, p.bands, VIPS_FORMAT_FLOAT);
    if (image == nullptr) throw vips::VError();
    return VImage(image);
}

picture toPicture(const VImage& image) {
    // The bytes below are taken as floats without conversion, so another format would give
    // meaningless values. EXPECT records that and carries on.
    EXPECT_EQ(image.format(), VIPS_FORMAT_FLOAT);
    std::size_t size = 0;
    // write_to_memory runs the pipeline and returns a buffer the caller must release with g_free.
    const std::unique_ptr<void, decltype(&g_free)> data(image.write_to_memory(&size), g_free);
    picture p{image.width(), image.height(), image.bands(), {}};
    p.values.resize(size / sizeof(float));
    std::memcpy(p.values.data(), data.get(), size);
    return p;
}

// Straightforward 2D Lanczos-3 in double: every source pixel within the (widened) support,
// indices clamped at the edges, divided by the sum of the weights.
double lanczos(double x) {
    // The formula below would be 0 / 0 here; 1 is its limit.
    if (x == 0.0) return 1.0;
    if (std::abs(x) >= 3.0) return 0.0;
    const double px = std::numbers::pi * x;
    // For x = 1.5 the two sines are -1 and 1, so the weight is -3 / 22.2 = -0.135: the negative
    // lobe that sharpens, and that can push results outside the source's range.
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

double referencePixel(const picture& in, int outWidth, int outHeight, int x, int y, int b) {
    const double scaleX = static_cast<double>(in.width) / outWidth;
    const double scaleY = static_cast<double>(in.height) / outHeight;
    // When shrinking, the kernel widens with the scale so that it averages the source pixels an
    // output pixel covers. When enlarging it stays 3 source pixels to each side.
    const double stretchX = std::max(scaleX, 1.0);
    const double stretchY = std::max(scaleY, 1.0);
    // Maps pixel centre to pixel centre. For 31 columns to 8, scaleX is 3.875 and column 0 lands
    // at 0.5 * 3.875 - 0.5 = 1.4375 in the source.
    const double cx = (x + 0.5) * scaleX - 0.5;
    const double cy = (y + 0.5) * scaleY - 0.5;
    double sum = 0.0;
    double weightSum = 0.0;
    // Rounding down may start one row too early, which does no harm, since lanczos gives 0 from a
    // distance of 3 on.
    for (int j = static_cast<int>(std::floor(cy - 3.0 * stretchY)); j <= cy + 3.0 * stretchY; ++j) {
        const double wy = lanczos((j - cy) / stretchY);
        for (int i = static_cast<int>(std::floor(cx - 3.0 * stretchX)); i <= cx + 3.0 * stretchX;
             ++i) {
            const double w = wy * lanczos((i - cx) / stretchX);
            // A position outside the picture reads the nearest edge pixel but keeps its own
            // weight. In the 31 to 8 example the columns run from -11 to 13, and -11 to -1 all
            // read column 0.
            sum += w * in.at(std::clamp(i, 0, in.width - 1), std::clamp(j, 0, in.height - 1), b);
            weightSum += w;
        }
    }
    // The sampled weights do not add up to exactly one; dividing by their sum keeps a flat picture
    // flat.
    return sum / weightSum;
}

struct sizeCase {
    int inWidth, inHeight, bands, outWidth, outHeight;
};

std::string describe(const sizeCase& c) {
    return std::to_string(c.inWidth) + "x" + std::to_string(c.inHeight) + "x" +
           std::to_string(c.bands) + " -> " + std::to_string(c.outWidth) + "x" +
           std::to_string(c.outHeight);
}

TEST(lanczosResampler, producesExactSizeBandsAndInterpretation) {
    // Includes a single source pixel, a single output pixel, an unchanged size and axes that go
    // opposite ways.
    const sizeCase cases[] = {
        {7, 3, 1, 20, 50},      {100, 40, 3, 9, 13}, {1, 1, 4, 5, 5}, {5, 1, 2, 1, 7},
        {1200, 400, 4, 601, 3}, {3, 2, 1, 1, 1},     {8, 8, 3, 8, 8},
    };
    for (const sizeCase& c : cases) {
        SCOPED_TRACE(describe(c));
        const VImage in = toImage(randomPicture(c.inWidth, c.inHeight, c.bands, 1))
                              .copy(VImage::option()->set("interpretation",
                                                          c.bands >= 3 ? VIPS_INTERPRETATION_sRGB
                                                                       : VIPS_INTERPRETATION_B_W));
        const VImage out = resizeLanczos3(in, c.outWidth, c.outHeight);
        EXPECT_EQ(out.width(), c.outWidth);
        EXPECT_EQ(out.height(), c.outHeight);
        EXPECT_EQ(out.bands(), c.bands);
        EXPECT_EQ(out.format(), VIPS_FORMAT_FLOAT);
        EXPECT_EQ(out.interpretation(), in.interpretation());
        // The checks above read only the image header; this one makes the pixels and counts them.
        EXPECT_EQ(toPicture(out).values.size(),
                  static_cast<std::size_t>(c.outWidth) * c.outHeight * c.bands);
    }
}

TEST(lanczosResampler, keepsAConstantPictureConstant) {
    const struct {
        sizeCase size;
        float value;
    } cases[] = {
        {{7, 3, 1, 20, 50}, 1.0F}, {{100, 40, 3, 9, 13}, 200.0F},  {{13, 11, 4, 131, 7}, 0.25F},
        {{5, 1, 1, 1, 7}, 77.0F},  {{300, 2, 2, 11, 9}, 65535.0F}, {{2, 2, 3, 999, 3}, 128.0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.size) + " value " + std::to_string(c.value));
        picture in{c.size.inWidth, c.size.inHeight, c.size.bands, {}};
        in.values.assign(static_cast<std::size_t>(in.width) * in.height * in.bands, c.value);
        const picture out =
            toPicture(resizeLanczos3(toImage(in), c.size.outWidth, c.size.outHeight));
        // The tolerance grows with the value, as float rounding does: about 0.13 at 65535 but 5e-7
        // at 0.25.
        for (const float v : out.values) ASSERT_NEAR(v, c.value, c.value * 2e-6F);
    }
}

TEST(lanczosResampler, matchesAStraightforwardTwoDimensionalLanczos) {
    const sizeCase cases[] = {
        {6, 5, 1, 17, 13},    // enlarge both ways
        {31, 27, 1, 8, 9},    // shrink both ways
        {9, 40, 3, 25, 11},   // enlarge across, shrink down
        {40, 7, 2, 13, 19},   // shrink across, enlarge down
        {50, 3, 1, 7, 3},     // strong shrink, other axis unchanged
        {1, 6, 1, 4, 6},      // one source column
        {12, 12, 4, 12, 12},  // same size
        {7, 3, 1, 20, 50},   {100, 40, 1, 9, 13},
        // One to five bands, each resampled on its own.
        {23, 9, 1, 57, 5},   {23, 9, 2, 57, 5},   {23, 9, 3, 57, 5},   {23, 9, 4, 57, 5},   {23, 9, 5, 57, 5},
    };
    for (const sizeCase& c : cases) {
        SCOPED_TRACE(describe(c));
        const picture in = randomPicture(c.inWidth, c.inHeight, c.bands, 7);
        const picture out = toPicture(resizeLanczos3(toImage(in), c.outWidth, c.outHeight));
        for (int y = 0; y < c.outHeight; ++y)
            for (int x = 0; x < c.outWidth; ++x)
                for (int b = 0; b < c.bands; ++b)
                    ASSERT_NEAR(out.at(x, y, b),
                                referencePixel(in, c.outWidth, c.outHeight, x, y, b), 1e-4)
                        << "at " << x << "," << y << " band " << b;
        // Nothing of one band reaches another: each equals that band resampled alone.
        for (int b = 0; c.bands > 1 && b < c.bands; ++b) {
            // extract_band leaves a one-band picture, so its samples are read as band 0 below. The
            // tolerance is a hundred times tighter than against the reference, because both sides
            // come from the resampler itself.
            const picture alone =
                toPicture(resizeLanczos3(toImage(in).extract_band(b), c.outWidth, c.outHeight));
            for (int y = 0; y < c.outHeight; ++y)
                for (int x = 0; x < c.outWidth; ++x)
                    ASSERT_NEAR(out.at(x, y, b), alone.at(x, y, 0), 1e-6)
                        << "band " << b << " at " << x << "," << y;
        }
    }
}

TEST(lanczosResampler, keepsALinearRampLinearAwayFromTheEdges) {
    const int inWidth = 24, inHeight = 18, outWidth = 101, outHeight = 77;
    const auto ramp = [](double x, double y) { return 0.3 * x + 0.7 * y + 2.0; };
    picture in{inWidth, inHeight, 1, {}};
    for (int y = 0; y < inHeight; ++y)
        for (int x = 0; x < inWidth; ++x) in.values.push_back(static_cast<float>(ramp(x, y)));
    const picture out = toPicture(resizeLanczos3(toImage(in), outWidth, outHeight));

    int checked = 0;
    for (int y = 0; y < outHeight; ++y) {
        // The same centre mapping as in referencePixel, so the ramp is evaluated where the output
        // pixel really sits.
        const double sy = (y + 0.5) * inHeight / outHeight - 0.5;
        for (int x = 0; x < outWidth; ++x) {
            const double sx = (x + 0.5) * inWidth / outWidth - 0.5;
            // Keeps the kernel's reach of 3 source pixels inside the picture, where no edge pixel
            // is repeated. For 24 columns sx may run from 3 to 20, which reaches columns 0 to 23.
            if (sx < 3 || sy < 3 || sx > inWidth - 4 || sy > inHeight - 4) continue;
            // Lanczos-3 misplaces a ramp by up to 0.02 of a source pixel; the slopes add to 1.
            ASSERT_NEAR(out.at(x, y, 0), ramp(sx, sy), 0.021) << "at " << x << "," << y;
            ++checked;
        }
    }
    // Without this the test would pass even if the condition above skipped every pixel. It leaves
    // 71 columns by 47 rows, 3337 pixels.
    EXPECT_GT(checked, 1000);
}

TEST(lanczosResampler, averagesFineDetailWhenShrinking) {
    // A one-pixel checkerboard has no detail a 3.2 times smaller picture can hold: it must come
    // out as even grey, not as a moire of stray samples.
    picture in{64, 48, 1, {}};
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) in.values.push_back(static_cast<float>((x + y) % 2));
    const picture out = toPicture(resizeLanczos3(toImage(in), 20, 15));
    // Leaves out the two outermost rows and columns, where repeated edge pixels weigh most and
    // upset the balance of black and white. Column 2 is centred at 7.5 with a reach of 9.6, so
    // only the kernel's tail still passes the edge.
    for (int y = 2; y < out.height - 2; ++y)
        for (int x = 2; x < out.width - 2; ++x)
            ASSERT_NEAR(out.at(x, y, 0), 0.5, 0.02) << "at " << x << "," << y;
}

TEST(lanczosResampler, givesTheSameBytesWhateverRegionsAreAskedFor) {
    const VImage in = toImage(randomPicture(37, 29, 3, 5));
    const int width = 301, height = 203;
    const picture whole = toPicture(resizeLanczos3(in, width, height));

    // One image serves the tile patterns below, each tile asking it for just its own region.
    const VImage out = resizeLanczos3(in, width, height);
    const struct {
        int tileWidth, tileHeight;
    } patterns[] = {{width, 1}, {17, 13}, {1, height}, {128, 128}};
    for (const auto& pattern : patterns) {
        SCOPED_TRACE(std::to_string(pattern.tileWidth) + "x" + std::to_string(pattern.tileHeight));
        for (int top = 0; top < height; top += pattern.tileHeight)
            for (int left = 0; left < width; left += pattern.tileWidth) {
                // Tiles at the right and bottom are cut to what is left: with 17 wide tiles the
                // last starts at 289 and is 12 wide.
                const int w = std::min(pattern.tileWidth, width - left);
                const int h = std::min(pattern.tileHeight, height - top);
                const picture tile = toPicture(out.extract_area(left, top, w, h));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int b = 0; b < 3; ++b)
                            ASSERT_EQ(tile.at(x, y, b), whole.at(left + x, top + y, b));
            }
    }

    // The thread count is a setting of the whole process, so it is put back for the tests that
    // follow.
    const int concurrency = vips_concurrency_get();
    for (const int threads : {1, 8}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        vips_concurrency_set(threads);
        const picture again = toPicture(resizeLanczos3(in, width, height));
        // EXPECT, not ASSERT, so that a mismatch still lets the test reach the line that restores
        // the thread count.
        EXPECT_EQ(again.values, whole.values);
    }
    vips_concurrency_set(concurrency);
}

TEST(lanczosResampler, producesOnlyTheAreaThatIsRead) {
    // Far too large to hold in memory: reading a few pixels works only if nothing else is made.
    const picture in = randomPicture(5, 4, 2, 3);
    // As floats in 2 bands this would take 240 GB.
    const int width = 200000, height = 150000;
    const VImage out = resizeLanczos3(toImage(in), width, height);
    // Far from the corner, so that an error in the position that builds up across the picture
    // would show. Column 123456 maps to about 2.586 among the 5 source columns.
    const int left = 123456, top = 98765;
    const picture area = toPicture(out.extract_area(left, top, 3, 2));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            for (int b = 0; b < in.bands; ++b)
                ASSERT_NEAR(area.at(x, y, b),
                            referencePixel(in, width, height, left + x, top + y, b), 1e-4);
}

TEST(lanczosResampler, readsIntegerAndLazilyDecodedPictures) {
    const picture noise = randomPicture(19, 14, 4, 9);
    picture bytes = noise;
    // Whole numbers from 0 to 255 survive the cast to bytes and the lossless PNG unchanged, which
    // is why the results can be compared for exact equality.
    for (float& v : bytes.values) v = std::round(v * 255.0F);
    const picture expected = toPicture(resizeLanczos3(toImage(bytes), 45, 8));

    const VImage asBytes = toImage(bytes).cast(VIPS_FORMAT_UCHAR);
    EXPECT_EQ(toPicture(resizeLanczos3(asBytes, 45, 8)).values, expected.values);

    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("pelmora-lanczos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "noise.png";
    asBytes.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .pngsave(file.c_str());
    // Sequential access decodes the file as it is read, from top to bottom, so the resampler must
    // ask for its source rows in that order.
    const VImage decoded = VImage::new_from_file(
        file.c_str(), VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    // The pixels must be read before the folder is removed, because decoding happens only now.
    const picture fromFile = toPicture(resizeLanczos3(decoded, 45, 8));
    std::filesystem::remove_all(folder);
    EXPECT_EQ(fromFile.values, expected.values);
}

TEST(lanczosResampler, refusesImpossibleRequests) {
    const VImage small = toImage(randomPicture(4, 4, 1, 2));
    const struct {
        VImage in;
        int width, height;
        // A piece of the expected message, so a request refused for a different reason fails the
        // test.
        const char* cause;
    } cases[] = {
        {small, 0, 5, "between 1 and"},
        {small, 5, 0, "between 1 and"},
        {small, -3, 5, "between 1 and"},
        {small, VIPS_MAX_COORD + 1, 5, "between 1 and"},
        {small, 5, VIPS_MAX_COORD + 1, "between 1 and"},
        {VImage(), 5, 5, "no picture"},
        {small.cast(VIPS_FORMAT_COMPLEX), 5, 5, "complex"},
        {VImage::black(4, 4, VImage::option()->set("bands", 3)).Lab2LabQ(), 5, 5, "coding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.cause);
        try {
            // The result is not read, so the refusal has to come from the call itself and not
            // later, when pixels are made.
            resizeLanczos3(c.in, c.width, c.height);
            ADD_FAILURE() << "accepted";
        } catch (const pelmora::pelmoraError& error) {
            // Only pelmoraError is caught; an exception of an unrelated type leaves the loop and
            // fails the test.
            EXPECT_NE(std::string(error.what()).find(c.cause), std::string::npos) << error.what();
        }
    }
}

}  // namespace
