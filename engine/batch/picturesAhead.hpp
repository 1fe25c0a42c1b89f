#pragma once

#include "batch/sourcePixels.hpp"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace pelmora {

// The pixels of one entry as the pass gets them from picturesAhead.
struct aheadPixels {
    std::filesystem::path source;
    sourcePixels pixels;
    // Decoded whole already and checked against the decoder's log; false for a picture too large
    // to hold, left to be decoded while it is written, with the log checked then.
    bool decoded = false;
};

// Decodes the pictures of a pass one ahead of the one being written, on one thread made for the
// pass: while a picture is mixed and compressed on all cores, the next one is decoded (JPEG and
// PNG decoders use one core). Pictures come out in order; a failure comes out as the exception of
// its own picture, when that picture's turn comes, and pictures read ahead of a failure that ends
// the pass are only dropped. libvips keeps one error log for the whole process, so only this
// thread decodes while a pass runs: a picture too large to hold is handed over undecoded, and
// nothing is read ahead of it while it is written.
class picturesAhead {
public:
    using reader = std::function<aheadPixels(std::size_t)>;

    // `read(i)` opens entry i (0 <= i < count) without decoding it and names its source.
    picturesAhead(std::size_t count, reader read);
    // Waits for the picture being decoded, then ends the thread.
    ~picturesAhead();
    picturesAhead(const picturesAhead&) = delete;
    picturesAhead& operator=(const picturesAhead&) = delete;

    // Entry `index`'s pixels, or its failure thrown. Indexes go up; taking one says that the
    // entries before it are done with.
    aheadPixels take(std::size_t index);

    // Decoded pictures larger than this are not held.
    static constexpr std::size_t largestHeld = std::size_t{64} << 20;

private:
    struct result {
        aheadPixels value;
        std::exception_ptr error;
    };
    void work();
    aheadPixels prepare(std::size_t index);

    const std::size_t count;
    const reader read;
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::size_t, result> ready;
    std::size_t handedOut = 0;      // entries before this one have been taken
    bool writingUndecoded = false;  // the entry last taken is decoded while it is written
    bool stopping = false;
    std::thread thread;
};

}  // namespace pelmora
