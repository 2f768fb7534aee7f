#pragma once

// Emscripten 3.1.6's libc++ (LLVM 14) has none of C++20's range algorithms. The few that the
// library's layers call are given here, for whole ranges, over the classic algorithms, with
// the same results.
#include <algorithm>
#include <functional>
#include <iterator>
#include <version>

#ifndef __cpp_lib_ranges
namespace std::ranges {

struct identity_projection {
  template <typename T>
  constexpr T&& operator()(T&& value) const noexcept {
    return std::forward<T>(value);
  }
};

template <typename R1, typename R2, typename Compare = std::equal_to<>,
          typename P1 = identity_projection, typename P2 = identity_projection>
constexpr bool equal(const R1& a, const R2& b, Compare compare = {}, P1 p1 = {}, P2 p2 = {}) {
  return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b),
                    [&](const auto& x, const auto& y) { return compare(p1(x), p2(y)); });
}

template <typename R, typename T>
constexpr auto find(R& range, const T& value) {
  return std::find(std::begin(range), std::end(range), value);
}

template <typename R, typename Predicate>
constexpr auto find_if(R& range, Predicate predicate) {
  return std::find_if(std::begin(range), std::end(range), predicate);
}

}  // namespace std::ranges
#endif
