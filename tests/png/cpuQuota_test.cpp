// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
// The CPU quota reader fed cgroup trees made of plain files, the mount table it finds them by, and
// once in a real cgroup where this machine lets the test make one.
#include "png/cpuQuota.hpp"
#include "png/workerPool.hpp"
#include "support/testSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using pelmora::testing::tempDir;
using pelmora::testing::writeBytes;

using fakeFiles = std::vector<std::pair<std::string, std::string>>;  // path under the tree -> text

// One case for quotaIn, which uses only membership, files and v1Root; `what` and `threads` are for
// the calling test, so a caller may leave them blank.
struct quotaRow {
    const char* what;
    const char* membership;  // the text of /proc/self/cgroup
    fakeFiles files;         // under "v2/" the unified mount, under "v1/" the cpu one
    // nullopt means that no quota applies, which is different from a quota of one thread.
    std::optional<unsigned> threads;
    // Last and with a default, so that only the rows about containers need to give it.
    const char* v1Root = "/";  // the cgroup the v1 mount's directory is
};

// Lays out the row's files below the temporary folder and points both mounts there, so the answer
// depends on the row alone and not on the cgroups of this machine. Both mounts are given even when
// the row has files for only one.
std::optional<unsigned> quotaIn(const tempDir& tree, const quotaRow& row) {
    for (const auto& [path, text] : row.files) {
        fs::create_directories((tree / path).parent_path());
        writeBytes(tree / path, text);
    }
    const cgroupMounts mounts{{tree.folder("v2")}, {tree.folder("v1"), row.v1Root}};
    return quotaThreads(row.membership, mounts);
}

TEST(cpuQuota, theTightestQuotaOverTheCgroupAndItsAncestorsRoundedUp) {
    // Quota divided by period gives the CPUs: 150000 / 100000 = 1.5 becomes 2, 10000 / 100000 =
    // 0.1 becomes 1. In the container rows the mount shows /docker/c1 as its top, so that
    // membership maps to the mount's own folder and /other to nothing. In the climbing row
    // x/cpu.max lies beside v2, just where v2/../x would lead, so following the path would give 1
    // instead of no quota.
    const quotaRow rows[] = {
        {"v2 without a limit", "0::/a\n", {{"v2/a/cpu.max", "max 100000\n"}}, std::nullopt},
        {"v2 two CPUs", "0::/a\n", {{"v2/a/cpu.max", "200000 100000\n"}}, 2},
        {"v2 1.5 CPUs round up", "0::/a\n", {{"v2/a/cpu.max", "150000 100000\n"}}, 2},
        {"v2 a tenth of a CPU is one thread", "0::/a\n", {{"v2/a/cpu.max", "10000 100000\n"}}, 1},
        {"v2 another period", "0::/a\n", {{"v2/a/cpu.max", "300000 50000\n"}}, 6},
        {"v2 a tighter ancestor wins",
         "0::/a/b/c\n",
         {{"v2/a/cpu.max", "100000 100000\n"}, {"v2/a/b/cpu.max", "max 100000\n"}, {"v2/a/b/c/cpu.max", "400000 100000\n"}},
         1},
        {"v2 a tighter leaf wins",
         "0::/a/b\n",
         {{"v2/a/cpu.max", "800000 100000\n"}, {"v2/a/b/cpu.max", "300000 100000\n"}},
         3},
        {"v2 the mount's own cgroup counts", "0::/\n", {{"v2/cpu.max", "300000 100000\n"}}, 3},
        {"v2 a cgroup of no limit under a limited mount", "0::/a\n", {{"v2/cpu.max", "400000 100000\n"}}, 4},
        {"v2 siblings do not count", "0::/a\n", {{"v2/b/cpu.max", "100000 100000\n"}}, std::nullopt},
        {"v1 without a limit",
         "3:cpu,cpuacct:/a\n",
         {{"v1/a/cpu.cfs_quota_us", "-1\n"}, {"v1/a/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
        {"v1 half a CPU",
         "3:cpu,cpuacct:/a\n",
         {{"v1/a/cpu.cfs_quota_us", "50000\n"}, {"v1/a/cpu.cfs_period_us", "100000\n"}},
         1},
        {"v1 2.5 CPUs round up",
         "1:cpu:/a\n",
         {{"v1/a/cpu.cfs_quota_us", "250000\n"}, {"v1/a/cpu.cfs_period_us", "100000\n"}},
         3},
        {"v1 a tighter ancestor wins",
         "1:cpu:/a/b\n",
         {{"v1/a/cpu.cfs_quota_us", "200000\n"},
          {"v1/a/cpu.cfs_period_us", "100000\n"},
          {"v1/a/b/cpu.cfs_quota_us", "-1\n"},
          {"v1/a/b/cpu.cfs_period_us", "100000\n"}},
         2},
        {"v1 the cpu hierarchy only",
         "2:cpuset:/a\n3:cpuacct:/a\n",
         {{"v1/a/cpu.cfs_quota_us", "100000\n"}, {"v1/a/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
        {"v1 a container's cgroup mounted as the root",
         "4:cpu,cpuacct:/docker/c1\n",
         {{"v1/cpu.cfs_quota_us", "200000\n"}, {"v1/cpu.cfs_period_us", "100000\n"}},
         2,
         "/docker/c1"},
        {"v1 a cgroup the mount does not show",
         "4:cpu,cpuacct:/other\n",
         {{"v1/cpu.cfs_quota_us", "200000\n"}, {"v1/cpu.cfs_period_us", "100000\n"}},
         std::nullopt,
         "/docker/c1"},
        {"v1 and v2 both: the tighter",
         "0::/a\n1:cpu:/a\n",
         {{"v2/a/cpu.max", "500000 100000\n"},
          {"v1/a/cpu.cfs_quota_us", "300000\n"},
          {"v1/a/cpu.cfs_period_us", "100000\n"}},
         3},
        {"no files", "0::/a/b\n1:cpu:/a/b\n", {}, std::nullopt},
        {"v1 quota without its period", "1:cpu:/a\n", {{"v1/a/cpu.cfs_quota_us", "100000\n"}}, std::nullopt},
        {"a path that climbs out of the mount", "0::/../x\n", {{"x/cpu.max", "100000 100000\n"}}, std::nullopt},
        {"no membership", "", {{"v2/cpu.max", "100000 100000\n"}}, std::nullopt},
        {"membership garbage", "nonsense\n::\n", {{"v2/cpu.max", "100000 100000\n"}}, std::nullopt},
    };
    for (const quotaRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A new tree for each row, since a cpu.max left by an earlier row could limit a later one.
        const tempDir tree;
        EXPECT_EQ(quotaIn(tree, row), row.threads);
    }
}

TEST(cpuQuota, filesNotAsTheKernelWritesThemSetNoQuota) {
    // Several of these would pass a lenient parser: one that stops at the first odd character
    // would read "200000 100000x" as two CPUs. The zero period must not be divided by, and the row
    // of nines does not fit in 64 bits.
    const char* const cpuMax[] = {
        "", "max", "200000", "lots 100000", "200000 0", "0 100000", "-200000 100000", "200000 -1",
        "2e5 100000", "200000 100000 7", "+200000 100000", "200000 100000x", "99999999999999999999999 100000",
        "\x01\x02\xff",
    };
    for (const char* text : cpuMax) {
        SCOPED_TRACE(text);
        const tempDir tree;
        EXPECT_EQ(quotaIn(tree, {"", "0::/a\n", {{"v2/a/cpu.max", text}}, std::nullopt}), std::nullopt);
    }
    // One half of each pair is spoiled and the other is valid, so the refusal can be traced to one
    // file. -2 is here because only -1 is the kernel's way of writing no limit.
    const std::pair<const char*, const char*> cfs[] = {
        {"abc", "100000"}, {"-2", "100000"}, {"1.5", "100000"}, {"", "100000"},
        {"200000", "0"},   {"200000", "x"},  {"200000", ""},    {"200000 1", "100000"},
    };
    for (const auto& [quota, period] : cfs) {
        SCOPED_TRACE(std::string(quota) + " / " + period);
        const tempDir tree;
        const fakeFiles files{{"v1/a/cpu.cfs_quota_us", quota}, {"v1/a/cpu.cfs_period_us", period}};
        EXPECT_EQ(quotaIn(tree, {"", "1:cpu:/a\n", files, std::nullopt}), std::nullopt);
    }
}

// Opening a FIFO to read normally blocks until a writer comes, and none does here, so a reader
// that opens the file plainly would hang this test rather than fail an expectation.
TEST(cpuQuota, aFolderOrAFifoInPlaceOfTheFileIsNoQuotaAndNoWait) {
    const tempDir tree;
    // This makes cpu.max itself a folder, so the name exists and may even be opened, but cannot be
    // read as a file.
    fs::create_directories(tree / "v2/a/cpu.max");
    fs::create_directories(tree / "v1/a");
    ASSERT_EQ(::mkfifo((tree / "v1/a/cpu.cfs_quota_us").c_str(), 0600), 0);
    // A valid period, so that the FIFO is the only thing wrong on the v1 side.
    writeBytes(tree / "v1/a/cpu.cfs_period_us", "100000\n");
    const cgroupMounts mounts{{tree / "v2"}, {tree / "v1"}};
    EXPECT_EQ(quotaThreads("0::/a\n1:cpu:/a\n", mounts), std::nullopt);
    // The same membership with default mounts, as when neither hierarchy was found: there is
    // nowhere to look, hence no quota.
    EXPECT_EQ(quotaThreads("0::/a\n1:cpu:/a\n", cgroupMounts{}), std::nullopt);
}

// An empty directory in the expected columns means that the hierarchy is not in the table.
TEST(cpuQuota, theMountTableGivesTheUnifiedAndTheCpuHierarchies) {
    struct row {
        const char* what;
        const char* mountInfo;
        cgroupMount unified, cpu;
    };
    // The number of optional fields before the lone dash varies from none to two, so the file
    // system type has to be found from the dash and not by position. The controller must match as
    // a whole word: cpuacct and cpuset both begin with cpu, and in "cpuacct,cpu" it comes second.
    // In the escaped row \040 is octal for a blank and \011 for a tab.
    const row rows[] = {
        {"v2 only",
         "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 rw,nsdelegate\n",
         {"/sys/fs/cgroup"},
         {""}},
        {"hybrid",
         "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
         "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
         "34 32 0:31 / /sys/fs/cgroup/cpuacct rw,relatime - cgroup cgroup rw,cpuacct\n"
         "35 32 0:32 / /sys/fs/cgroup/cpuset rw,relatime - cgroup cgroup rw,cpuset\n"
         "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
         {"/sys/fs/cgroup/unified"},
         {"/sys/fs/cgroup/cpu"}},
        {"v1 in a container, no optional fields, controllers joined",
         "700 690 0:40 /docker/c1 /sys/fs/cgroup/cpu,cpuacct ro,nosuid - cgroup cgroup rw,cpuacct,cpu\n",
         {""},
         {"/sys/fs/cgroup/cpu,cpuacct", "/docker/c1"}},
        {"escaped blanks in the mount point",
         "50 23 0:26 / /mnt/my\\040cgroups\\011v2 rw shared:9 master:2 - cgroup2 none rw\n",
         {"/mnt/my cgroups\tv2"},
         {""}},
        {"the first mount of a hierarchy",
         "30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
         "31 23 0:26 /a /mnt/again rw - cgroup2 cgroup2 rw\n",
         {"/sys/fs/cgroup"},
         {""}},
        {"short and odd lines",
         "garbage\n\n30 23 0:26 / /sys/fs/cgroup rw - cgroup2\n"
         "31 23 0:26 / /x rw shared:1 cgroup2 cgroup2 rw no dash\n",
         {""},
         {""}},
    };
    for (const row& row : rows) {
        SCOPED_TRACE(row.what);
        const cgroupMounts mounts = cgroupMountsIn(row.mountInfo);
        EXPECT_EQ(mounts.unified.directory, row.unified.directory);
        EXPECT_EQ(mounts.cpu.directory, row.cpu.directory);
        EXPECT_EQ(mounts.cpu.root, row.cpu.root);
    }
}

// A child process that waits, until told to go, before it reports the quota and the cores it sees.
class reportingChild {
public:
    // Both pipes must exist before fork() so that parent and child share them. Each side then
    // closes the ends it does not use; otherwise a read would never see end of file when the other
    // side is gone.
    reportingChild() {
        if (::pipe(go.data()) != 0 || ::pipe(report.data()) != 0) throw std::runtime_error("pipe failed");
        pid = ::fork();
        // Does not return, so everything after this line runs in the parent only.
        if (pid == 0) reportAndExit();
        ::close(go[0]), ::close(report[1]);
    }
    ~reportingChild() {
        ::close(go[1]), ::close(report[0]);
        // The check matters: pid is 0 once seen() has reaped the child, and kill() with 0 would
        // signal the test's whole process group. A child that never reported is killed here, so it
        // cannot linger in a cgroup.
        if (pid > 0) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
    }
    // A copy would close the same descriptors and kill the same child a second time.
    reportingChild(const reportingChild&) = delete;
    reportingChild& operator=(const reportingChild&) = delete;

    // Usable only before seen() succeeds, which resets it to 0, so the child must be moved to its
    // cgroup first.
    pid_t id() const { return pid; }
    // What the child saw: its cgroup's quota (0 for none) and usableCores().
    std::optional<std::array<unsigned, 2>> seen() {
        const char start = 1;
        std::array<unsigned, 2> answer{};
        // The byte releases the child, then the read waits for its answer. The 8 bytes are well
        // below the size a pipe writes in one piece, so a short read means the child ended without
        // reporting. In that case pid is kept and the destructor reaps the child.
        if (::write(go[1], &start, 1) != 1 || ::read(report[0], answer.data(), sizeof answer) != sizeof answer)
            return std::nullopt;
        ::waitpid(std::exchange(pid, 0), nullptr, 0);
        return answer;
    }

private:
    // Leaves by _exit() on each path, so the forked copy neither runs the test program's exit
    // handlers nor flushes output buffers it inherited.
    [[noreturn]] void reportAndExit() {
        ::close(go[1]), ::close(report[0]);
        char start = 0;
        // Waits here until the parent has moved this process. If the parent closes its end
        // instead, the read returns 0 and the child gives up.
        if (::read(go[0], &start, 1) != 1) ::_exit(1);
        // Must come after the wait: both values are read when the process is already in its new
        // cgroup. Asking before the fork would report the parent's limits.
        const std::array<unsigned, 2> answer{processQuotaThreads().value_or(0), usableCores()};
        ::_exit(::write(report[1], answer.data(), sizeof answer) == sizeof answer ? 0 : 1);
    }

    // In each pair, index 0 is the end to read from and index 1 the end to write to.
    std::array<int, 2> go{}, report{};
    pid_t pid = 0;
};

// The flush makes the write happen now, so a value the kernel refuses shows in the stream's state;
// left to the destructor, the error would be lost. A file that cannot be opened gives false as
// well.
bool writeText(const fs::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text << std::flush;
    return static_cast<bool>(out);
}

// Compares whole words, so "cpuset" does not count as "cpu". A missing file yields no words and
// thus false.
bool holdsWord(const fs::path& file, const std::string& word) {
    std::ifstream in(file);
    for (std::string each; in >> each;)
        if (each == word) return true;
    return false;
}

// A cgroup of a 2-CPU quota, made directly under the mount's root and removed again; `why` says
// what this machine did not allow when `made` is false.
class twoCpuCgroup {
public:
    // Failures are recorded in `why` and not thrown, so that the test can skip with a reason. The
    // unified hierarchy is used only if it offers the cpu controller, because on a hybrid system
    // that controller may belong to v1.
    twoCpuCgroup() {
        std::ifstream in("/proc/self/mountinfo");
        const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const cgroupMounts mounts = cgroupMountsIn(table);
        if (::geteuid() != 0) why = "making a cgroup needs root";
        else if (!mounts.unified.directory.empty() && holdsWord(mounts.unified.directory / "cgroup.controllers", "cpu"))
            makeUnified(mounts.unified.directory);
        else if (!mounts.cpu.directory.empty())
            makeV1(mounts.cpu.directory);
        else
            why = "no cgroup hierarchy here has the cpu controller";
    }
    ~twoCpuCgroup() {
        std::error_code ignored;
        // The last process has just been reaped; the kernel may take a moment to let the cgroup go.
        for (int tries = 0; tries < 100 && fs::exists(directory, ignored) && !fs::remove(directory, ignored); ++tries)
            ::usleep(20000);
        // Done only where this object enabled the controller, and after the removal, so a machine
        // that had it on already keeps its setting.
        if (!enabledIn.empty()) writeText(enabledIn, "-cpu");
    }
    twoCpuCgroup(const twoCpuCgroup&) = delete;
    twoCpuCgroup& operator=(const twoCpuCgroup&) = delete;

    bool made = false;
    std::string why;

    // Writing a process id to cgroup.procs moves that process. Call this only when `made` is true,
    // since otherwise `directory` may be empty.
    bool adopt(pid_t pid) const { return writeText(directory / "cgroup.procs", std::to_string(pid)); }

private:
    void makeUnified(const fs::path& mount) {
        const fs::path control = mount / "cgroup.subtree_control";
        // A child cgroup gets a cpu.max file only when its parent lists cpu in subtree_control, so
        // this must come before the folder is used.
        if (!holdsWord(control, "cpu")) {
            if (!writeText(control, "+cpu")) {
                why = "the cpu controller cannot be enabled under " + mount.string();
                return;
            }
            enabledIn = control;
        }
        // 200000 µs in each 100000 µs is two CPUs. If the folder fails, makeDirectory has already
        // set `why` and this message does not replace it, so `made` can be read off `why` alone.
        if (makeDirectory(mount) && !writeText(directory / "cpu.max", "200000 100000"))
            why = "cannot set cpu.max in " + directory.string();
        made = why.empty();
    }
    void makeV1(const fs::path& mount) {
        if (makeDirectory(mount) && !(writeText(directory / "cpu.cfs_period_us", "100000") &&
                                      writeText(directory / "cpu.cfs_quota_us", "200000")))
            why = "cannot set the CFS quota in " + directory.string();
        made = why.empty();
    }
    bool makeDirectory(const fs::path& mount) {
        // The process id keeps test runs going on at the same time out of each other's cgroups.
        directory = mount / ("pelmora-quota-test-" + std::to_string(::getpid()));
        std::error_code error;
        if (fs::create_directory(directory, error)) return true;
        why = "cannot make " + directory.string() + ": " + error.message();
        // Cleared so that the destructor does not remove a folder this object did not make;
        // create_directory also returns false when the name already exists.
        directory.clear();
        return false;
    }

    fs::path directory;
    fs::path enabledIn;  // the subtree_control where the test enabled the cpu controller
};

// Counts the cores this process may run on, which can be fewer than the machine has; 1 if the
// kernel does not say.
unsigned affinityCount() {
    cpu_set_t cpus;
    return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? static_cast<unsigned>(CPU_COUNT(&cpus)) : 1;
}

TEST(cpuQuota, aProcessInACgroupOfTwoCpusGetsAPoolOfTwo) {
    // Declared before the child on purpose: destruction runs in reverse, so the child is killed
    // and reaped before the cgroup is removed, which fails while a process is still in it.
    const twoCpuCgroup cgroup;
    if (!cgroup.made) GTEST_SKIP() << cgroup.why;
    reportingChild child;
    // The child is still waiting for its start byte here; seen() sends it, so the move is complete
    // before anything is measured.
    ASSERT_TRUE(cgroup.adopt(child.id())) << "cannot move the child into the cgroup";
    const auto seen = child.seen();
    ASSERT_TRUE(seen.has_value()) << "the child did not report";
    EXPECT_EQ((*seen)[0], 2u);
    // The quota only lowers the count: with 8 cores allowed the pool is 2, but where the affinity
    // leaves a single core it is 1.
    EXPECT_EQ((*seen)[1], std::min(2u, affinityCount()));
}

}  // namespace
}  // namespace pelmora
