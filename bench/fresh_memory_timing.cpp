// What new memory costs on this machine: MEGABYTES of freshly mapped memory, split among
// THREADS threads, each writing one byte to every page of its part (which makes the kernel give
// and clear each page), timed from the first thread's start to the last one's end. A table run
// that writes its results into new arrays pays this for every page of them; on a virtual machine
// it can be a large part of a run on many threads.
//
// Usage: fresh_memory_timing MEGABYTES THREADS RUNS
//   Prints the median of RUNS, in seconds and in microseconds per 4 KiB page.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s MEGABYTES THREADS RUNS\n", argv[0]);
    return 2;
  }
  const std::size_t bytes = std::strtoull(argv[1], nullptr, 10) << 20;
  const auto threads = std::max(1UL, std::strtoul(argv[2], nullptr, 10));
  const int runs = std::max(1, std::atoi(argv[3]));
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t part = (bytes / threads + page - 1) / page * page;

  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    std::vector<char*> parts(threads);
    for (auto& p : parts) {
      void* mapped =
          mmap(nullptr, part, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped == MAP_FAILED) {
        std::perror("mmap");
        return 1;
      }
      p = static_cast<char*>(mapped);
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> team;
    for (char* p : parts) {
      team.emplace_back([p, part, page] {
        for (std::size_t offset = 0; offset < part; offset += page) {
          p[offset] = 1;
        }
      });
    }
    for (std::thread& t : team) {
      t.join();
    }
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (char* p : parts) {
      munmap(p, part);
    }
  }
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  const double pages = static_cast<double>(part / page * threads);
  std::printf("%.6f s, %.2f us per page on each thread\n", median,
              median * 1e6 / pages * static_cast<double>(threads));
  return 0;
}
