#include "pelmoraError.hpp"

#include <cerrno>
#include <cstring>

namespace pelmora {

namespace {

pelmoraError failure(std::string_view verb, const std::filesystem::path& file, std::string_view cause) {
    std::string message(verb);
    message += displayPath(file);
    message += ": ";
    message += cause;
    return pelmoraError(message);
}

}  // namespace

pelmoraError cannotRead(const std::filesystem::path& file, std::string_view cause) {
    return failure("cannot read ", file, cause);
}

pelmoraError cannotWrite(const std::filesystem::path& file, std::string_view cause) {
    return failure("cannot write ", file, cause);
}

pelmoraError cannotReadFolder(const std::filesystem::path& folder, std::string_view cause) {
    return failure("cannot read the folder ", folder, cause);
}

pelmoraError cannotUse(const std::filesystem::path& file, std::string_view role, std::string_view cause) {
    return pelmoraError("cannot use " + displayPath(file) + " as " + std::string(role) + ": " + std::string(cause));
}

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

std::string escapedBytes(std::string_view bytes, std::string_view prefix, std::string_view alsoEscaped) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && alsoEscaped.find(c) == std::string_view::npos) {
            text += c;
        } else {
            text += prefix;
            text += hex[byte >> 4];
            text += hex[byte & 0xF];
        }
    }
    return text;
}

}  // namespace pelmora
