/*
 * Computes chunks on a pool of threads: submit() queues a pointer, a thread in work() takes the
 * oldest and computes it outside the lock, and wait() blocks until that chunk's done flag is set.
 * One mutex guards the queue, the done flags and stopping_.
 */
#include "tables/chunk_workers.hpp"

namespace meltredox::tables {

ChunkWorkers::ChunkWorkers(unsigned threads,
                           const std::function<std::unique_ptr<ChunkProcessor>()>& make) {
  // All processors are made before the first thread starts, so a throw from make() leaves no
  // thread to join.
  for (unsigned t = 0; t < threads; ++t) {
    processors_.push_back(make());
  }
  for (unsigned t = 0; t < threads; ++t) {
    threads_.emplace_back([this, processor = processors_[t].get()] { work(*processor); });
  }
}

ChunkWorkers::~ChunkWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  to_do_changed_.notify_all();
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

void ChunkWorkers::submit(RowChunk& chunk) {
  {
    const std::lock_guard lock(mutex_);
    chunk.done = false;
    to_do_.push_back(&chunk);
  }
  to_do_changed_.notify_one();
}

void ChunkWorkers::wait(RowChunk& chunk) {
  std::unique_lock lock(mutex_);
  done_changed_.wait(lock, [&chunk] { return chunk.done; });
  if (chunk.error) {
    std::rethrow_exception(chunk.error);
  }
}

void ChunkWorkers::work(ChunkProcessor& processor) {
  for (;;) {
    RowChunk* chunk = nullptr;
    {
      std::unique_lock lock(mutex_);
      to_do_changed_.wait(lock, [this] { return stopping_ || !to_do_.empty(); });
      // Stopping wins over a non-empty queue: chunks still queued are dropped, and their done
      // stays false.
      if (stopping_) {
        return;
      }
      chunk = to_do_.front();
      to_do_.pop_front();
    }
    try {
      processor.process(*chunk);
    } catch (...) {
      // Stored before done is set under the lock, so wait() sees the exception once it sees done.
      chunk->error = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      chunk->done = true;
    }
    done_changed_.notify_all();
  }
}

}  // namespace meltredox::tables
