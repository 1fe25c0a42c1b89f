// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/idatEncoder.hpp"

#include "pelmoraError.hpp"
#include "png/idatChunks.hpp"
#include "png/pngRowFilter.hpp"
#include "png/stripDeflater.hpp"
#include "png/stripPlan.hpp"
#include "png/workerPool.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <libdeflate.h>
#include <mutex>
#include <optional>

namespace pelmora {
namespace {

// Enough filtered bytes to tell how a picture deflates, few enough to try both methods quickly.
constexpr std::size_t sampleBytes = std::size_t{64} * 1024;
// Pictures of at least this many raw bytes (32 strips) try a close call again on their first strip.
constexpr std::size_t retryBytes = 32 * idatEncoder::stripBytes;

void swapBytePairs(std::uint8_t* bytes, std::size_t length) {
    for (std::size_t i = 0; i + 1 < length; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

// What each pool thread keeps from strip to strip, whichever picture the strip belongs to.
struct threadTools {
    std::optional<stripDeflater> deflater;
    int level = -1;
    std::vector<std::uint8_t> filtered;

    stripDeflater& deflaterFor(int wanted) {
        if (!deflater || level != wanted) {
            deflater.reset();
            deflater.emplace(wanted);
            level = wanted;
        }
        return *deflater;
    }
};

thread_local threadTools tools;

// Two strips a pool thread keep it busy while the rows come; pictures written side by side share
// that, so that they hold no more between them than one does alone.
std::size_t inFlightShare(const workerPool& pool, unsigned sharers) {
    return std::max<std::size_t>(4, (2 * std::size_t{pool.size()} + 2) / std::max(1u, sharers));
}

}  // namespace

struct idatEncoder::state {
    state(bufferedFdWriter& out, const pixelRows& layout, int level, workerPool& pool, unsigned sharers)
        : layout(layout),
          level(level),
          pool(pool),
          maxInFlight(inFlightShare(pool, sharers)),
          plan(layout),
          chunks(out) {}

    ~state() {
        std::unique_lock lock(mutex);
        stripDone.wait(lock, [&] { return running == 0; });
    }

    void addRows(const std::uint8_t* rows, std::size_t count, std::size_t stride) {
        while (count > 0) {
            std::size_t taken = 0;
            strip* full = plan.addRows(rows, count, stride, taken);
            rows += taken * stride;
            count -= taken;
            if (full != nullptr) submit(full);
        }
    }

    void finish() {
        if (!plan.complete()) throw pelmoraError("the picture has fewer rows than it says");
        while (!inFlight.empty()) writeFinished(true);
    }

    void submit(strip* full) {
        bool now = true;
        {
            std::lock_guard lock(mutex);
            inFlight.push_back(full);
            ++running;
            // Until the first strip has chosen the method, the others wait here rather than on
            // a pool thread that could be compressing another picture meanwhile.
            now = full->index == 0 || method.has_value();
            if (!now) awaitingChoice.push_back(full);
        }
        if (now) pool.submit([this, full] { work(*full); });
        writeFinished(false);
        while (inFlight.size() >= maxInFlight) writeFinished(true);
    }

    // Writes the strips at the front that are done; with `wait`, first waits for the front one.
    void writeFinished(bool wait) {
        while (!inFlight.empty()) {
            strip* front = inFlight.front();
            {
                std::unique_lock lock(mutex);
                if (wait) stripDone.wait(lock, [&] { return front->done; });
                if (!front->done) return;
            }
            inFlight.pop_front();
            wait = false;
            if (front->error) std::rethrow_exception(front->error);
            chunks.write({front->deflated.data(), front->deflatedLength}, front->crc, front->adler,
                         front->filteredLength, front->last);
            plan.recycle(front);
        }
    }

    void work(strip& job) {
        try {
            encode(job);
        } catch (...) {
            job.error = std::current_exception();
        }
        // A first strip that failed before choosing must not leave the others waiting.
        if (job.index == 0) settleMethod(deflateMethod::zlib);
        std::lock_guard lock(mutex);
        job.done = true;
        --running;
        // Under the lock: once `running` is 0 the encoder, and this condition variable, may go.
        stripDone.notify_all();
    }

    void encode(strip& job) {
        const std::size_t rowBytes = layout.rowBytes;
        const std::size_t filteredRow = rowBytes + 1;
        if (layout.sixteenBit) swapBytePairs(job.raw.data(), job.raw.size());

        pngRowFilter filter(rowBytes, layout.bytesPerPixel);
        std::vector<std::uint8_t>& filtered = tools.filtered;
        filtered.resize((job.end - job.first) * filteredRow);
        for (std::size_t row = job.first; row < job.end; ++row) {
            const std::uint8_t* pixels = job.raw.data() + (row - job.rawFrom) * rowBytes;
            filter.filter(pixels, row == 0 ? nullptr : pixels - rowBytes,
                          filtered.data() + (row - job.first) * filteredRow);
        }
        job.filteredLength = filtered.size();
        job.adler = libdeflate_adler32(1, filtered.data(), filtered.size());

        std::size_t produced = 0;
        if (job.index == 0) {
            const auto header = zlibHeader(level);
            if (job.deflated.size() < header.size()) job.deflated.resize(header.size());
            std::memcpy(job.deflated.data(), header.data(), header.size());
            produced = header.size();
        }
        stripDeflater& deflater = tools.deflaterFor(level);
        job.deflatedLength = deflater.deflateStrip(methodFor(job, deflater, filtered), filtered,
                                                   job.last, job.deflated, produced);
        job.crc = libdeflate_crc32(libdeflate_crc32(0, "IDAT", 4), job.deflated.data(), job.deflatedLength);
    }

    // The first strip chooses the picture's method from a sample of its rows, or all of them when
    // the sample is a close call; the others reach the pool only once it has (settleMethod).
    deflateMethod methodFor(const strip& job, stripDeflater& deflater, const std::vector<std::uint8_t>& filtered) {
        if (job.index == 0) {
            deflateMethod chosen = deflateMethod::zlib;
            std::exception_ptr failure;
            try {
                // From the middle of the strip: the first row has no row above to filter against.
                const std::size_t length = std::min(filtered.size(), sampleBytes);
                stripDeflater::choice sampled =
                    deflater.choose(filtered.data() + (filtered.size() - length) / 2, length);
                // Close calls on large pictures are tried again on the whole strip, which predicts
                // the picture better; on a small one that would cost more than it can save.
                if (sampled.nearTie && filtered.size() > length && layout.rowBytes * layout.height >= retryBytes)
                    sampled = deflater.choose(filtered.data(), filtered.size());
                chosen = sampled.method;
            } catch (...) {
                failure = std::current_exception();  // the others must not wait for ever
            }
            settleMethod(chosen);
            if (failure) std::rethrow_exception(failure);
            return chosen;
        }
        std::lock_guard lock(mutex);
        return *method;
    }

    // Sets the method, unless it is set, and hands the strips that waited for it to the pool. Runs
    // on the first strip's thread, which still counts as running, so the encoder is still there.
    void settleMethod(deflateMethod chosen) {
        std::vector<strip*> waited;
        {
            std::lock_guard lock(mutex);
            if (!method) method = chosen;
            waited.swap(awaitingChoice);
        }
        for (strip* next : waited) pool.submit([this, next] { work(*next); });
    }

    const pixelRows layout;
    const int level;
    workerPool& pool;
    // Two strips a thread: the decoder goes on while the first strip chooses the method and while
    // the pool finishes the picture before, where one a thread held it back (photos on 15 cores
    // 0.94x the time, 10 MiB more at the peak; four a thread gain nothing more).
    const std::size_t maxInFlight;

    // Producer side: only the thread that adds rows touches these.
    stripPlan plan;
    idatChunks chunks;
    std::deque<strip*> inFlight;  // submitted and not yet written, in order

    std::mutex mutex;
    std::condition_variable stripDone;
    std::size_t running = 0;  // strips on the pool's threads
    std::optional<deflateMethod> method;
    std::vector<strip*> awaitingChoice;  // submitted before the method was chosen
};

idatEncoder::idatEncoder(bufferedFdWriter& out, const pixelRows& layout, int level, workerPool& pool, unsigned sharers)
    : s(std::make_unique<state>(out, layout, level, pool, sharers)) {}

idatEncoder::~idatEncoder() = default;

void idatEncoder::addRows(const std::uint8_t* rows, std::size_t count, std::size_t stride) {
    s->addRows(rows, count, stride);
}

void idatEncoder::writeReady() { s->writeFinished(false); }

std::size_t idatEncoder::stripsHeld() const { return s->inFlight.size(); }

void idatEncoder::finish() { s->finish(); }

}  // namespace pelmora
