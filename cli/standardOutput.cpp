// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "standardOutput.hpp"

#include <cerrno>

#include <unistd.h>

namespace pelmora {

// Writes straight to the descriptor, going on after short writes. The first error sticks: later
// calls write nothing and return 0.
std::streamsize checkedOutput::xsputn(const char* bytes, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count && error_ == 0) {
        const ssize_t wrote = ::write(fd_, bytes + done, std::size_t(count - done));
        // A signal that interrupted the write is no failure, so it is tried again.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write of 0 bytes sets no errno; EIO stands in so the loop ends.
            error_ = wrote < 0 ? errno : EIO;
            break;
        }
        done += wrote;
    }
    return done;
}

// No buffer is set, so single characters arrive here.
checkedOutput::int_type checkedOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

}  // namespace pelmora
