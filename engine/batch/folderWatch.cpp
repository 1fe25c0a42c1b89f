// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/folderWatch.hpp"

#include "pelmoraError.hpp"

#include <array>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/inotify.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// A file closed and not written again for this long is complete: long enough for a copy made in
// several goes, short enough that an upload is marked at once.
constexpr auto quietAfterWrite = std::chrono::milliseconds(400);

}  // namespace

folderWatch::folderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (!fd_) throw pelmoraError("cannot watch " + displayPath(folder) + ": " + describeErrno(errno));
    // A write reopens the wait; only a close after writing or a move in completes a file.
    if (::inotify_add_watch(fd_.get(), folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_ONLYDIR) < 0)
        throw cannotReadFolder(folder, "it cannot be watched: " + describeErrno(errno));
}

void folderWatch::readEvents(std::chrono::milliseconds wait) {
    pollfd ready{.fd = fd_.get(), .events = POLLIN, .revents = 0};
    if (::poll(&ready, 1, int(wait.count())) <= 0) return;
    alignas(inotify_event) std::array<char, std::size_t{64} << 10> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof event;
            at += ssize_t(sizeof event + event.len);
            if (event.len == 0 || (event.mask & IN_ISDIR) != 0) continue;
            const fs::path file(name);
            if ((event.mask & IN_MODIFY) != 0) {
                // Still being written: it waits for its close again.
                if (const auto found = lastWrite_.find(file); found != lastWrite_.end())
                    found->second = clock::time_point::max();
                else
                    lastWrite_.emplace(file, clock::time_point::max());
                continue;
            }
            lastWrite_[file] = clock::now();
        }
    }
}

std::vector<fs::path> folderWatch::completed(std::chrono::milliseconds wait) {
    readEvents(wait);
    std::vector<fs::path> names;
    const auto now = clock::now();
    for (auto it = lastWrite_.begin(); it != lastWrite_.end();) {
        if (it->second != clock::time_point::max() && now - it->second >= quietAfterWrite) {
            names.push_back(it->first);
            it = lastWrite_.erase(it);
        } else {
            ++it;
        }
    }
    return names;
}

}  // namespace pelmora
