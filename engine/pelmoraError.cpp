#include "pelmoraError.hpp"

#include <cerrno>
#include <cstring>

namespace pelmora {

std::string displayPath(const std::filesystem::path& path) { return path.native(); }

std::string describeErrno(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
            return "no space left on the disk";
        case EDQUOT:
            return "the disk quota is used up";
        case EFBIG:
            return "the file is too large for this disk or account";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EROFS:
            return "the disk is read-only";
        case ENOENT:
            return "no such file or folder";
        case ENOTDIR:
            return "a part of the path is not a folder";
        case EISDIR:
            return "it is a folder";
        case ELOOP:
            return "too many symbolic links";
        case ENAMETOOLONG:
            return "the name is too long";
        default:
            return std::strerror(errorNumber);
    }
}

}  // namespace pelmora
