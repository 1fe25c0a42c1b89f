// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

#include <unistd.h>

namespace pelmora {

// Owns a file descriptor and closes it once.
class uniqueFd {
public:
    uniqueFd() = default;
    explicit uniqueFd(int fd) : fd_(fd) {}
    uniqueFd(uniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    uniqueFd& operator=(uniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    uniqueFd(const uniqueFd&) = delete;
    uniqueFd& operator=(const uniqueFd&) = delete;
    ~uniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now and reports close's own result, which can carry a delayed write error.
    int close() { return ::close(std::exchange(fd_, -1)); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

}  // namespace pelmora
