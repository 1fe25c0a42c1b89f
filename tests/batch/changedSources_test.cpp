// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// A source removed, replaced or written to after its copy was made: its result is made from the
// copy's pixels, as if nothing had happened, and the batch goes on.
#include "support/testSupport.hpp"

#include "pelmora.hpp"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using namespace pelmora::testing;

enum class change { none, removed, renamedOver, writtenTo };

// Changes b.jpg as the watermark pass begins, after its copy is made.
struct changingObserver : recordingObserver {
    fs::path source;
    fs::path other;  // a different picture
    change how = change::none;
    void watermarkStarted(std::size_t pictures) override {
        recordingObserver::watermarkStarted(pictures);
        if (how == change::removed) fs::remove(source);
        if (how == change::renamedOver) fs::rename(other, source);
        if (how == change::writtenTo) fs::copy_file(other, source, fs::copy_options::overwrite_existing);
    }
};

TEST(changedSources, resultsAreMadeFromTheCopy) {
    const tempDir dir;
    const fs::path mark = dir / "logo.png";
    save(solid(20, 10, {255, 255, 255, 128}), mark);
    struct row {
        const char* what;
        change how;
    };
    const row rows[] = {
        {"unchanged", change::none},
        {"removed", change::removed},
        {"renamed over", change::renamedOver},
        {"written to", change::writtenTo},
    };
    std::string expected;
    int n = 0;
    for (const row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path base = dir.folder("base" + std::to_string(n)), out = dir.folder("out" + std::to_string(n));
        ++n;
        save(quadrants(40, 30), base / "b.jpg");
        save(solid(40, 30, {10, 200, 30}), base / "c.png");
        changingObserver observer;
        observer.source = base / "b.jpg";
        observer.other = dir / ("other" + std::to_string(n) + ".jpg");
        save(solid(40, 30, {0, 0, 255}), observer.other);
        observer.how = row.how;
        const capturedBatch run = captureBatch([&] { imageManager::watermark(base, mark, out, &observer); });
        ASSERT_FALSE(run.error) << *run.error;
        EXPECT_EQ(namesIn(out), (std::set<std::string>{"b.jpg.png", "c.png"}));
        if (row.how == change::none) expected = readBytes(out / "b.jpg.png");
        // The copy's own pixels: the result of the unchanged source, byte for byte.
        EXPECT_EQ(readBytes(out / "b.jpg.png"), expected);
    }
}

}  // namespace
}  // namespace pelmora
