#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tables/csv_chunk.hpp"

namespace meltredox::tables {

// Threads that each compute whole chunks, one at a time, with a processor of their own. The
// reader hands chunks in in input order and the writer waits for them in the same order, so
// the output is the same whatever the number of threads.
class ChunkWorkers {
 public:
  ChunkWorkers(unsigned threads, const std::function<std::unique_ptr<ChunkProcessor>()>& make);
  ~ChunkWorkers();
  ChunkWorkers(const ChunkWorkers&) = delete;
  ChunkWorkers& operator=(const ChunkWorkers&) = delete;

  void submit(RowChunk& chunk);
  // Blocks until `chunk` is computed; rethrows what stopped its computation.
  void wait(RowChunk& chunk);

 private:
  void work(ChunkProcessor& processor);

  std::mutex mutex_;
  std::condition_variable to_do_changed_;
  std::condition_variable done_changed_;
  std::deque<RowChunk*> to_do_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<ChunkProcessor>> processors_;
  std::vector<std::thread> threads_;
};

}  // namespace meltredox::tables
