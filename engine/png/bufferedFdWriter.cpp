// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/bufferedFdWriter.hpp"

#include "pelmoraError.hpp"

#include <cerrno>
#include <cstring>
#include <utility>
#include <unistd.h>

namespace pelmora {

bufferedFdWriter::bufferedFdWriter(int fd, std::function<void()> beforeWriting, std::size_t bufferSize)
    : fd(fd),
      beforeWriting(std::move(beforeWriting)),
      buffer(std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize)),
      size(bufferSize) {}

void bufferedFdWriter::write(std::span<const std::uint8_t> bytes) {
    // An empty span may carry a null pointer, which memcpy must never see.
    if (bytes.empty()) return;
    if (bytes.size() > size - used) {
        flush();
        // Large pieces go straight to the kernel rather than through the buffer.
        if (bytes.size() >= size) {
            writeAll(bytes);
            return;
        }
    }
    std::memcpy(buffer.get() + used, bytes.data(), bytes.size());
    used += bytes.size();
}

void bufferedFdWriter::flush() {
    writeAll({buffer.get(), used});
    used = 0;
}

void bufferedFdWriter::writeAll(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty() && beforeWriting) std::exchange(beforeWriting, nullptr)();
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw pelmoraError(describeErrno(errno));
        }
        // A zero-byte write of a non-empty buffer would loop forever; treat it as a full disk.
        if (written == 0) throw pelmoraError(describeErrno(ENOSPC));
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

}  // namespace pelmora
