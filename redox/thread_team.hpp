#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace meltredox::redox {

// How many threads a piece of work gets: what the caller asks for (0: every CPU this process may
// run on, available_cpus), but never more than those CPUs, nor more than there are pieces of
// work (`work_items`); at least 1. More threads than CPUs cannot make the rows come faster, and
// each costs a stack and scratch.
unsigned thread_count(unsigned requested, std::size_t work_items);

// A thread could not be started (a process or user limit, no memory for its stack). Nothing the
// routine started runs on when this reaches the caller.
class ThreadStartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Starts a thread running `body`; replaceable so that tests can make a start fail.
using ThreadStarter = std::thread (*)(std::function<void()> body);
std::thread start_thread(std::function<void()> body);

// Threads started one at a time and joined when the team goes away. When a thread cannot be
// started, `stop` is called (so that those already running, which may wait for work, return),
// they are joined, and ThreadStartError is thrown: no thread outlives the failure.
class ThreadTeam {
 public:
  explicit ThreadTeam(std::function<void()> stop = {}, ThreadStarter starter = start_thread);
  ~ThreadTeam();
  ThreadTeam(const ThreadTeam&) = delete;
  ThreadTeam& operator=(const ThreadTeam&) = delete;

  void start(std::function<void()> body);
  std::size_t size() const { return threads_.size(); }
  // Waits for every thread of the team.
  void join();

 private:
  std::function<void()> stop_;
  ThreadStarter starter_;
  std::vector<std::thread> threads_;
};

// Runs `work(t)` for t from 0 to count - 1, t = 0 on the calling thread and each other on a thread
// of its own, and returns when all have ended. The first exception by thread number is rethrown
// once every thread has ended; a thread that cannot be started throws ThreadStartError, after
// `stop` has let the others end early.
void run_on_threads(unsigned count, const std::function<void(unsigned)>& work,
                    const std::function<void()>& stop = {}, ThreadStarter starter = start_thread);

}  // namespace meltredox::redox
