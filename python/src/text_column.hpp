#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "python/src/object_cells.hpp"
#include "tables/chunk_plan.hpp"

namespace meltredox::python {

// A column of texts of a table run as an object array whose equal texts share one Python string,
// so that a million rows of "" or "converged" cost a million pointers and a handful of strings.
// Filled in two steps so that little of it is done on the one thread that holds the GIL: `note`
// (on a computing thread, in parallel) finds for each row of a chunk the first row of the chunk
// with the same text, counts the rows that share it and copies the first rows' texts one after
// the other; `own` (with the GIL, in row order) makes a string only for those first rows, held
// at once by every row that shares it, and points the other rows at it.
class TextColumn {
 public:
  explicit TextColumn(std::size_t rows)
      : array_(new_object_array(rows)), cells_(object_cells(array_)) {}

  // The first row of a text is looked for among the last few different texts of the chunk
  // (a handful of statuses and refusals, "" between them), not in a table of every text: a
  // warning that names its row's numbers is a text of its own, and hashing it costs more than
  // the string it would save. The first rows' texts are read by `own` in one stream rather
  // than from a string each, which the computing thread's cache holds.
  template <typename TextOf>
  void note(std::size_t begin, std::size_t rows, const TextOf& text_of) {
    Noted noted = spare();
    noted.back.resize(rows);
    noted.sharing.assign(rows, 0);
    noted.firsts.clear();
    constexpr std::size_t remembered = 8;
    std::array<std::pair<std::string_view, std::size_t>, remembered> recent;
    std::size_t known = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::string_view text = text_of(i);
      cells_[begin + i] = nullptr;  // already so: the cell's page is made here, not with the GIL
      std::size_t found = i;
      for (std::size_t k = 0; k < std::min(known, remembered); ++k) {
        if (recent[k].first == text) {
          found = recent[k].second;
          break;
        }
      }
      if (found == i) {
        recent[known++ % remembered] = {text, i};
        const auto size = static_cast<std::uint32_t>(text.size());
        noted.firsts.append(reinterpret_cast<const char*>(&size), sizeof size);
        noted.firsts.append(text);
      }
      noted.back[i] = static_cast<std::uint16_t>(i - found);
      ++noted.sharing[found];
    }
    const std::lock_guard lock(mutex_);
    noted_.insert_or_assign(begin, std::move(noted));
  }

  // Needs the GIL. Every cell of the chunk holds its reference when it returns.
  void own(std::size_t begin, std::size_t rows);

  const pybind11::array& array() const { return array_; }

 private:
  // A chunk's rows, as `note` found them.
  struct Noted {
    static_assert(tables::default_chunk_rows <= 65535, "a chunk's rows are counted in 16 bits");
    std::vector<std::uint16_t> back;     // how many rows back the row's first row is (0: itself)
    std::vector<std::uint16_t> sharing;  // of a first row: the rows with its text
    std::string firsts;                  // the first rows' texts, each after its 32-bit size
  };

  // A chunk's notes made from those of a chunk done with, whose memory they reuse: this thread
  // neither allocates them anew nor frees the memory of the computing threads' allocations,
  // which costs it their allocator's locks.
  Noted spare();

  // Equal texts in different chunks share a string too, as long as there are few different
  // ones, if they are short or shared within their chunk: a long text of one row (a warning
  // that names the row's numbers) is rarely another's, and not looked for.
  PyObject* string_of(std::string_view text, bool shared_in_chunk);

  static constexpr std::size_t most_shared = 1024;

  pybind11::array array_;
  PyObject** cells_;
  std::deque<std::string> keys_;  // the shared texts, which stay where they are
  std::unordered_map<std::string_view, pybind11::str> strings_;
  pybind11::str fresh_;
  std::mutex mutex_;
  std::unordered_map<std::size_t, Noted> noted_;  // by the chunk's first row
  std::vector<Noted> spares_;                     // of chunks done with
};

}  // namespace meltredox::python
