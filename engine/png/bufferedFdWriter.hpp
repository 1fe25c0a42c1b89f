// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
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
    // `beforeWriting` runs once, before the first byte reaches the kernel.
    explicit bufferedFdWriter(int fd, std::function<void()> beforeWriting = nullptr, std::size_t bufferSize = 1 << 20);

    void write(std::span<const std::uint8_t> bytes);
    // Hands everything buffered to the kernel; does not fsync.
    void flush();

private:
    void writeAll(std::span<const std::uint8_t> bytes);

    int fd;
    std::function<void()> beforeWriting;
    // Not zeroed: only the pages written to take memory, and a small file writes few.
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t size;
    std::size_t used = 0;
};

}  // namespace pelmora
