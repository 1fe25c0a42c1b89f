#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace pelmora {

// Buffered writes to a file descriptor that the caller owns. Partial writes and EINTR are retried;
// any other failure throws pelmoraError with the cause in words ("no space left on the disk").
class bufferedFdWriter {
public:
    explicit bufferedFdWriter(int fd, std::size_t bufferSize = 1 << 20);

    void write(std::span<const std::uint8_t> bytes);
    // Hands everything buffered to the kernel; does not fsync.
    void flush();

private:
    void writeAll(std::span<const std::uint8_t> bytes);

    int fd;
    // Not zeroed: only the pages written to take memory, and a small file writes few.
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t size;
    std::size_t used = 0;
};

// While one lives, bytes that this thread's writers hand to the kernel wait for `before` first: a
// batch that computes a picture ahead of its turn lets the files before it reach the disk first, so
// that a disk that fills up fails the same file as when pictures are written one by one.
// `before` must not throw; the writes it makes itself do not wait for it again.
class earlierWritesFirst {
public:
    explicit earlierWritesFirst(std::function<void()> before);
    ~earlierWritesFirst();
    earlierWritesFirst(const earlierWritesFirst&) = delete;
    earlierWritesFirst& operator=(const earlierWritesFirst&) = delete;

    // Called by writers (ours and the savers') just before they write to a file.
    static void waitForThem();

private:
    std::function<void()> before;
    earlierWritesFirst* previous;
    bool running = false;
};

}  // namespace pelmora
