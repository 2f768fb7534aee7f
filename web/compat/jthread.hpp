#pragma once

// Emscripten 3.1.6's libc++ (LLVM 14) has std::thread but not C++20's std::jthread, which the
// column call names. The module calls it with one thread, so no thread is ever started; this
// stand-in only lets the code compile, with jthread's join-on-destruction.
#include <thread>
#include <utility>
#include <version>

#ifndef __cpp_lib_jthread
namespace std {
class jthread {
 public:
  template <typename Function, typename... Arguments>
  explicit jthread(Function&& function, Arguments&&... arguments)
      : thread_(std::forward<Function>(function), std::forward<Arguments>(arguments)...) {}
  jthread(jthread&&) noexcept = default;
  jthread& operator=(jthread&&) = delete;
  ~jthread() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }

 private:
  std::thread thread_;
};
}  // namespace std
#endif
