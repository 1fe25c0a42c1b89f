// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/resultTargets.hpp"

#include "pelmoraError.hpp"

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// Decides whether a result's name may be used, and prepares the path it is written to. Result
// names are compared as paths relative to the output folder, while files on disk are compared by
// device and inode, so a link or another spelling of a source's path still matches. protect has to
// run before claim, which otherwise knows of no source to guard.
std::optional<std::pair<dev_t, ino_t>> idOf(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

std::string sharedName(const fs::path& entry, const fs::path& path, const fs::path& first) {
    return "not watermarked: " + displayPath(entry) + " would be written to " + displayPath(path) +
           ", already the result of " + displayPath(first) + " in this batch";
}

}  // namespace

std::optional<std::string> resultTargets::want(const fs::path& entry, const resultFile& result) {
    // emplace leaves an earlier entry as it is, so first->second names whoever wanted the name
    // first.
    const auto [first, isNew] = wanted_.emplace(result.name, entry);
    if (isNew) return std::nullopt;
    return sharedName(entry, targetPath(outputdir_, result.name), first->second);
}

resultTargets::resultTargets(fs::path outputdir, const keptFile& watermark)
    : outputdir_(std::move(outputdir)), watermark_(watermark) {}

void resultTargets::protect(const std::vector<fs::path>& sources) {
    for (const fs::path& source : sources)
        if (const auto id = idOf(source)) sources_.insert(*id);
}

std::optional<std::string> resultTargets::claim(const fs::path& entryFile, const fs::path& entry,
                                                const resultFile& result) {
    const fs::path path = targetPath(outputdir_, result.name);
    if (watermark_.isAt(path)) return "not watermarked: " + displayPath(path) + " is the watermark";
    const auto [first, isNew] = claimed_.emplace(result.name, entry);
    if (!isNew) return sharedName(entry, path, first->second);
    const auto target = idOf(path);
    // A target that does not exist has no id and replaces nothing. With sources a.jpg and b.jpg,
    // a.jpg may be written over itself, but b.jpg may not become a.jpg.
    if (target && sources_.contains(*target) && target != idOf(entryFile)) {
        // Gives the name back, so that taken does not count a refused entry.
        claimed_.erase(first);
        return "not watermarked: " + displayPath(entry) + " would replace " + displayPath(path) +
               ", a picture of this batch";
    }
    return std::nullopt;
}

fs::path preparedTarget(const fs::path& outputdir, const fs::path& name) {
    const fs::path folder = name.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        // create_directories would also make a missing output folder, so it runs only where that
        // folder exists.
        if (fs::is_directory(outputdir, error)) {
            fs::create_directories(outputdir / folder, error);
            if (error) throw cannotWriteInto(outputdir / folder, describeErrno(error.value()));
        }
    }
    return targetPath(outputdir, name);
}

}  // namespace pelmora
