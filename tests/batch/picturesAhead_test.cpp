#include "batch/picturesAhead.hpp"
#include "pelmoraError.hpp"
#include "support/testSupport.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using pelmora::aheadPixels;
using pelmora::picturesAhead;

// Picture i is a solid grey of value i; the ones in `failing` cannot be read.
struct fakeReads {
    std::vector<bool> failing;
    std::atomic<int> reads{0};
    std::atomic<int> furthest{-1};

    aheadPixels operator()(std::size_t index) {
        ++reads;
        furthest = std::max(furthest.load(), static_cast<int>(index));
        if (failing[index]) throw pelmora::pelmoraError("cannot read " + std::to_string(index));
        return {std::to_string(index), {pelmora::testing::solid(8, 8, {double(index)}), "png", ""}};
    }
};

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

TEST(picturesAhead, givesEachPictureDecodedInOrderAndItsFailureAtItsTurn) {
    fakeReads reads{{false, false, true, false}};
    picturesAhead ahead(4, std::ref(reads));
    for (std::size_t i = 0; i < 4; ++i) {
        if (i == 2) {
            EXPECT_THROW(ahead.take(i), pelmora::pelmoraError);
            continue;
        }
        const aheadPixels taken = ahead.take(i);
        EXPECT_TRUE(taken.decoded);
        EXPECT_EQ(taken.source, std::to_string(i));
        EXPECT_EQ(pelmora::testing::pixelAt(taken.pixels.image, 3, 3)[0], double(i));
    }
    EXPECT_EQ(reads.reads.load(), 4);
}

TEST(picturesAhead, readsOnlyOnePictureAheadOfTheOneBeingWritten) {
    fakeReads reads{std::vector<bool>(10, false)};
    picturesAhead ahead(10, std::ref(reads));
    settle();
    EXPECT_LE(reads.furthest.load(), 0);  // nothing taken yet: only the first is read
    ahead.take(0);
    settle();
    EXPECT_LE(reads.furthest.load(), 1);
    ahead.take(1);
    ahead.take(2);
    settle();
    EXPECT_LE(reads.furthest.load(), 3);
}

TEST(picturesAhead, endingEarlyDropsWhatWasReadAhead) {
    // A pass that fails or is stopped at the second picture leaves the rest unread.
    fakeReads reads{std::vector<bool>(50, false)};
    {
        picturesAhead ahead(50, std::ref(reads));
        ahead.take(0);
        ahead.take(1);
    }
    EXPECT_LE(reads.reads.load(), 3);
}

TEST(picturesAhead, aPictureTooLargeToHoldIsHandedOverUndecodedAndAloneWhileItIsWritten) {
    // 5000 x 5000 x 3 bytes is over the limit; the lazy black picture is never computed here.
    std::atomic<int> reads{0};
    picturesAhead ahead(3, [&](std::size_t index) {
        ++reads;
        const int side = index == 0 ? 5000 : 8;
        return aheadPixels{"x", {vips::VImage::black(side, side, vips::VImage::option()->set("bands", 3)), "png", ""}};
    });
    const aheadPixels large = ahead.take(0);
    EXPECT_FALSE(large.decoded);
    settle();
    EXPECT_LE(reads.load(), 1);  // nothing is decoded beside it
    EXPECT_TRUE(ahead.take(1).decoded);
    EXPECT_TRUE(ahead.take(2).decoded);
}

}  // namespace
