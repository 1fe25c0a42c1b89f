#include "batch/entryNames.hpp"

#include <string_view>

namespace pelmora {

namespace fs = std::filesystem;

bool isPngName(const fs::path& name) {
    std::string_view text = name.native();
    return text.size() >= 4 && text.substr(text.size() - 4) == ".png";
}

fs::path copyNameFor(const fs::path& name) { return fs::path(name.native() + ".png"); }

fs::path entryPath(const fs::path& dir, const fs::path& name) { return dir / name; }

fs::path targetPath(const fs::path& dir, const fs::path& name) {
    return fs::path(dir.native() + fs::path::preferred_separator + name.native());
}

}  // namespace pelmora
