// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "reading/fileBytes.hpp"

#include "pelmoraError.hpp"
#include "uniqueFd.hpp"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora {

namespace {

// Reads the head, the tail or the whole of a file into a string through a descriptor opened anew
// for each call. The tail and whole-file reads first ask fstat for the size, then all three share
// one loop that reads up to a given count. A failed system call leaves as a cannotRead error
// carrying the path and errno's text. O_NONBLOCK keeps the open from waiting on a FIFO that has no
// writer.
uniqueFd openForReading(const std::filesystem::path& file) {
    uniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) throw cannotRead(file, describeErrno(errno));
    return fd;
}

// One read may return less than asked, so the loop goes on until `count` bytes are in or the file
// ends; a file shorter than `count` gives a shorter string.
std::string readUpTo(const std::filesystem::path& file, int fd, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, bytes.data() + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw cannotRead(file, describeErrno(errno));
        if (got == 0) break;
        done += std::size_t(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

std::string readFileHead(const std::filesystem::path& file, std::size_t count) {
    const uniqueFd fd = openForReading(file);
    return readUpTo(file, fd.get(), count);
}

std::string readFileTail(const std::filesystem::path& file, std::size_t count) {
    const uniqueFd fd = openForReading(file);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw cannotRead(file, describeErrno(errno));
    const auto size = std::size_t(info.st_size);
    // For 100 bytes and a count of 30 this seeks to 70; a file no longer than `count` is read from
    // its start.
    if (size > count && ::lseek(fd.get(), off_t(size - count), SEEK_SET) < 0)
        throw cannotRead(file, describeErrno(errno));
    return readUpTo(file, fd.get(), std::min(size, count));
}

std::string readWholeFile(const std::filesystem::path& file, std::size_t limit) {
    const uniqueFd fd = openForReading(file);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw cannotRead(file, describeErrno(errno));
    if (std::size_t(info.st_size) > limit) throw cannotRead(file, "the file is too large");
    return readUpTo(file, fd.get(), std::size_t(info.st_size));
}

}  // namespace pelmora
