// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batch/watchedBatch.hpp"

#include "batch/doneManifest.hpp"
#include "batch/entryNames.hpp"
#include "batch/folderWatch.hpp"
#include "pelmoraError.hpp"
#include "png/atomicFile.hpp"

#include <map>
#include <system_error>

#include <sys/stat.h>

namespace pelmora {

namespace fs = std::filesystem;

namespace {

// How often the watch looks whether it was asked to stop.
constexpr auto stopPoll = std::chrono::milliseconds(100);

struct fileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const fileState&) const = default;
};

std::optional<fileState> stateOf(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    return fileState{status.st_dev, status.st_ino, status.st_size,
                     std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// Passes every call on, and remembers the files the batches wrote into the base folder.
class ownFiles : public batchObserver {
public:
    ownFiles(batchObserver& observer, const batchRequest& request)
        : observer_(observer), base_(request.dir), outputdir_(request.outputdir) {
        std::error_code error;
        outputIsBase_ = fs::equivalent(request.dir, request.outputdir, error) && !error;
    }

    void conversionStarted(std::size_t entries) override { observer_.conversionStarted(entries); }
    void copyStarted(const fs::path& name) override { observer_.copyStarted(name); }
    void copyMade(const fs::path& source, const fs::path& copy) override { observer_.copyMade(source, copy); }
    void entrySkipped(const fs::path& name, const std::string& reason) override {
        observer_.entrySkipped(name, reason);
    }
    void watermarkStarted(std::size_t pictures) override { observer_.watermarkStarted(pictures); }
    void pictureStarted(const fs::path& name) override { observer_.pictureStarted(name); }
    void pictureDone(const fs::path& name) override { observer_.pictureDone(name); }
    bool stopRequested() override { return observer_.stopRequested(); }
    void entryEnded(const entryReport& report) override {
        observer_.entryEnded(report);
        if (report.end != entryReport::outcome::done) return;
        if (report.what == entryReport::kind::copy || (report.what == entryReport::kind::result && outputIsBase_))
            remember(report.target);
    }

    // The names among `arrived` that are not what a batch of this watch wrote (or its own files).
    std::vector<fs::path> others(const std::vector<fs::path>& arrived) const {
        std::vector<fs::path> names;
        for (const fs::path& name : arrived) {
            if (isTemporaryName(name) || isDoneManifestName(name)) continue;
            const auto state = stateOf(entryPath(base_, name));
            // Gone already: removed again, or an unnamed file of a batch, which the kernel names
            // after its inode as it closes.
            if (!state) continue;
            const auto found = written_.find(name);
            if (found != written_.end() && state == found->second) continue;
            names.push_back(name);
        }
        return names;
    }

private:
    void remember(const fs::path& name) {
        if (name.has_parent_path()) return;  // only the base folder is watched
        if (const auto state = stateOf(entryPath(base_, name))) written_[name] = *state;
    }

    batchObserver& observer_;
    fs::path base_;
    fs::path outputdir_;
    bool outputIsBase_ = false;
    std::map<fs::path, fileState> written_;
};

}  // namespace

void runWatchedBatch(const batchRequest& request, batchObserver& observer) {
    // Watching from before the first listing: a file that arrives meanwhile is not missed.
    folderWatch watch(request.dir);
    ownFiles own(observer, request);
    runBatch(request, own);
    while (!observer.stopRequested()) {
        std::vector<fs::path> names = own.others(watch.completed(stopPoll));
        if (names.empty()) continue;
        batchRequest arrived = request;
        arrived.scope.listedFiles = names;
        try {
            runBatch(arrived, own);
        } catch (const pelmoraError& error) {
            observer.entrySkipped(names.front(), error.what());
        }
    }
}

}  // namespace pelmora
