#include "png/atomicFile.hpp"

#include "pelmoraError.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

fs::path folderOf(const fs::path& target) {
    fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

atomicFile::atomicFile(fs::path target) : target_(std::move(target)) {
    const fs::path folder = folderOf(target_);
    // The temporary name is hidden and does not end in ".png", so no pass ever takes it for a picture.
    std::string pattern = (folder / ".pelmora-XXXXXX.tmp").native();
    const int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        std::error_code ignored;
        if (error == ENOENT && !fs::exists(folder, ignored))
            throw cannotWrite(target_, "the folder " + displayPath(folder) + " does not exist");
        if (error == ENOTDIR) throw cannotWrite(target_, displayPath(folder) + " is not a folder");
        throw cannotWrite(target_, describeErrno(error));
    }
    fd_.reset(fd);
    temporary_ = pattern;
    // mkstemp makes 0600 files; a picture gets the usual permissions of a new file.
    ::fchmod(fd, 0666 & ~currentUmask());
}

atomicFile::~atomicFile() {
    if (!committed_ && !temporary_.empty()) {
        fd_.reset();
        ::unlink(temporary_.c_str());
    }
}

void atomicFile::commit() {
    std::error_code ignored;
    const fs::file_status existing = fs::symlink_status(target_, ignored);
    if (fs::is_directory(existing)) throw cannotWrite(target_, "a folder of that name is in the way");
    // Only a file that replaces another is synced first: then a crash can never leave the
    // original replaced by an empty file.
    if (fs::exists(existing) && ::fsync(fd_.get()) != 0) throw cannotWrite(target_, describeErrno(errno));
    if (fd_.close() != 0) throw cannotWrite(target_, describeErrno(errno));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw cannotWrite(target_, describeErrno(errno));
    committed_ = true;
}

}  // namespace pelmora
