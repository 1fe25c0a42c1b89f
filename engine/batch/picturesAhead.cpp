/*
 * A worker thread and the pass exchange pictures through the `ready` map, guarded by one mutex and
 * one condition variable. The worker decodes outside the lock and stores either pixels or an
 * exception; take() drops older results, waits for its own index and moves that result out.
 * `handedOut` paces the worker: after take(0) it is 1, so entry 1 may be decoded but entry 2 may
 * not.
 */
#include "batch/picturesAhead.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"

#include <algorithm>

namespace pelmora {

// `thread` is the last member declared, so the mutex, the map and the flags exist before work()
// uses them.
picturesAhead::picturesAhead(std::size_t count, reader read)
    : count(count), read(std::move(read)), thread([this] { work(); }) {}

picturesAhead::~picturesAhead() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

aheadPixels picturesAhead::prepare(std::size_t index) {
    aheadPixels ahead = read(index);
    const vips::VImage& image = ahead.pixels.image;
    const auto bytes =
        static_cast<std::size_t>(VIPS_IMAGE_SIZEOF_LINE(image.get_image())) * static_cast<std::size_t>(image.height());
    // A 5000 x 4000 picture with 3 bytes a pixel takes 60,000,000 bytes and is decoded here; at
    // 6000 x 4000 it takes 72,000,000, above the limit of 67,108,864, and goes out undecoded.
    if (bytes > largestHeld) return ahead;
    try {
        ahead.pixels.image = decodeNow(image);
    } catch (const vips::VError& error) {
        throw pelmoraError("cannot read " + displayPath(ahead.source) + ": damaged picture (" + oneLine(error.what()) +
                           ")");
    }
    ahead.decoded = true;
    return ahead;
}

void picturesAhead::work() {
    for (std::size_t next = 0; next < count; ++next) {
        {
            // At most one picture ahead of the one being written, and none beside an undecoded one.
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stopping || (next <= handedOut && !writingUndecoded); });
            if (stopping) return;
            if (next < handedOut) continue;  // passed over by the pass
        }
        result made;
        try {
            made.value = prepare(next);
        } catch (...) {
            made.error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex);
            ready.emplace(next, std::move(made));
        }
        changed.notify_all();
    }
}

aheadPixels picturesAhead::take(std::size_t index) {
    std::unique_lock lock(mutex);
    // The entries before this one are done with, whether they were written or passed over.
    writingUndecoded = false;
    // Raising this before the wait lets the worker pass over skipped entries; otherwise it would
    // stay at the first of them and never reach `index`.
    handedOut = std::max(handedOut, index);
    ready.erase(ready.begin(), ready.lower_bound(index));
    changed.notify_all();
    changed.wait(lock, [&] { return ready.count(index) != 0; });
    result made = std::move(ready.at(index));
    ready.erase(index);
    handedOut = index + 1;
    // A failed entry has no pixels left to decode, so it does not hold the worker back.
    writingUndecoded = !made.error && !made.value.decoded;
    changed.notify_all();
    lock.unlock();
    if (made.error) std::rethrow_exception(made.error);
    return std::move(made.value);
}

}  // namespace pelmora
