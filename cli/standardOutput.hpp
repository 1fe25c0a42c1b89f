// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <streambuf>

namespace pelmora {

// Standard output written straight to its descriptor, keeping the first write failure (errno), so
// that skip lines lost on a full disk or a closed pipe make the run fail instead of vanishing.
class checkedOutput : public std::streambuf {
public:
    explicit checkedOutput(int fd) : fd_(fd) {}

    // 0 while every write has succeeded.
    int firstError() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;

private:
    int fd_;
    int error_ = 0;
};

}  // namespace pelmora
