// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/pngWriter.hpp"
#include "outputSettings.hpp"
#include "png/workerPool.hpp"
#include "support/testSupport.hpp"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using pelmora::workerPool;

// PELMORA_THREADS as a test sets it (nothing: unset), and as it was again afterwards.
class threadsVariableSet {
public:
    explicit threadsVariableSet(const char* value) {
        // The old value is copied before the variable changes, because setenv may invalidate the
        // pointer getenv returned.
        if (const char* before = std::getenv(pelmora::threadsVariable)) previous = before;
        set(value);
    }
    ~threadsVariableSet() { set(previous ? previous->c_str() : nullptr); }
    // A copy would restore the variable a second time, perhaps after another test had set it.
    threadsVariableSet(const threadsVariableSet&) = delete;
    threadsVariableSet& operator=(const threadsVariableSet&) = delete;

private:
    static void set(const char* value) {
        if (value != nullptr) ::setenv(pelmora::threadsVariable, value, 1);
        else ::unsetenv(pelmora::threadsVariable);
    }
    // Having no value means the variable was unset, which differs from set but empty; the
    // destructor keeps the two apart.
    std::optional<std::string> previous;
};

TEST(poolThreads, theAskedCountThenPelmoraThreadsThenTheSystem) {
    const unsigned system = pelmora::usableCores();
    struct row {
        unsigned asked;
        const char* variable;  // nullptr: unset
        unsigned threads;      // 0: what the system grants
    };
    // A nonzero request wins whatever the variable holds. Otherwise the variable counts if it is
    // plain digits from 1 to 1024, leading zeros allowed. 4294967297 is 2^32 + 1, which would pass
    // as 1 if cut to 32 bits.
    const row rows[] = {
        {3, "5", 3},        {3, "abc", 3},     {1, nullptr, 1},  {0, "5", 5},   {0, "1", 1},    {0, "1024", 1024},
        {0, "007", 7},      {0, nullptr, 0},   {0, "", 0},       {0, "0", 0},   {0, "-2", 0},   {0, "1025", 0},
        {0, "4294967297", 0}, {0, "99999999999999999999", 0},    {0, "abc", 0}, {0, " 4", 0},   {0, "4 ", 0},
        {0, "+4", 0},       {0, "4.0", 0},     {0, "4x", 0},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(std::to_string(row.asked) + ", " + (row.variable ? '"' + std::string(row.variable) + '"' : "unset"));
        // Made anew in each round, so one row's setting is undone before the next is applied.
        const threadsVariableSet variable(row.variable);
        EXPECT_EQ(pelmora::poolThreads(row.asked), row.threads != 0 ? row.threads : system);
    }
}

TEST(workerPool, aPoolOfNoGivenSizeFollowsPelmoraThreads) {
    const threadsVariableSet variable("3");
    EXPECT_EQ(workerPool().size(), 3u);
    EXPECT_EQ(workerPool(0).size(), 3u);
    EXPECT_EQ(workerPool(2).size(), 2u);
}

TEST(workerPool, runsEveryTaskOnItsOwnThreadsAndDrainsBeforeItEnds) {
    // The counter, mutex and set are declared outside the pool's scope because tasks use them
    // until the pool's destructor has finished.
    std::atomic<int> ran{0};
    std::mutex mutex;
    std::set<std::thread::id> seen;
    {
        workerPool pool(3);
        EXPECT_EQ(pool.size(), 3u);
        for (int i = 0; i < 200; ++i)
            pool.submit([&] {
                ++ran;
                std::lock_guard lock(mutex);
                seen.insert(std::this_thread::get_id());
            });
    }
    EXPECT_EQ(ran.load(), 200);
    // At most three, since a quick thread may take several tasks before another gets its first.
    EXPECT_LE(seen.size(), 3u);
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 0u);
}

TEST(workerPool, oneThreadRunsTasksInOrder) {
    std::vector<int> order;
    {
        workerPool pool(1);
        // The vector needs no lock as long as a single thread runs the tasks. The index is
        // captured by value because the loop moves on before a task runs.
        for (int i = 0; i < 50; ++i) pool.submit([&order, i] { order.push_back(i); });
    }
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

std::string writtenBytes(const vips::VImage& image, const std::filesystem::path& file,
                         const pelmora::pngOptions& options) {
    // Truncation matters because later rounds write to the same names: without it, the tail of a
    // longer earlier file would stay.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    pelmora::writePng(image, fd, options);
    close(fd);
    return pelmora::testing::readBytes(file);
}

TEST(workerPool, picturesWrittenAtOnceOnOneSharedPoolAreTheFilesWrittenAlone) {
    // Two writers feed one pool at the same time, as pictures overlapped in a batch do.
    const vips::VImage grain =
        vips::VImage::gaussnoise(1300, 700, vips::VImage::option()->set("seed", 2)).cast(VIPS_FORMAT_UCHAR);
    // The first band steps from 0 to 81 across the width (1299 / 16, cut down) and the other two
    // are grain, so the pictures differ in band count, height and content.
    const vips::VImage steps = (vips::VImage::xyz(1300, 500)[0] / 16).cast(VIPS_FORMAT_UCHAR).bandjoin({grain.crop(0, 0, 1300, 500), grain.crop(0, 0, 1300, 500)});
    // Rendering to memory first gives all writers the same finished pixels instead of a pipeline
    // computed again for each.
    const std::vector<vips::VImage> pictures{grain.copy_memory(), steps.copy_memory()};
    const pelmora::testing::tempDir dir;
    std::vector<std::string> alone;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        pelmora::pngOptions options;
        options.threads = 1;
        alone.push_back(writtenBytes(pictures[i], dir / ("alone" + std::to_string(i) + ".png"), options));
    }
    workerPool pool(4);
    // Sized before the threads start, so each writer assigns its own element and the vector never
    // reallocates under them.
    std::vector<std::string> together(pictures.size());
    std::vector<std::thread> writers;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < pictures.size(); ++i)
            writers.emplace_back([&, i] {
                pelmora::pngOptions options;
                options.pool = &pool;
                together[i] = writtenBytes(pictures[i], dir / ("together" + std::to_string(i) + ".png"), options);
            });
        for (std::thread& writer : writers) writer.join();
        // A joined thread cannot be joined again, so the next round has to start with an empty
        // list.
        writers.clear();
        for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_TRUE(together[i] == alone[i]) << i;
    }
}

}  // namespace
