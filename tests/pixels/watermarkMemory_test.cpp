// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A watermark too large for the memory at hand is refused in one plain line.
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <string>

#ifndef __has_feature
#define __has_feature(x) 0
#endif

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;
using namespace std::chrono_literals;

constexpr rlim_t megabyte = 1024 * 1024;

limitedCommandResult runLimited(const fs::path& base, const fs::path& mark, const fs::path& out, rlim_t addressSpace) {
    // One libvips worker and one malloc arena keep the address space the program needs small.
    return runCommandWithin({"env", "VIPS_CONCURRENCY=1", "MALLOC_ARENA_MAX=1", PELMORA_CLI_PATH, base, mark, out}, 60s,
                            [addressSpace] {
                                const rlimit limit{addressSpace, addressSpace};
                                return ::setrlimit(RLIMIT_AS, &limit) == 0;
                            });
}

TEST(watermarkMemory, aWatermarkTooLargeForMemorySaysNotEnoughMemoryOnOneLine) {
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer needs far more address space than any limit here";
#endif
    tempDir dir;
    const fs::path base = dir.folder("base"), out = dir.folder("out");
    // No pictures: the batch only opens the watermark, so the address space it needs is the
    // program's own plus the watermark's.
    save(solid(40, 20, {255, 255, 255, 128}), dir / "small-mark.png");
    // Compresses to a few hundred KB, decodes to 256 MB.
    solid(8000, 8000, {200, 30, 30, 128}).pngsave((dir / "huge-mark.png").c_str(),
                                                   vips::VImage::option()->set("compression", 1));

    // The least address space (in steps of 50 MB) in which the batch with a small watermark runs
    // here; 100 MB more is far from room for 8000 x 8000 RGBA pixels (256 MB).
    rlim_t enough = 0;
    for (rlim_t space = 150 * megabyte; space <= 2000 * megabyte && enough == 0; space += 50 * megabyte) {
        fs::remove_all(out);
        fs::create_directory(out);
        if (runLimited(base, dir / "small-mark.png", out, space).exitCode == 0) enough = space;
    }
    ASSERT_NE(enough, 0u) << "no limit lets even a small batch run";

    fs::remove_all(out);
    fs::create_directory(out);
    const limitedCommandResult huge = runLimited(base, dir / "huge-mark.png", out, enough + 100 * megabyte);
    EXPECT_FALSE(huge.timedOut);
    EXPECT_EQ(huge.exitCode, 1) << huge.err;
    const std::string line = "pelmora-cli: cannot read " + (dir / "huge-mark.png").native() + ": not enough memory\n";
    EXPECT_NE(huge.err.find(line), std::string::npos) << huge.err;
    EXPECT_EQ(std::count(huge.err.begin(), huge.err.end(), '\n'), 2) << "the error and the summary:\n" << huge.err;
}

}  // namespace
}  // namespace pelmora
