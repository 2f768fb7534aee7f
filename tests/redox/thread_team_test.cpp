// The one helper every routine starts its threads with: no more threads than CPUs or work, and
// a thread that cannot be started is an error the caller sees, with every thread joined first.

#include "redox/thread_team.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "redox/available_cpus.hpp"

namespace meltredox::redox {
namespace {

// Starts `allowed` threads, then fails as the system does when a process limit is reached.
std::atomic<int> starts_left{0};
std::thread start_some(std::function<void()> body) {
  if (starts_left.fetch_sub(1) <= 0) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread(std::move(body));
}

TEST(ThreadTeam, CountsNoMoreThreadsThanCpusOrWork) {
  const unsigned cores = available_cpus();
  EXPECT_EQ(thread_count(0, 1000000), cores);
  EXPECT_EQ(thread_count(1000000, 1000000), cores);
  EXPECT_EQ(thread_count(0, 3), std::min(3u, cores));
  EXPECT_EQ(thread_count(2, 0), 1u);
  EXPECT_EQ(thread_count(1, 100), 1u);
}

TEST(ThreadTeam, AFailedStartStopsAndJoinsTheStartedThreadsThenSaysWhy) {
  for (const int allowed : {0, 1, 3}) {
    starts_left = allowed;
    std::atomic<bool> stop{false};
    std::atomic<int> running{0};
    const auto work = [&](unsigned) {
      ++running;
      while (!stop) {  // a thread that waits for work until it is told to stop
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      --running;
    };
    try {
      run_on_threads(
          8, work, [&] { stop = true; }, start_some);
      FAIL() << "no error after " << allowed << " starts";
    } catch (const ThreadStartError& error) {
      EXPECT_NE(std::string(error.what()).find(std::to_string(allowed + 1) + " running already"),
                std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what()).find("fewer threads"), std::string::npos);
    }
    EXPECT_EQ(running, 0) << "every started thread ended before the error reached the caller";
  }
}

TEST(ThreadTeam, RunsEveryPieceAndRethrowsTheFirstFailure) {
  std::atomic<int> ran{0};
  run_on_threads(4, [&](unsigned) { ++ran; });
  EXPECT_EQ(ran, 4);
  EXPECT_THROW(run_on_threads(3,
                              [](unsigned t) {
                                if (t == 2) {
                                  throw std::runtime_error("piece 2");
                                }
                              }),
               std::runtime_error);
}

}  // namespace
}  // namespace meltredox::redox
