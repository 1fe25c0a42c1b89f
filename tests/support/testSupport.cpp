// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "support/testSupport.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmora::testing {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// Supports the tests with scratch folders, plain test pictures, file helpers and child processes.
// The image library is started once through a GoogleTest environment, before the first test runs.
// runningCommand is the core of the process part: its constructor forks with both output streams
// on pipes, readOnce collects what arrives, and reap records how the child ended. runCommand and
// runCommandWithin are built on it, and its destructor kills a child that nobody waited for. Two
// functions meant for the time between fork and exec restrict what the child can do.
struct imageLibraryEnvironment : ::testing::Environment {
    void SetUp() override { startImageLibrary(); }
};
// The variable exists for its initialiser, which registers the environment before main() runs.
// GoogleTest owns the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new imageLibraryEnvironment);

}  // namespace

tempDir::tempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which then
    // holds the real name.
    std::string pattern = (fs::temp_directory_path() / "pelmora-test-XXXXXX").native();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

tempDir::~tempDir() {
    // Every step uses the non-throwing overloads, because an exception must not leave a
    // destructor.
    std::error_code ignored;
    // Tests may leave folders read-only; make them writable so they can go.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

fs::path tempDir::folder(const fs::path& name) const {
    // Makes missing parents too, and an existing folder is no error, so the same name can be asked
    // for again.
    fs::create_directories(path_ / name);
    return path_ / name;
}

VImage solid(int width, int height, const std::vector<double>& pixel, VipsBandFormat format) {
    // Adding the vector to a black image with as many bands sets each band to its own constant.
    VImage image = (VImage::black(width, height, VImage::option()->set("bands", int(pixel.size()))) + pixel).cast(format);
    const bool deep = format == VIPS_FORMAT_USHORT;
    // One or two bands count as grey, the second being alpha; three or more count as RGB. Any
    // format other than USHORT gets the 8-bit kind.
    const VipsInterpretation kind = pixel.size() <= 2 ? (deep ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)
                                                      : (deep ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
    return image.copy(VImage::option()->set("interpretation", kind));
}

VImage quadrants(int width, int height) {
    // The right and bottom parts take the remainder, so odd sizes still add up: a width of 5
    // splits into 2 and 3.
    const int halfW = width / 2, halfH = height / 2;
    const VImage top = solid(halfW, halfH, {255, 0, 0}).join(solid(width - halfW, halfH, {0, 255, 0}), VIPS_DIRECTION_HORIZONTAL);
    const VImage bottom = solid(halfW, height - halfH, {0, 0, 255})
                              .join(solid(width - halfW, height - halfH, {255, 255, 255}), VIPS_DIRECTION_HORIZONTAL);
    return top.join(bottom, VIPS_DIRECTION_VERTICAL).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

void save(const VImage& image, const fs::path& file) { image.write_to_file(file.c_str()); }

fs::path runnableByAnyone(const fs::path& program, const fs::path& folder) {
    const fs::path copy = folder / program.filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    // Replaces the mode with 0755, whatever the original had, so that a user other than the owner
    // can run the copy.
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copy;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened yields an empty string, not an error, so a test sees a
    // difference in content.
    text << in.rdbuf();
    return text.str();
}

// libvips opens files lazily. Copying to memory decodes the pixels now, so the file may change or
// vanish afterwards and decoding errors surface here.
VImage load(const fs::path& file) { return VImage::new_from_file(file.c_str()).copy_memory(); }

std::vector<double> pixelAt(const VImage& image, int x, int y) { return image.getpoint(x, y); }

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

std::vector<std::string> temporaryNamesIn(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().native().rfind(".pelmora-", 0) == 0) found.push_back(entry.path().filename());
    return found;
}

std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // Looks at the top level only: a change inside a subfolder does not show, since anything but a
    // regular file is recorded by the same marker.
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename()] = entry.is_regular_file() ? readBytes(entry.path()) : "(folder)";
    return files;
}

// A command stopped by the time limit comes back with exit code -1, so a check for 0 fails as it
// should.
commandResult runCommand(const std::vector<std::string>& arguments) {
    // Long enough for any command a test runs; a hang still ends instead of blocking the suite.
    return runCommandWithin(arguments, std::chrono::minutes(10));
}

limitedCommandResult runCommandWithin(const std::vector<std::string>& arguments, std::chrono::milliseconds limit,
                                      const std::function<bool()>& inChild) {
    runningCommand command(arguments, inChild);
    return command.finish(limit);
}

runningCommand::runningCommand(const std::vector<std::string>& arguments, const std::function<bool()>& inChild) {
    std::array<int, 2> out{}, err{};
    if (::pipe(out.data()) != 0 || ::pipe(err.data()) != 0) throw std::runtime_error("pipe failed");
    // Built before the fork, as the child of a threaded process should not allocate memory. The
    // pointers borrow from `arguments`, which lives until the constructor returns.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    child_ = ::fork();
    if (child_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]), ::close(err[0]), ::close(out[1]), ::close(err[1]);
        // The hook runs after the redirection, so whatever it writes lands in the pipes. Its own
        // exit code tells a failed setup from 127, which means the program could not be started.
        if (inChild && !inChild()) ::_exit(childSetupFailed);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]), ::close(err[1]);
    // The parent keeps only the read ends. Had it kept its write ends open, the reads would never
    // see the end of the output.
    fds_ = {out[0], err[0]};
}

runningCommand::~runningCommand() {
    for (const int fd : fds_)
        if (fd >= 0) ::close(fd);
    // A child already waited for must not be signalled, since its process number may belong to
    // another process by now.
    if (reaped_) return;
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
}

void runningCommand::readOnce(int waitMs) {
    // poll skips negative descriptors, so a stream that has ended can stay in the array.
    std::array<pollfd, 2> polled{{{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}}};
    if (::poll(polled.data(), polled.size(), waitMs) <= 0) return;
    for (std::size_t i = 0; i < polled.size(); ++i) {
        // A hang-up counts as readable too: it leads to the read that returns the last bytes or
        // the end of the stream.
        if (polled[i].fd < 0 || !(polled[i].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        const ssize_t got = ::read(polled[i].fd, buffer, sizeof buffer);
        if (got <= 0) {
            ::close(fds_[i]);
            fds_[i] = -1;
        } else {
            (i == 0 ? result_.out : result_.err).append(buffer, std::size_t(got));
        }
    }
}

bool runningCommand::waitUntil(const std::function<bool(const commandResult&)>& ready, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so output that already satisfies it succeeds
    // even with a limit of zero. It is also tested once more after the last read.
    while (!ready(result_)) {
        if ((fds_[0] < 0 && fds_[1] < 0) || std::chrono::steady_clock::now() >= deadline) return false;
        // Short waits keep the overrun past the deadline small.
        readOnce(10);
    }
    return true;
}

void runningCommand::send(int signal) const { ::kill(child_, signal); }

void runningCommand::reap(int options) {
    int status = 0;
    // Leaves the result alone when no child was collected or when it has merely stopped, since a
    // stopped child can still go on.
    if (::waitpid(child_, &status, options) != child_ || WIFSTOPPED(status)) return;
    reaped_ = true;
    // Exit code and signal exclude each other: a normal exit has signal 0, and a child ended by
    // SIGKILL has exit code -1 and signal 9.
    result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool runningCommand::pause() {
    if (reaped_) return false;
    ::kill(child_, SIGSTOP);
    // Also waits for a stop, so the child has really halted by the time this returns. If it ended
    // first, it is collected here and pause reports false.
    reap(WUNTRACED);
    return !reaped_;
}

limitedCommandResult runningCommand::finish(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Both pipes are drained before waiting for the child, which could otherwise block on a full
    // pipe and never exit.
    while (fds_[0] >= 0 || fds_[1] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result_.timedOut = true;
            ::kill(child_, SIGKILL);
            break;
        }
        // Waiting at most a second at a time also keeps a long limit within the range of int.
        readOnce(int(std::min<long long>(left.count(), 1000)));
    }
    if (!reaped_) reap(0);
    return result_;
}

// Only system calls: this runs between fork and exec.
bool refuseUnnamedFiles() {
    // Any call but openat jumps three steps ahead to the final allow. For openat the third
    // argument, its flags, is loaded, and if the bit is set the call fails with EOPNOTSUPP, as on
    // a file system without unnamed files.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        // The kernel's own bit for O_TMPFILE; glibc's __O_TMPFILE includes O_DIRECTORY.
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, 020000000, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // The first call must come first: without it the kernel refuses a filter from an unprivileged
    // process. The filter stays in force across exec.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

bool enterPrivateMounts() {
    // Only system calls: this runs between fork and exec.
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // Makes every mount private, so that what the child mounts does not spread back to the
    // system's own view.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool imageMagickConvert(const std::vector<std::string>& arguments) {
    // The name is looked up on the PATH. If it is not there, the child exits with 127 and the
    // result is false.
    std::vector<std::string> command{"convert"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runCommand(command).exitCode == 0;
}

capturedBatch captureBatch(const std::function<void()>& batch) {
    capturedBatch run;
    ::testing::internal::CaptureStdout();
    try {
        batch();
    } catch (const pelmoraError& error) {
        // Catching the error here lets the capture end normally, so text printed before the
        // failure is still returned with it.
        run.error = error.what();
    }
    run.out = ::testing::internal::GetCapturedStdout();
    return run;
}

}  // namespace pelmora::testing
