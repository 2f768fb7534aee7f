#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace meltredox::redox {

// The CPUs this process may run on: those of its affinity mask (taskset, a batch scheduler's
// cpuset), fewer where its cgroup's CPU quota allows less time than that (a container's
// --cpus, systemd's CPUQuota: cgroup v2's cpu.max, v1's cpu.cfs_quota_us over cpu.cfs_period_us,
// rounded up); at least 1. Where neither can be read, the machine's cores. The affinity is read
// at every call (a program may change it); the quota once.
unsigned available_cpus();

namespace cpu_quota {

// The CPUs a quota of `quota` microseconds per `period` gives, rounded up; none for no limit
// (a quota of "max", or below 0 as v1 writes it) or a text that is not a quota.
std::optional<unsigned> cpus_of_quota(std::string_view quota, std::string_view period);

// The CPU limit of the cgroups of the process whose /proc/self/cgroup reads `membership`, with
// the cgroup file systems mounted under `cgroup_root` (/sys/fs/cgroup): the smallest quota of its
// cgroup and of every one above it, in v2 or in v1's cpu controller; none where no quota is set.
std::optional<unsigned> cgroup_cpu_limit(std::string_view membership,
                                         const std::filesystem::path& cgroup_root);

}  // namespace cpu_quota

}  // namespace meltredox::redox
