#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "redox/thread_team.hpp"

namespace meltredox::tables {

// A table run in chunks: `fill` reads the next chunk in (on the calling thread; false when it is
// the last, which may be empty), `process` computes it on one of up to `threads` threads with
// that thread's own worker (its scratch kept from chunk to chunk; a thread is started only when a
// chunk finds every other busy, so a short table starts few), and `emit` hands the chunks on in
// input order (on the calling thread), so that what comes out does not depend on the number of
// threads. At most `most_in_flight` chunks (by default threads + 2) are read in and not yet handed
// on, which bounds the memory; more let the threads go on while `emit` is slow. An exception of
// `process` reaches the caller when its chunk is due; one of `fill` or `emit` stops the run: the
// threads end their chunk and are joined before it propagates.
template <typename Chunk, typename Worker>
class OrderedChunks {
 public:
  using MakeWorker = std::function<std::unique_ptr<Worker>()>;
  using Fill = std::function<bool(Chunk&)>;
  using Process = std::function<void(Worker&, Chunk&)>;
  using Emit = std::function<void(Chunk&)>;

  static void run(unsigned threads, const MakeWorker& make_worker, const Fill& fill,
                  const Process& process, const Emit& emit, std::size_t most_in_flight = 0) {
    if (threads <= 1) {
      // No thread at all: the same code, one chunk after the other.
      const std::unique_ptr<Worker> worker = make_worker();
      Chunk chunk;
      for (bool more = true; more;) {
        more = fill(chunk);
        process(*worker, chunk);
        emit(chunk);
      }
      return;
    }
    OrderedChunks pool(threads, make_worker, process,
                       std::max<std::size_t>(most_in_flight, std::size_t{threads} + 2));
    std::deque<Slot*> in_flight;
    std::size_t next_free = 0;
    for (bool more = true; more;) {
      Slot& slot = *pool.slots_[next_free];
      next_free = (next_free + 1) % pool.slots_.size();
      more = fill(slot.chunk);
      pool.submit(slot);
      in_flight.push_back(&slot);
      while (!in_flight.empty() && (in_flight.size() == pool.slots_.size() || !more)) {
        pool.wait(*in_flight.front());
        emit(in_flight.front()->chunk);
        in_flight.pop_front();
      }
    }
  }

 private:
  struct Slot {
    Chunk chunk;
    bool done = false;
    std::exception_ptr error;
  };

  OrderedChunks(unsigned threads, const MakeWorker& make_worker, const Process& process,
                std::size_t slots)
      : threads_(threads), make_worker_(make_worker), process_(process), team_([this] { stop(); }) {
    for (std::size_t t = 0; t < slots; ++t) {
      slots_.push_back(std::make_unique<Slot>());
    }
  }

  // The threads end the chunk they compute and are joined before the chunks go away.
  ~OrderedChunks() {
    stop();
    team_.join();
  }

  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    to_do_changed_.notify_all();
  }

  void submit(Slot& slot) {
    bool start = false;
    {
      const std::lock_guard lock(mutex_);
      slot.done = false;
      slot.error = nullptr;
      to_do_.push_back(&slot);
      start = idle_ < to_do_.size() && workers_.size() < threads_;
    }
    if (start) {
      workers_.push_back(make_worker_());
      Worker& worker = *workers_.back();
      team_.start([this, &worker] { work(worker); });
    }
    to_do_changed_.notify_one();
  }

  void wait(Slot& slot) {
    std::unique_lock lock(mutex_);
    done_changed_.wait(lock, [&slot] { return slot.done; });
    if (slot.error) {
      std::rethrow_exception(slot.error);
    }
  }

  void work(Worker& worker) {
    for (;;) {
      Slot* slot = nullptr;
      {
        std::unique_lock lock(mutex_);
        ++idle_;
        to_do_changed_.wait(lock, [this] { return stopping_ || !to_do_.empty(); });
        --idle_;
        if (stopping_) {
          return;
        }
        slot = to_do_.front();
        to_do_.pop_front();
      }
      try {
        process_(worker, slot->chunk);
      } catch (...) {
        slot->error = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        slot->done = true;
      }
      done_changed_.notify_all();
    }
  }

  const unsigned threads_;
  const MakeWorker& make_worker_;
  const Process& process_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<std::unique_ptr<Worker>> workers_;  // grows only on the calling thread
  std::mutex mutex_;
  std::condition_variable to_do_changed_;
  std::condition_variable done_changed_;
  std::deque<Slot*> to_do_;
  std::size_t idle_ = 0;  // threads waiting for a chunk
  bool stopping_ = false;
  redox::ThreadTeam team_;  // last: its threads use everything above
};

}  // namespace meltredox::tables
