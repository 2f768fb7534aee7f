/*
 * Counts the CPUs open to the process from two limits: the affinity mask asked of the kernel and
 * the CPU quota found in the cgroup files. The quota's path runs from the membership text through
 * each cgroup and its parents to one smallest value, an empty optional meaning no limit at every
 * stage. available_cpus joins the two and falls back on the hardware count when the mask gives
 * nothing.
 */
#include "redox/available_cpus.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#define MELTREDOX_HAVE_AFFINITY 1
#endif

namespace meltredox::redox {

namespace cpu_quota {

namespace {

std::string_view trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) {
    return {};
  }
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// The whole trimmed text must be one number: "100000\n" gives 100000, while "max", "12x", an empty
// text or a value beyond long long gives none.
std::optional<long long> whole_number(std::string_view text) {
  text = trimmed(text);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> file_text(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// No value means no limit, so it never wins over a number: none and 3 give 3, as do 4 and 3.
std::optional<unsigned> smaller(std::optional<unsigned> a, std::optional<unsigned> b) {
  if (a && b) {
    return std::min(*a, *b);
  }
  return a ? a : b;
}

// The cgroup at `relative` below `mount` and every one above it, up to the mount's root (in a
// container the membership may name a path of the host that the mount does not have).
std::vector<std::filesystem::path> cgroup_and_parents(const std::filesystem::path& mount,
                                                      std::string_view relative) {
  std::vector<std::filesystem::path> directories;
  // The leading slash has to go, since joining an absolute path would replace the mount. "/a/b"
  // then yields mount/a/b, mount/a and the mount itself.
  std::filesystem::path path = std::filesystem::path(std::string(relative)).relative_path();
  for (;;) {
    directories.push_back(mount / path);
    if (path.empty()) {
      return directories;
    }
    path = path.parent_path();
  }
}

std::optional<unsigned> v2_limit(const std::filesystem::path& mount, std::string_view relative) {
  std::optional<unsigned> limit;
  for (const std::filesystem::path& directory : cgroup_and_parents(mount, relative)) {
    if (const std::optional<std::string> text = file_text(directory / "cpu.max")) {
      std::istringstream words(*text);
      std::string quota;
      // Stays in force when the file holds the quota alone, because extraction at the end of the
      // text leaves the string as it was.
      std::string period = "100000";
      words >> quota >> period;
      limit = smaller(limit, cpus_of_quota(quota, period));
    }
  }
  return limit;
}

std::optional<unsigned> v1_limit(const std::filesystem::path& mount, std::string_view relative) {
  std::optional<unsigned> limit;
  for (const std::filesystem::path& directory : cgroup_and_parents(mount, relative)) {
    const std::optional<std::string> quota = file_text(directory / "cpu.cfs_quota_us");
    const std::optional<std::string> period = file_text(directory / "cpu.cfs_period_us");
    // A quota means nothing without its period, so a directory lacking either file adds no limit.
    if (quota && period) {
      limit = smaller(limit, cpus_of_quota(*quota, *period));
    }
  }
  return limit;
}

}  // namespace

std::optional<unsigned> cpus_of_quota(std::string_view quota, std::string_view period) {
  const std::optional<long long> q = whole_number(quota);
  const std::optional<long long> p = whole_number(period);
  if (!q || !p || *q <= 0 || *p <= 0) {
    return std::nullopt;
  }
  // Rounds up: 150000 over 100000 gives 249999 / 100000 = 2.
  const long long cpus = (*q + *p - 1) / *p;
  return static_cast<unsigned>(std::clamp<long long>(cpus, 1, 1 << 20));
}

std::optional<unsigned> cgroup_cpu_limit(std::string_view membership,
                                         const std::filesystem::path& cgroup_root) {
  // Lines of "hierarchy:controllers:path": "0::/path" for v2, "4:cpu,cpuacct:/path" for v1.
  std::optional<unsigned> limit;
  std::istringstream lines{std::string(membership)};
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find(':');
    // Only the first two colons split the line, so the path may contain more; a line with fewer is
    // skipped.
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) {
      continue;
    }
    const std::string_view controllers =
        std::string_view(line).substr(first + 1, second - first - 1);
    const std::string_view path = std::string_view(line).substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      limit = smaller(limit, v2_limit(cgroup_root, path));
      continue;
    }
    std::istringstream names{std::string(controllers)};
    for (std::string name; std::getline(names, name, ',');) {
      // Whole names are compared, so cpuset and cpuacct do not match.
      if (name == "cpu") {
        // The controller's directory may have any of these names; those absent have no files to
        // read and leave the limit alone.
        for (const char* mount : {"cpu,cpuacct", "cpu", "cpuacct,cpu"}) {
          limit = smaller(limit, v1_limit(cgroup_root / mount, path));
        }
      }
    }
  }
  return limit;
}

}  // namespace cpu_quota

namespace {

unsigned affinity_cpus() {
#if MELTREDOX_HAVE_AFFINITY
  // A mask for as many CPUs as the kernel may have, grown while it is too small.
  for (int size = 1024; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) {
      break;
    }
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    if (::sched_getaffinity(0, bytes, set) == 0) {
      const int count = CPU_COUNT_S(bytes, set);
      CPU_FREE(set);
      return count > 0 ? static_cast<unsigned>(count) : 0;
    }
    CPU_FREE(set);
    // EINVAL is the kernel's answer to a mask too small for it, so the next size is tried; other
    // errors end the search.
    if (errno != EINVAL) {
      break;
    }
  }
#endif
  // Zero means that no mask was read, and available_cpus then takes the hardware count.
  return 0;
}

std::optional<unsigned> quota_cpus() {
#if MELTREDOX_HAVE_AFFINITY
  std::ifstream file("/proc/self/cgroup");
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return cpu_quota::cgroup_cpu_limit(text.str(), "/sys/fs/cgroup");
#else
  return std::nullopt;
#endif
}

}  // namespace

unsigned available_cpus() {
  static const std::optional<unsigned> quota = quota_cpus();
  const unsigned affinity = affinity_cpus();
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  unsigned cpus = affinity > 0 ? affinity : std::max(1u, std::thread::hardware_concurrency());
  if (quota) {
    cpus = std::min(cpus, *quota);
  }
  return std::max(1u, cpus);
}

}  // namespace meltredox::redox
