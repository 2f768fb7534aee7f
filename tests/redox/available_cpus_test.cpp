// The CPUs a run may use: the affinity mask and a cgroup's CPU quota, as a container or a batch
// scheduler sets them, not the machine's core count.

#include "redox/available_cpus.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "meltredox/columns.hpp"
#include "redox/thread_team.hpp"

namespace meltredox::redox {
namespace {

namespace fs = std::filesystem;
using cpu_quota::cgroup_cpu_limit;
using cpu_quota::cpus_of_quota;

// The count is the quota divided by the period, rounded up: 150000 / 100000 = 1.5 gives 2, and a
// quota of 1 still gives one CPU, not zero. "max", a quota of zero or less, a zero period and text
// that is not a whole number all mean no limit. A trailing newline is accepted.
TEST(CpuQuota, IsTheQuotaOverThePeriodRoundedUp) {
  struct Case {
    const char* quota;
    const char* period;
    std::optional<unsigned> cpus;
  };
  for (const Case& c :
       {Case{"200000", "100000", 2}, Case{"150000", "100000", 2}, Case{"50000", "100000", 1},
        Case{"1", "100000", 1}, Case{"400000\n", "100000\n", 4},
        Case{"max", "100000", std::nullopt}, Case{"-1", "100000", std::nullopt},
        Case{"0", "100000", std::nullopt}, Case{"100000", "0", std::nullopt},
        Case{"", "", std::nullopt}, Case{"12ab", "100000", std::nullopt}}) {
    EXPECT_EQ(cpus_of_quota(c.quota, c.period), c.cpus) << c.quota << " / " << c.period;
  }
}

// Gives each test a fresh temporary directory in place of the mounted cgroup file system. The
// tests write the limit files they need and pass root_ as the mount point.
class CgroupTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "meltredox_cgroup_XXXXXX").string();
    // mkdtemp overwrites the six X in the buffer it is given, so the string must be writable and
    // root_ can be set only afterwards.
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    root_ = name;
  }
  void TearDown() override { fs::remove_all(root_); }
  // An ofstream does not create directories, so the parents are made first. The temporary stream
  // closes at the end of its statement, so the text is on disk before the next lookup, and writing
  // a file again replaces its old limit.
  void write(const fs::path& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  fs::path root_;
};

TEST_F(CgroupTree, VersionTwoTakesTheSmallestQuotaOnTheWayUp) {
  write("machine.slice/cpu.max", "300000 100000\n");
  write("machine.slice/job/cpu.max", "max 100000\n");
  write("machine.slice/job/task/cpu.max", "max 100000\n");
  // The task and its parent say "max", so the limit comes from machine.slice: 300000 / 100000 = 3.
  EXPECT_EQ(cgroup_cpu_limit("0::/machine.slice/job/task\n", root_), 3U);
  write("machine.slice/job/cpu.max", "150000 100000\n");
  // The parent's 1.5 CPUs, rounded up to 2, now undercut the 3 set above it.
  EXPECT_EQ(cgroup_cpu_limit("0::/machine.slice/job/task\n", root_), 2U);
  // A container sees its own cgroup as the root, and a path of the host that it does not have.
  EXPECT_EQ(cgroup_cpu_limit("0::/\n", root_), std::nullopt);
  write("cpu.max", "100000 100000\n");
  // Neither of these paths exists under root_, so the limit is taken from the cpu.max at the root
  // itself.
  EXPECT_EQ(cgroup_cpu_limit("0::/docker/abc\n", root_), 1U);
  EXPECT_EQ(cgroup_cpu_limit("0::/not/here\n", root_), 1U);
}

// Version one keeps quota and period in two files, below a directory named after its controllers.
// The membership line that lists cpu gives the path: 250000 / 100000 = 2.5, hence 3. The -1 at the
// root means unlimited and must not win as the smallest number.
TEST_F(CgroupTree, VersionOneReadsTheCpuController) {
  write("cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "250000\n");
  write("cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n");
  write("cpu,cpuacct/cpu.cfs_quota_us", "-1\n");
  write("cpu,cpuacct/cpu.cfs_period_us", "100000\n");
  const std::string membership =
      "12:memory:/docker/abc\n4:cpu,cpuacct:/docker/abc\n1:name=systemd:/docker/abc\n0::/\n";
  EXPECT_EQ(cgroup_cpu_limit(membership, root_), 3U);
  // Controllers are matched as whole names: "cpuacct" merely starts with "cpu".
  EXPECT_EQ(cgroup_cpu_limit("4:cpuacct:/docker/abc\n", root_), std::nullopt);  // no cpu
  EXPECT_EQ(cgroup_cpu_limit("4:cpu,cpuacct:/\n", root_), std::nullopt);        // no quota
  EXPECT_EQ(cgroup_cpu_limit("", root_), std::nullopt);
}

// Under taskset the default thread count was the machine's cores: now the CPUs allowed.
TEST(AvailableCpus, FollowTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  const unsigned allowed = static_cast<unsigned>(CPU_COUNT(&before));
  // Not an equality, because a cgroup quota can lower the count below the mask.
  EXPECT_LE(available_cpus(), allowed);
  EXPECT_EQ(thread_count(0, 1000000), available_cpus());
  EXPECT_EQ(default_threads(), available_cpus());

  // CPU 0 may lie outside the mask, so the first CPU that is allowed is looked up.
  int first = 0;
  while (!CPU_ISSET(first, &before)) {
    ++first;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  // The counts are gathered under the narrowed mask and compared after it is restored, so the
  // pinning lasts no longer than these calls.
  const unsigned cpus = available_cpus();
  const unsigned threads = thread_count(0, 1000000);
  const unsigned asked = thread_count(8, 1000000);
  const unsigned standing = default_threads();
  ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(cpus, 1U);
  EXPECT_EQ(threads, 1U);
  // An explicit request for 8 threads is also held to the one CPU allowed.
  EXPECT_EQ(asked, 1U);
  // default_threads() was already called under the wider mask, so where several CPUs were allowed
  // this also shows that the earlier count is not kept.
  EXPECT_EQ(standing, 1U);
}

}  // namespace
}  // namespace meltredox::redox
