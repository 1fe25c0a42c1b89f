#include "png/idatEncoder.hpp"

#include "pelmoraError.hpp"
#include "png/pngRowFilter.hpp"
#include "png/stripDeflater.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <libdeflate.h>
#include <zlib.h>

namespace pelmora {
namespace {

// Enough filtered bytes to tell how a picture deflates, few enough to try several methods quickly.
constexpr std::size_t sampleBytes = 64 * 1024;

void putBigEndian32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// The two zlib header bytes for a 32 KiB window; the level hint is what zlib itself writes.
std::array<std::uint8_t, 2> zlibHeader(int level) {
    const unsigned levelHint = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const unsigned cmf = 0x78;
    unsigned flg = levelHint << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    return {static_cast<std::uint8_t>(cmf), static_cast<std::uint8_t>(flg)};
}

void swapBytePairs(std::uint8_t* bytes, std::size_t length) {
    for (std::size_t i = 0; i + 1 < length; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace

// A run of rows [first, end) with the row above it that its filters need.
struct strip {
    std::size_t index = 0;
    std::size_t first = 0;     // first row deflated by this strip
    std::size_t end = 0;       // one past its last row
    std::size_t rawFrom = 0;   // first row held in `raw`: the row above `first`, if any
    std::size_t rowsHeld = 0;  // rows copied into `raw` so far
    bool last = false;
    std::vector<std::uint8_t> raw;

    bool done = false;
    std::exception_ptr error;
    std::vector<std::uint8_t> deflated;  // IDAT payload (with the zlib header on the first strip)
    std::size_t deflatedLength = 0;      // bytes of `deflated` in use
    std::uint32_t crc = 0;               // of "IDAT" and the payload
    std::uint32_t adler = 0;             // of the strip's filtered rows
    std::size_t filteredLength = 0;
};

struct idatEncoder::state {
    state(bufferedFdWriter& out, const pixelRows& layout, int level, unsigned threads)
        : out(out),
          layout(layout),
          level(level),
          threads(std::max(1u, threads)),
          rowsPerStrip(std::max<std::size_t>(1, stripBytes / std::max<std::size_t>(1, layout.rowBytes))),
          maxInFlight(this->threads + 2) {}

    ~state() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        workAvailable.notify_all();
        for (auto& worker : workers) worker.join();
    }

    strip* newStrip(std::size_t first) {
        strip* next = nullptr;
        {
            std::lock_guard lock(mutex);
            if (!spare.empty()) {
                next = spare.back();
                spare.pop_back();
            }
        }
        if (next == nullptr) next = strips.emplace_back(std::make_unique<strip>()).get();
        next->index = nextIndex++;
        next->first = first;
        next->end = std::min(layout.height, first + rowsPerStrip);
        next->rawFrom = first - (first > 0 ? 1 : 0);
        next->rowsHeld = 0;
        next->last = next->end == layout.height;
        next->raw.resize((next->end - next->rawFrom) * layout.rowBytes);
        next->done = false;
        next->error = nullptr;
        next->deflatedLength = 0;
        return next;
    }

    void addRows(const std::uint8_t* rows, std::size_t count, std::size_t stride) {
        for (std::size_t i = 0; i < count; ++i) {
            if (current == nullptr) {
                if (nextRow >= layout.height) throw pelmoraError("the picture has more rows than it says");
                current = newStrip(nextRow);
            }
            std::memcpy(current->raw.data() + current->rowsHeld * layout.rowBytes, rows + i * stride, layout.rowBytes);
            ++current->rowsHeld;
            ++nextRow;
            if (nextRow == current->end) submitCurrent();
        }
    }

    // Hands the full strip to the workers, after starting the next one with the rows it shares.
    void submitCurrent() {
        strip* full = current;
        current = nullptr;
        if (!full->last) {
            current = newStrip(full->end);
            const std::size_t shared = full->end - current->rawFrom;
            std::memcpy(current->raw.data(), full->raw.data() + full->raw.size() - shared * layout.rowBytes,
                        shared * layout.rowBytes);
            current->rowsHeld = shared;
        }
        {
            std::lock_guard lock(mutex);
            pending.push_back(full);
            inFlight.push_back(full);
            if (workers.size() < threads) workers.emplace_back([this] { work(); });
        }
        workAvailable.notify_one();
        writeFinished(false);
        while (inFlightCount() >= maxInFlight) writeFinished(true);
    }

    std::size_t inFlightCount() {
        std::lock_guard lock(mutex);
        return inFlight.size();
    }

    // Writes the strips at the front that are done; with `wait`, first waits for the front one.
    void writeFinished(bool wait) {
        for (;;) {
            strip* front = nullptr;
            {
                std::unique_lock lock(mutex);
                if (inFlight.empty()) return;
                if (wait) stripDone.wait(lock, [&] { return inFlight.front()->done; });
                if (!inFlight.front()->done) return;
                front = inFlight.front();
                inFlight.pop_front();
            }
            wait = false;
            if (front->error) std::rethrow_exception(front->error);
            writeChunk(*front);
            std::lock_guard lock(mutex);
            spare.push_back(front);
        }
    }

    void writeChunk(const strip& done) {
        adler =
            static_cast<std::uint32_t>(adler32_combine(adler, done.adler, static_cast<z_off_t>(done.filteredLength)));
        std::array<std::uint8_t, 8> header{};
        std::array<std::uint8_t, 4> trailer{};
        std::uint32_t crc = done.crc;
        std::size_t length = done.deflatedLength;
        if (done.last) {
            putBigEndian32(trailer.data(), adler);
            crc = libdeflate_crc32(crc, trailer.data(), 4);
            length += 4;
        }
        putBigEndian32(header.data(), static_cast<std::uint32_t>(length));
        std::memcpy(header.data() + 4, "IDAT", 4);
        out.write(header);
        out.write({done.deflated.data(), done.deflatedLength});
        if (done.last) out.write(trailer);
        std::array<std::uint8_t, 4> crcBytes{};
        putBigEndian32(crcBytes.data(), crc);
        out.write(crcBytes);
    }

    void finish() {
        if (current != nullptr || nextRow != layout.height)
            throw pelmoraError("the picture has fewer rows than it says");
        while (inFlightCount() > 0) writeFinished(true);
    }

    void work() {
        std::optional<stripDeflater> deflater;
        pngRowFilter filter(layout.rowBytes, layout.bytesPerPixel);
        std::vector<std::uint8_t> filtered;
        for (;;) {
            strip* next = nullptr;
            {
                std::unique_lock lock(mutex);
                workAvailable.wait(lock, [&] { return stopping || !pending.empty(); });
                if (stopping) return;
                next = pending.front();
                pending.pop_front();
            }
            try {
                if (!deflater) deflater.emplace(level);
                encode(*next, filter, *deflater, filtered);
            } catch (...) {
                next->error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex);
                next->done = true;
            }
            stripDone.notify_all();
        }
    }

    // The first strip chooses the picture's method from its first bytes; the others wait for it.
    deflateMethod methodFor(const strip& job, stripDeflater& deflater, const std::vector<std::uint8_t>& filtered) {
        std::unique_lock lock(mutex);
        if (job.index == 0) {
            lock.unlock();
            deflateMethod chosen = deflateMethod::zlib;
            std::exception_ptr failure;
            try {
                // From the middle of the strip: the first row has no row above to filter against.
                const std::size_t length = std::min(filtered.size(), sampleBytes);
                chosen = deflater.choose(filtered.data() + (filtered.size() - length) / 2, length);
            } catch (...) {
                failure = std::current_exception();  // the others must not wait for ever
            }
            lock.lock();
            method = chosen;
            methodChosen.notify_all();
            if (failure) std::rethrow_exception(failure);
            methodChosen.notify_all();
        }
        methodChosen.wait(lock, [&] { return method.has_value(); });
        return *method;
    }

    void encode(strip& job, pngRowFilter& filter, stripDeflater& deflater, std::vector<std::uint8_t>& filtered) {
        const std::size_t rowBytes = layout.rowBytes;
        const std::size_t filteredRow = rowBytes + 1;
        if (layout.sixteenBit) swapBytePairs(job.raw.data(), job.raw.size());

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
        job.deflatedLength = deflater.deflateStrip(methodFor(job, deflater, filtered), filtered.data(), filtered.size(),
                                                   job.last, job.deflated, produced);

        job.crc = libdeflate_crc32(libdeflate_crc32(0, "IDAT", 4), job.deflated.data(), job.deflatedLength);
    }

    bufferedFdWriter& out;
    const pixelRows layout;
    const int level;
    const unsigned threads;
    const std::size_t rowsPerStrip;
    const std::size_t maxInFlight;

    // Producer side: only the thread that adds rows touches these.
    strip* current = nullptr;
    std::size_t nextRow = 0;
    std::size_t nextIndex = 0;
    std::uint32_t adler = 1;
    std::vector<std::unique_ptr<strip>> strips;  // owns every strip; guarded by being producer-only

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable stripDone;
    std::condition_variable methodChosen;
    std::optional<deflateMethod> method;
    std::deque<strip*> pending;   // waiting for a worker
    std::deque<strip*> inFlight;  // submitted and not yet written, in order
    std::vector<strip*> spare;    // written, ready for reuse
    std::vector<std::thread> workers;
    bool stopping = false;
};

idatEncoder::idatEncoder(bufferedFdWriter& out, const pixelRows& layout, int level, unsigned threads)
    : s(std::make_unique<state>(out, layout, level, threads)) {}

idatEncoder::~idatEncoder() = default;

void idatEncoder::addRows(const std::uint8_t* rows, std::size_t count, std::size_t stride) {
    s->addRows(rows, count, stride);
}

void idatEncoder::finish() { s->finish(); }

}  // namespace pelmora
