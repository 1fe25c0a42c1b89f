// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// Marks that read on any picture: the colour chosen by the light under the mark, and the shadow
// and plate laid beneath it, each where it belongs.
#include "support/testSupport.hpp"

#include "batch/filledTextMarks.hpp"
#include "pixels/compositing.hpp"
#include "pixels/contrastColour.hpp"
#include "pixels/markDecoration.hpp"
#include "pixels/textWatermark.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using namespace pelmora::testing;
using vips::VImage;
using colour = std::array<std::uint8_t, 3>;

constexpr colour white{255, 255, 255};
constexpr colour black{0, 0, 0};

// Black on the left half, white on the right.
VImage split(int width, int height) {
    return solid(width / 2, height, {0, 0, 0}).join(solid(width - width / 2, height, {255, 255, 255}), VIPS_DIRECTION_HORIZONTAL);
}

watermarkPlacement credit(colourChoice colouring, watermarkPosition position, colour given = white) {
    watermarkPlacement placement;
    placement.text = "© Ana";
    placement.size = 20;
    placement.position = position;
    placement.colouring = colouring;
    placement.colour = given;
    return placement;
}

struct colourCase {
    const char* what;
    VImage picture;
    watermarkPlacement placement;
    colour chosen;
};

TEST(readableMarks, theColourStandsOutFromThePictureUnderTheMark) {
    const VImage grey = solid(200, 100, {119, 119, 119});
    const std::vector<colourCase> cases{
        {"white picture", solid(200, 100, {255, 255, 255}), credit(colourChoice::blackOrWhite, watermarkPosition::center), black},
        {"black picture", solid(200, 100, {0, 0, 0}), credit(colourChoice::blackOrWhite, watermarkPosition::center), white},
        {"grey picture with alpha", solid(200, 100, {250, 250, 250, 128}),
         credit(colourChoice::blackOrWhite, watermarkPosition::center), black},
        {"split, on the black side", split(200, 100), credit(colourChoice::blackOrWhite, watermarkPosition::bottomLeft), white},
        {"split, on the white side", split(200, 100), credit(colourChoice::blackOrWhite, watermarkPosition::bottomRight), black},
        {"given yellow on black", solid(200, 100, {0, 0, 0}),
         credit(colourChoice::givenOrComplement, watermarkPosition::center, {255, 255, 0}), {255, 255, 0}},
        {"given yellow on white: its complement", solid(200, 100, {255, 255, 255}),
         credit(colourChoice::givenOrComplement, watermarkPosition::center, {255, 255, 0}), {0, 0, 255}},
        // Mid grey and its complement both fall short of 3:1 on mid grey: black or white instead.
        {"given grey on grey", grey, credit(colourChoice::givenOrComplement, watermarkPosition::center, {128, 128, 128}), black},
        {"fixed", solid(200, 100, {255, 255, 255}), credit(colourChoice::fixed, watermarkPosition::center), white},
    };
    for (const colourCase& row : cases) {
        const filledTextMarks marks(row.placement);
        const filledTextMarks::chosen mark = marks.markFor(row.picture, {.file = "p.png", .position = 1});
        ASSERT_TRUE(mark.image) << row.what;
        EXPECT_EQ(mark.placement.colour, row.chosen) << row.what;
        if (row.placement.colouring == colourChoice::fixed) continue;
        const double under = luminanceUnder(row.picture, coveredRects(row.picture, *mark.image, mark.placement));
        EXPECT_GE(contrastRatio(relativeLuminance(mark.placement.colour), under), leastContrast) << row.what;
    }
}

// The marked pixels on the split picture: dark glyphs on the white side, light ones on the black.
TEST(readableMarks, theChosenColourIsTheOneDrawn) {
    const VImage picture = split(400, 200);
    for (const auto& [position, x] : {std::pair{watermarkPosition::left, 0}, std::pair{watermarkPosition::right, 200}}) {
        watermarkPlacement placement = credit(colourChoice::blackOrWhite, position);
        placement.text = "█";
        placement.outline = 0;
        placement.margin = 0;
        const VImage marked = filledTextMarks(placement).apply(picture, {.file = "p.png"}).image.copy_memory();
        const VImage side = marked.extract_area(x, 0, 200, 200);
        const bool onBlack = x == 0;
        // The glyph covers some of its side in the other shade.
        EXPECT_GT(onBlack ? side.max() : 255 - side.min(), 200) << x;
        EXPECT_EQ(onBlack ? side.min() : side.max(), onBlack ? 0 : 255) << x;
    }
}

// A square mark 40 pixels wide, white (so its shadow and plate are black), on its own canvas.
VImage squareMask() { return solid(40, 40, {1.0}, VIPS_FORMAT_FLOAT); }
VImage whiteSquare() { return solid(40, 40, {255, 255, 255}).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)); }

double alphaAt(const watermarkImage& mark, int x, int y) { return pixelAt(mark.colour(), x, y)[3]; }
double redAt(const watermarkImage& mark, int x, int y) {
    const std::vector<double> pixel = pixelAt(mark.colour(), x, y);
    return pixel[3] > 0 ? pixel[0] / pixel[3] : -1;
}

TEST(readableMarks, theShadowFallsBelowAndRightOfTheMark) {
    const watermarkImage mark =
        decoratedMark(whiteSquare(), squareMask(), {.shadow = true, .plate = false, .shade = 0, .unit = 40});
    // 2 pixels of offset and a blur of 2: 8 pixels of room on every side.
    ASSERT_EQ(mark.colour().width(), 56);
    EXPECT_DOUBLE_EQ(alphaAt(mark, 28, 28), 1.0);
    EXPECT_NEAR(redAt(mark, 28, 28), 1.0, 1e-3);
    struct probe {
        const char* where;
        int x, y;
        bool shaded;
    };
    for (const probe& at : {probe{"below", 28, 49, true}, probe{"right", 49, 28, true}, probe{"below right", 48, 48, true},
                            probe{"above", 28, 6, false}, probe{"left", 6, 28, false}, probe{"above left", 7, 7, false}}) {
        if (at.shaded) {
            EXPECT_GT(alphaAt(mark, at.x, at.y), 0.2) << at.where;
            EXPECT_NEAR(redAt(mark, at.x, at.y), 0.0, 1e-3) << at.where;
        } else {
            EXPECT_LT(alphaAt(mark, at.x, at.y), 0.02) << at.where;
        }
    }
}

TEST(readableMarks, thePlateIsARoundedHalfClearRectangleAroundTheMark) {
    const watermarkImage mark =
        decoratedMark(whiteSquare(), squareMask(), {.shadow = false, .plate = true, .shade = 0, .unit = 40});
    // 12 pixels of padding, corners of 14.
    ASSERT_EQ(mark.colour().width(), 64);
    struct probe {
        const char* where;
        int x, y;
        double alpha;
        double red;
    };
    for (const probe& at : {probe{"mark", 32, 32, 1.0, 1.0}, probe{"left padding", 2, 32, 0.5, 0.0},
                            probe{"top padding", 32, 1, 0.5, 0.0}, probe{"corner", 0, 0, 0.0, -1},
                            probe{"bottom right corner", 63, 63, 0.0, -1}}) {
        EXPECT_NEAR(alphaAt(mark, at.x, at.y), at.alpha, 1e-3) << at.where;
        if (at.red >= 0) EXPECT_NEAR(redAt(mark, at.x, at.y), at.red, 1e-3) << at.where;
    }
}

// A dark logo gets a light shadow; a logo without either is left as it was.
TEST(readableMarks, logosTakeTheShadeThatSetsThemOff) {
    const VImage blackSquare = solid(40, 40, {0, 0, 0}).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const watermarkImage logo = watermarkImage::fromColourAndMask(blackSquare, squareMask());
    watermarkPlacement placement;
    placement.shadow = true;
    watermarkImage shadowed = logo;
    try {
        shadowed = decoratedLogo(logo, placement);
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    EXPECT_GT(alphaAt(shadowed, 28, 49), 0.2);
    EXPECT_NEAR(redAt(shadowed, 28, 49), 1.0, 1e-3);
    EXPECT_NEAR(redAt(shadowed, 28, 28), 0.0, 1e-3);
    const watermarkImage plain = decoratedLogo(logo, watermarkPlacement{});
    EXPECT_EQ(plain.colour().width(), 40);
}

// The outline's width: none at 0, wider as asked; the default is the thin one of before.
TEST(readableMarks, theOutlineIsAsWideAsAsked) {
    watermarkPlacement placement;
    placement.text = "I";
    const auto width = [&](std::optional<double> outline) {
        placement.outline = outline;
        return renderTextWatermark(placement).colour().width();
    };
    const int none = width(0.0);
    const int thin = width(std::nullopt);
    const int wide = width(10.0);
    EXPECT_LT(none, thin);
    EXPECT_LT(thin, wide);
    // 10 % of a line's height on each side, the line drawn about 256 pixels high.
    EXPECT_NEAR(wide - none, 2 * 0.10 * 256, 12);
}

}  // namespace
}  // namespace pelmora
