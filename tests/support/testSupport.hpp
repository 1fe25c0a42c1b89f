// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "batchObserver.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <vips/vips8>

namespace pelmora::testing {

// A fresh directory under the system's temporary folder, removed with everything in it.
class tempDir {
public:
    tempDir();
    ~tempDir();
    tempDir(const tempDir&) = delete;
    tempDir& operator=(const tempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // Makes and returns a sub-directory.
    std::filesystem::path folder(const std::filesystem::path& name) const;

private:
    std::filesystem::path path_;
};

// A picture of one colour; `pixel` gives every band.
vips::VImage solid(int width, int height, const std::vector<double>& pixel, VipsBandFormat format = VIPS_FORMAT_UCHAR);

// Four coloured quadrants, to tell orientation: red | green over blue | white.
vips::VImage quadrants(int width, int height);

// Writes with libvips, format from the extension.
void save(const vips::VImage& image, const std::filesystem::path& file);
// A copy of `program` in `folder` that every user may run: a test that runs it as another user
// cannot count on reaching the build folder (under /root, say).
std::filesystem::path runnableByAnyone(const std::filesystem::path& program, const std::filesystem::path& folder);
// Writes a whole file's bytes.
void writeBytes(const std::filesystem::path& file, const std::string& bytes);
std::string readBytes(const std::filesystem::path& file);

// Fully decoded with libvips.
vips::VImage load(const std::filesystem::path& file);
std::vector<double> pixelAt(const vips::VImage& image, int x, int y);

// Bare names in a folder.
std::set<std::string> namesIn(const std::filesystem::path& dir);
// Names in a folder that begin like the batch's temporary files (".pelmora-").
std::vector<std::string> temporaryNamesIn(const std::filesystem::path& dir);
// Name -> file content, for "nothing changed" checks.
std::map<std::string, std::string> snapshot(const std::filesystem::path& dir);

struct commandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs a program with arguments (no shell), capturing stdout and stderr apart.
commandResult runCommand(const std::vector<std::string>& arguments);
// As runCommand, but the program is killed when it runs longer than `limit` (then `timedOut`), and
// `inChild` runs in the child between fork and exec (set limits, enter namespaces; only
// async-signal-safe calls). When `inChild` returns false the child exits with `childSetupFailed`.
struct limitedCommandResult : commandResult {
    bool timedOut = false;
    int signal = 0;  // the signal that ended the program, if one did (exitCode is then -1)
};
inline constexpr int childSetupFailed = 125;
limitedCommandResult runCommandWithin(const std::vector<std::string>& arguments, std::chrono::milliseconds limit,
                                      const std::function<bool()>& inChild = {});

// A program started as runCommandWithin starts it, for a test that acts while it runs: its output
// is read as it comes, and it takes signals. One still running when this goes is killed.
class runningCommand {
public:
    explicit runningCommand(const std::vector<std::string>& arguments, const std::function<bool()>& inChild = {});
    ~runningCommand();
    runningCommand(const runningCommand&) = delete;
    runningCommand& operator=(const runningCommand&) = delete;

    // Reads the output until `ready` holds for what came so far; false when the program closed its
    // output first or `limit` passed.
    bool waitUntil(const std::function<bool(const commandResult&)>& ready, std::chrono::milliseconds limit);
    void send(int signal) const;
    // Stops the program (SIGSTOP) and returns once it is stopped; false when it had ended.
    bool pause();
    // Reads to the end, killing the program after `limit`, and waits for it.
    limitedCommandResult finish(std::chrono::milliseconds limit);

private:
    // Reads what one pipe has, waiting up to `waitMs`.
    void readOnce(int waitMs);
    void reap(int options);

    int child_ = -1;
    std::array<int, 2> fds_{-1, -1};  // stdout, stderr; -1 once closed
    limitedCommandResult result_;
    bool reaped_ = false;
};
// In the child (for runCommandWithin): every open asking for an unnamed file fails as where the
// file system cannot make one, so the batch writes under named temporary files. The filter passes
// on to the program; false where the kernel takes no such filter.
bool refuseUnnamedFiles();
// In a child between fork and exec: a private mount namespace (a user namespace too when not
// root), where a folder may be mounted over for the program alone. False where none can be made.
bool enterPrivateMounts();
// ImageMagick's convert, for formats libvips does not write. Returns false when it failed.
bool imageMagickConvert(const std::vector<std::string>& arguments);

// Records what a batch reports.
struct recordingObserver : batchObserver {
    std::vector<std::string> copies, skipped, started, done;
    std::size_t toWatermark = 0;
    std::size_t stopAfter = SIZE_MAX;

    void copyMade(const std::filesystem::path& source, const std::filesystem::path&) override { copies.push_back(source); }
    void entrySkipped(const std::filesystem::path& name, const std::string&) override { skipped.push_back(name); }
    void watermarkStarted(std::size_t pictures) override { toWatermark = pictures; }
    void pictureStarted(const std::filesystem::path& name) override { started.push_back(name); }
    void pictureDone(const std::filesystem::path& name) override { done.push_back(name); }
    bool stopRequested() override { return done.size() >= stopAfter; }
};

// What an in-process batch printed on standard output (the skip lines), and its failure if any.
struct capturedBatch {
    std::string out;
    std::optional<std::string> error;
};

// Runs `batch` in this process with standard output captured and the engine's failure caught.
capturedBatch captureBatch(const std::function<void()>& batch);

}  // namespace pelmora::testing
