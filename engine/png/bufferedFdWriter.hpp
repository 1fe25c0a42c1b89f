#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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
    std::vector<std::uint8_t> buffer;
    std::size_t used = 0;
};

}  // namespace pelmora
