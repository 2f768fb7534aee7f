/*
 * Turns a chunk's noted texts into Python strings and fills its cells. A chunk must be noted
 * before it is owned: own takes the notes out of the map, works on them without the lock, then
 * returns their buffers for spare to hand to a later chunk.
 */
#include "python/src/text_column.hpp"

#include <stdexcept>

namespace py = pybind11;

namespace meltredox::python {

void TextColumn::own(std::size_t begin, std::size_t rows) {
  Noted noted;
  {
    const std::lock_guard lock(mutex_);
    auto node = noted_.extract(begin);
    if (node.empty()) {
      throw std::logic_error("a chunk's texts are made before they were noted");
    }
    noted = std::move(node.mapped());
  }
  const char* next = noted.firsts.data();
  for (std::size_t i = 0; i < rows; ++i) {
    PyObject** const cell = cells_ + begin + i;
    // For texts a, b, a, back is 0, 0, 2: the third row copies the first row's pointer, which the
    // ascending order has already filled.
    if (noted.back[i] != 0) {
      *cell = *(cell - noted.back[i]);  // held with its first row
      continue;
    }
    std::uint32_t size;
    std::memcpy(&size, next, sizeof size);
    const std::string_view text(next + sizeof size, size);
    next += sizeof size + size;
    PyObject* object = string_of(text, noted.sharing[i] > 1);
    // string_of lends its pointer, and a later call may replace fresh_, so the references are
    // taken here.
    hold(object, noted.sharing[i]);
    *cell = object;
  }
  const std::lock_guard lock(mutex_);
  spares_.push_back(std::move(noted));
}

TextColumn::Noted TextColumn::spare() {
  const std::lock_guard lock(mutex_);
  if (spares_.empty()) {
    return {};
  }
  Noted noted = std::move(spares_.back());
  spares_.pop_back();
  return noted;
}

PyObject* TextColumn::string_of(std::string_view text, bool shared_in_chunk) {
  const bool sharable = shared_in_chunk || text.size() <= 32;
  if (sharable) {
    if (const auto found = strings_.find(text); found != strings_.end()) {
      return found->second.ptr();
    }
  }
  py::str made = utf8_text(text);
  if (sharable && strings_.size() < most_shared) {
    const std::string& key = keys_.emplace_back(text);
    return strings_.emplace(key, std::move(made)).first->second.ptr();
  }
  fresh_ = std::move(made);  // until its cells hold it, at once
  return fresh_.ptr();
}

}  // namespace meltredox::python
