// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/cpuQuota.hpp"

#include "uniqueFd.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora {

namespace {

namespace fs = std::filesystem;

// A cgroup file is one line; a mount table of thousands of mounts stays well below the second.
constexpr std::size_t cgroupFileLimit = std::size_t{64} << 10;
constexpr std::size_t mountTableLimit = std::size_t{16} << 20;

// A regular file's text, or nothing. Opened without blocking, so that a FIFO where a cgroup file
// should be cannot hold the batch up; anything larger than `limit` is not such a file either.
std::optional<std::string> fileText(const fs::path& file, std::size_t limit) {
    const uniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    std::string text;
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return text;
        text.append(buffer.data(), static_cast<std::size_t>(got));
        if (text.size() > limit) return std::nullopt;
    }
}

// The pieces of `text` between `separator`s, empty ones included.
std::vector<std::string_view> piecesOf(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

// The words of `text` between blanks and line ends.
std::vector<std::string_view> wordsOf(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    std::vector<std::string_view> words;
    for (std::size_t start = text.find_first_not_of(blanks); start != std::string_view::npos;) {
        const std::size_t end = std::min(text.find_first_of(blanks, start), text.size());
        words.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(blanks, end);
    }
    return words;
}

bool holdsPiece(std::string_view text, char separator, std::string_view wanted) {
    const std::vector<std::string_view> pieces = piecesOf(text, separator);
    return std::find(pieces.begin(), pieces.end(), wanted) != pieces.end();
}

std::optional<std::uint64_t> wholeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// `quota` microseconds of CPU time in every `period` as whole threads, rounded up.
std::optional<unsigned> threadsFor(std::uint64_t quota, std::uint64_t period) {
    if (quota == 0 || period == 0) return std::nullopt;
    const std::uint64_t threads = quota / period + (quota % period != 0 ? 1 : 0);
    return static_cast<unsigned>(std::min<std::uint64_t>(threads, UINT_MAX));
}

std::optional<unsigned> tighter(std::optional<unsigned> a, std::optional<unsigned> b) {
    if (a && b) return std::min(*a, *b);
    return a ? a : b;
}

// cgroup v2: cpu.max holds "max 100000" or "200000 100000" (quota and period in microseconds).
std::optional<unsigned> cpuMaxThreads(const fs::path& cgroup) {
    const std::optional<std::string> text = fileText(cgroup / "cpu.max", cgroupFileLimit);
    if (!text) return std::nullopt;
    const std::vector<std::string_view> words = wordsOf(*text);
    if (words.size() != 2) return std::nullopt;
    const std::optional<std::uint64_t> quota = wholeNumber(words[0]), period = wholeNumber(words[1]);
    if (!quota || !period) return std::nullopt;
    return threadsFor(*quota, *period);
}

std::optional<std::uint64_t> numberIn(const fs::path& file) {
    const std::optional<std::string> text = fileText(file, cgroupFileLimit);
    if (!text) return std::nullopt;
    const std::vector<std::string_view> words = wordsOf(*text);
    return words.size() == 1 ? wholeNumber(words[0]) : std::nullopt;
}

// cgroup v1: a quota of -1 is none, which wholeNumber refuses as it refuses any other sign.
std::optional<unsigned> cfsThreads(const fs::path& cgroup) {
    const std::optional<std::uint64_t> quota = numberIn(cgroup / "cpu.cfs_quota_us");
    if (!quota) return std::nullopt;
    const std::optional<std::uint64_t> period = numberIn(cgroup / "cpu.cfs_period_us");
    return period ? threadsFor(*quota, *period) : std::nullopt;
}

// The names of a cgroup path, or nothing when it climbs ("/../x" names a cgroup outside this
// process's namespace, which no mount of ours shows).
std::optional<std::vector<std::string_view>> namesOf(std::string_view cgroupPath) {
    std::vector<std::string_view> names;
    for (const std::string_view name : piecesOf(cgroupPath, '/')) {
        if (name == "..") return std::nullopt;
        if (!name.empty() && name != ".") names.push_back(name);
    }
    return names;
}

// Where the cgroup `cgroupPath` is under the mount, relative to its directory; nothing when the
// mount does not show it.
std::optional<fs::path> placeUnder(const cgroupMount& mount, std::string_view cgroupPath) {
    const auto names = namesOf(cgroupPath);
    const auto rootNames = namesOf(mount.root.native());
    if (!names || !rootNames || rootNames->size() > names->size() ||
        !std::equal(rootNames->begin(), rootNames->end(), names->begin()))
        return std::nullopt;
    fs::path place;
    for (auto name = names->begin() + static_cast<long>(rootNames->size()); name != names->end(); ++name)
        place /= fs::path(*name);
    return place;
}

using levelQuota = std::optional<unsigned> (*)(const fs::path&);

// The tightest quota of the cgroup and every ancestor the mount shows.
std::optional<unsigned> tightestUpwards(const cgroupMount& mount, std::string_view cgroupPath, levelQuota quotaOf) {
    std::optional<fs::path> place = placeUnder(mount, cgroupPath);
    if (mount.directory.empty() || !place) return std::nullopt;
    std::optional<unsigned> tightest;
    for (;;) {
        tightest = tighter(tightest, quotaOf(mount.directory / *place));
        if (place->empty()) return tightest;
        *place = place->parent_path();
    }
}

// The cgroup path on the line of /proc/self/cgroup for the unified hierarchy ("0::/a/b") or for
// the v1 one that holds the cpu controller ("2:cpu,cpuacct:/a/b").
std::optional<std::string_view> cgroupPathIn(std::string_view membership, bool unified) {
    for (const std::string_view line : piecesOf(membership, '\n')) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view id = line.substr(0, first), controllers = line.substr(first + 1, second - first - 1);
        const bool matches = unified ? id == "0" && controllers.empty() : holdsPiece(controllers, ',', "cpu");
        if (matches) return line.substr(second + 1);
    }
    return std::nullopt;
}

bool octalEscapeAt(std::string_view field, std::size_t at) {
    const std::string_view digits = field.substr(at + 1, 3);
    return field[at] == '\\' && digits.size() == 3 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; });
}

// A mount table field with its octal escapes ("\040" for a space) made bytes again.
std::string unescaped(std::string_view field) {
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (!octalEscapeAt(field, at)) {
            text.push_back(field[at]);
            continue;
        }
        text.push_back(
            static_cast<char>((field[at + 1] - '0') * 64 + (field[at + 2] - '0') * 8 + (field[at + 3] - '0')));
        at += 3;
    }
    return text;
}

cgroupMounts usualMounts() {
    std::error_code error;
    const fs::path joined = "/sys/fs/cgroup/cpu,cpuacct";
    return {{"/sys/fs/cgroup"}, {fs::exists(joined, error) ? joined : fs::path("/sys/fs/cgroup/cpu")}};
}

}  // namespace

cgroupMounts cgroupMountsIn(std::string_view mountInfo) {
    cgroupMounts mounts;
    for (const std::string_view line : piecesOf(mountInfo, '\n')) {
        // "id parent major:minor root mount-point options [optional fields] - type source super-options"
        const std::vector<std::string_view> fields = wordsOf(line);
        if (fields.size() < 10) continue;
        const auto dash = std::find(fields.begin() + 6, fields.end(), "-");
        if (fields.end() - dash < 4) continue;
        const std::string_view type = dash[1], superOptions = dash[3];
        const cgroupMount mount{unescaped(fields[4]), unescaped(fields[3])};
        if (type == "cgroup2" && mounts.unified.directory.empty()) mounts.unified = mount;
        if (type == "cgroup" && holdsPiece(superOptions, ',', "cpu") && mounts.cpu.directory.empty())
            mounts.cpu = mount;
    }
    return mounts;
}

std::optional<unsigned> quotaThreads(std::string_view membership, const cgroupMounts& mounts) {
    std::optional<unsigned> threads;
    if (const auto path = cgroupPathIn(membership, true))
        threads = tighter(threads, tightestUpwards(mounts.unified, *path, cpuMaxThreads));
    if (const auto path = cgroupPathIn(membership, false))
        threads = tighter(threads, tightestUpwards(mounts.cpu, *path, cfsThreads));
    return threads;
}

std::optional<unsigned> processQuotaThreads() {
    const std::optional<std::string> membership = fileText("/proc/self/cgroup", cgroupFileLimit);
    if (!membership) return std::nullopt;
    const std::optional<std::string> mountInfo = fileText("/proc/self/mountinfo", mountTableLimit);
    return quotaThreads(*membership, mountInfo ? cgroupMountsIn(*mountInfo) : usualMounts());
}

}  // namespace pelmora
