/*
 * Runs one piece of work on several threads and brings their exceptions back to the caller.
 * run_on_threads starts a ThreadTeam for all numbers but 0, does number 0 itself, and looks at the
 * failures once the team is joined.
 */
#include "redox/thread_team.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>

#include "redox/available_cpus.hpp"

namespace meltredox::redox {

unsigned thread_count(unsigned requested, std::size_t work_items) {
  if (requested == 1 || work_items <= 1) {
    return 1;  // without asking the system
  }
  const unsigned cpus = available_cpus();
  const unsigned wanted = requested == 0 ? cpus : std::min(requested, cpus);
  // For 16 requested, 8 CPUs and 3 work items this gives 3.
  return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(wanted, work_items)));
}

std::thread start_thread(std::function<void()> body) {
  return std::thread(std::move(body));
}

ThreadTeam::ThreadTeam(std::function<void()> stop, ThreadStarter starter)
    : stop_(std::move(stop)), starter_(starter) {}

void ThreadTeam::start(std::function<void()> body) {
  // If push_back threw after the start, the running std::thread would be destroyed unjoined, which
  // ends the process.
  threads_.reserve(threads_.size() + 1);  // so that a started thread always has its place
  try {
    threads_.push_back(starter_(std::move(body)));
  } catch (const std::exception& error) {
    if (stop_) {
      stop_();
    }
    join();
    throw ThreadStartError("cannot start a thread (" + std::to_string(threads_.size() + 1) +
                           " running already): " + error.what() +
                           "; fewer threads (-j N, jobs=N) may do");
  }
}

ThreadTeam::~ThreadTeam() {
  join();
}

void ThreadTeam::join() {
  for (std::thread& thread : threads_) {
    // Joined threads are skipped, so the destructor may follow an earlier join().
    if (thread.joinable()) {
      thread.join();
    }
  }
}

void run_on_threads(unsigned count, const std::function<void(unsigned)>& work,
                    const std::function<void()>& stop, ThreadStarter starter) {
  count = std::max(1u, count);
  std::vector<std::exception_ptr> failures(count);
  const auto guarded = [&](unsigned t) {
    try {
      work(t);
    } catch (...) {
      // An exception leaving a thread's function would end the process, so it is parked in the
      // slot of its thread number; no two threads share a slot.
      failures[t] = std::current_exception();
    }
  };
  {
    // The inner scope joins the team before `failures` is read, also when start() throws.
    ThreadTeam team(stop, starter);
    for (unsigned t = 1; t < count; ++t) {
      team.start([&guarded, t] { guarded(t); });
    }
    guarded(0);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
}

}  // namespace meltredox::redox
