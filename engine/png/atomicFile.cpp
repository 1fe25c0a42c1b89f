// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/atomicFile.hpp"

#include "pelmoraError.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view temporaryPrefix = ".pelmora-";
constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::size_t temporaryRandomLength = 6;

fs::path folderOf(const fs::path& target) {
    fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Hidden, and not ending in ".png", so even a pass of an older version never takes it for a picture.
fs::path randomTemporaryName(const fs::path& folder) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name(temporaryPrefix);
    for (std::size_t i = 0; i < temporaryRandomLength; ++i) name += letters[random() % (sizeof letters - 1)];
    name += temporarySuffix;
    return folder / name;
}

std::string procPathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An unnamed file gets a name through /proc (`viaProc`, its procPathOf) when this process may not
// link by descriptor. Only system calls: this runs inside a temporaryFileChange.
int linkUnnamed(int fd, const fs::path& name, const std::string& viaProc) {
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return -1;
    return ::linkat(AT_FDCWD, viaProc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
}

// Why no file could be made or named in `folder`: the folder's own trouble where it has one (it
// may have gone while the file was being written).
std::string whyNotIn(const fs::path& folder, int error) {
    std::error_code ignored;
    if (error == ENOENT && !fs::exists(folder, ignored)) return "the folder " + displayPath(folder) + " does not exist";
    if (error == ENOTDIR) return displayPath(folder) + " is not a folder";
    return describeErrno(error);
}

}  // namespace

bool isTemporaryName(const fs::path& name) {
    std::string_view text = name.native();
    if (text.size() >= 4 && text.substr(text.size() - 4) == ".png") text.remove_suffix(4);
    if (text.size() != temporaryPrefix.size() + temporaryRandomLength + temporarySuffix.size()) return false;
    if (text.substr(0, temporaryPrefix.size()) != temporaryPrefix) return false;
    if (text.substr(text.size() - temporarySuffix.size()) != temporarySuffix) return false;
    const std::string_view random = text.substr(temporaryPrefix.size(), temporaryRandomLength);
    return random.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") ==
           std::string_view::npos;
}

atomicFile::atomicFile(fs::path target) : target_(std::move(target)) {
    const fs::path folder = folderOf(target_);
    // The mode asked for here gets the umask applied, as for any new file. Readable too, as the
    // named fallback is: some savers mend a written file in place.
    uniqueFd unnamed(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    // Without /proc it could be given a name only with a privilege this process may lack.
    if (unnamed && ::access(("/proc/self/fd/" + std::to_string(unnamed.get())).c_str(), F_OK) == 0) {
        fd_ = std::move(unnamed);
        return;
    }
    // The file system cannot make unnamed files (or the folder is not there: the named attempt
    // says which in words).
    openNamed(folder);
}

void atomicFile::openNamed(const fs::path& folder) {
    std::string pattern = (folder / (std::string(temporaryPrefix) + "XXXXXX" + std::string(temporarySuffix))).native();
    int fd = -1;
    {
        // Watched from the moment it exists.
        const temporaryFileChange change;
        fd = ::mkostemps(pattern.data(), int(temporarySuffix.size()), O_CLOEXEC);
        if (fd >= 0) watch_.emplace(pattern.c_str());
    }
    if (fd < 0) {
        const int error = errno;
        throw cannotWrite(target_, whyNotIn(folder, error));
    }
    fd_.reset(fd);
    temporary_ = pattern;
    // Held while it is written: a later batch removes a named file only where no one holds it.
    ::flock(fd, LOCK_EX);
    // mkstemp makes 0600 files; a picture gets the usual permissions of a new file.
    ::fchmod(fd, 0666 & ~currentUmask());
}

atomicFile::~atomicFile() {
    if (!committed_ && !temporary_.empty()) {
        fd_.reset();
        const temporaryFileChange change;
        ::unlink(temporary_.c_str());
        watch_.reset();
    }
}

// Ownership first: changing the owner clears set-user-ID bits that a mode set before would hold.
void atomicFile::keepOwnerAndMode(const fs::path& existing) {
    struct stat info {};
    if (::lstat(existing.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (::fchown(fd_.get(), info.st_uid, info.st_gid) != 0) {
        // Not allowed to give the file away: the group alone, where we are one of its members.
        [[maybe_unused]] const int ignored = ::fchown(fd_.get(), uid_t(-1), info.st_gid);
    }
    if (::fchmod(fd_.get(), info.st_mode & 07777) != 0) throw cannotWrite(target_, describeErrno(errno));
}

void atomicFile::commit() {
    std::error_code ignored;
    const fs::file_status existing = fs::symlink_status(target_, ignored);
    if (fs::is_directory(existing)) throw cannotWrite(target_, "a folder of that name is in the way");
    const bool replacing = fs::exists(existing);
    if (replacing) keepOwnerAndMode(target_);
    // Only a file that replaces another is synced first: then a crash can never leave the
    // original replaced by an empty file.
    if (replacing && ::fsync(fd_.get()) != 0) throw cannotWrite(target_, describeErrno(errno));
    if (temporary_.empty()) {
        commitUnnamed(replacing);
        return;
    }
    if (fd_.close() != 0) throw cannotWrite(target_, describeErrno(errno));
    renameTemporary();
}

void atomicFile::commitUnnamed(bool replacing) {
    // A new target takes the name at once: linking never replaces, so nothing is named half-way.
    if (!replacing && linkUnnamed(fd_.get(), target_, procPathOf(fd_.get())) == 0) {
        committed_ = true;
        if (fd_.close() != 0) {
            const int error = errno;
            ::unlink(target_.c_str());
            throw cannotWrite(target_, describeErrno(error));
        }
        return;
    }
    if (const int error = errno; !replacing && error != EEXIST)
        throw cannotWrite(target_, whyNotIn(folderOf(target_), error));
    // Replacing takes a rename, and a rename takes a name: a hidden one, for as short as can be.
    const fs::path folder = folderOf(target_);
    const std::string viaProc = procPathOf(fd_.get());
    for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
        const fs::path name = randomTemporaryName(folder);
        int linked = -1;
        int error = 0;
        {
            // Someone else's file of that name must not be removed meanwhile, nor ours left.
            const temporaryFileChange change;
            watch_.emplace(name);
            linked = linkUnnamed(fd_.get(), name, viaProc);
            error = errno;
            if (linked != 0) watch_.reset();
        }
        if (linked == 0) {
            temporary_ = name;
            break;
        }
        if (error != EEXIST) throw cannotWrite(target_, whyNotIn(folder, error));
    }
    if (temporary_.empty()) throw cannotWrite(target_, "no free temporary name in " + displayPath(folder));
    if (fd_.close() != 0) throw cannotWrite(target_, describeErrno(errno));
    renameTemporary();
}

void atomicFile::renameTemporary() {
    int renamed = -1;
    int error = 0;
    {
        // The watch ends with the name, so a signal never removes the name once it is the target's.
        const temporaryFileChange change;
        renamed = ::rename(temporary_.c_str(), target_.c_str());
        error = errno;
        if (renamed == 0) watch_.reset();
    }
    if (renamed != 0) throw cannotWrite(target_, whyNotIn(folderOf(target_), error));
    committed_ = true;
}

}  // namespace pelmora
