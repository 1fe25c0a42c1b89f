// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace pelmora {

// One cgroup file system as /proc/self/mountinfo lists it: where it is mounted and which cgroup
// that directory is (not "/" where a container's own cgroup is mounted in its place).
struct cgroupMount {
    std::filesystem::path directory;  // empty when there is no such mount
    std::filesystem::path root = "/";
};

// The two places a CPU quota can be: the unified (v2) hierarchy and the v1 hierarchy that holds
// the cpu controller.
struct cgroupMounts {
    cgroupMount unified;
    cgroupMount cpu;
};

// The cgroup mounts that `mountInfo`, the text of /proc/self/mountinfo, lists; the first of each.
cgroupMounts cgroupMountsIn(std::string_view mountInfo);

// The threads the CPU quotas allow a process of the cgroups `membership` names (the text of
// /proc/self/cgroup): the tightest of cpu.max (v2) and cpu.cfs_quota_us / cpu.cfs_period_us (v1)
// over its cgroup and each ancestor, rounded up, so 1.5 CPUs give 2. Nothing where no quota
// applies; a file that is missing, unreadable or not as the kernel writes it sets no quota.
std::optional<unsigned> quotaThreads(std::string_view membership, const cgroupMounts& mounts);

// quotaThreads for this process, from /proc/self; where its mount table cannot be read, the
// cgroups are looked for at the usual places under /sys/fs/cgroup.
std::optional<unsigned> processQuotaThreads();

}  // namespace pelmora
