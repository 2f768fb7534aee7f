#include "python/src/object_cells.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace py = pybind11;

namespace meltredox::python {

py::array new_object_array(std::size_t rows) {
  py::array array(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)});
  PyObject** cells = object_cells(array);
  // numpy hands out a new object array with NULL cells, or with None in each where it fills
  // them: a cell is set only once, so any reference it holds is dropped first.
  if (rows > 0 && cells[0] != nullptr) {
    for (std::size_t row = 0; row < rows; ++row) {
      Py_CLEAR(cells[row]);
    }
  }
  return array;
}

PyObject** object_cells(py::array& array) {
  if (array.dtype().kind() != 'O' || array.ndim() != 1 || !(array.flags() & py::array::c_style)) {
    throw std::logic_error("object_cells takes a contiguous one-dimensional object array");
  }
  return static_cast<PyObject**>(array.mutable_data());
}

py::str utf8_text(std::string_view text) {
  // ASCII, as nearly every cell of a table is, needs no decoding: copied as it is.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    PyObject* object = PyUnicode_New(static_cast<Py_ssize_t>(text.size()), 127);
    if (object == nullptr) {
      throw py::error_already_set();
    }
    std::memcpy(PyUnicode_DATA(object), text.data(), text.size());
    return py::reinterpret_steal<py::str>(object);
  }
  PyObject* object =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (object == nullptr) {
    throw py::error_already_set();
  }
  return py::reinterpret_steal<py::str>(object);
}

void hold(PyObject* object, std::size_t count) {
  if (count == 1) {
    Py_INCREF(object);
    return;
  }
  // One addition for the whole count. An immortal object (Python 3.12's None, small ints,
  // interned strings) keeps its count: Py_SET_REFCNT leaves it alone, as Py_INCREF would.
  Py_SET_REFCNT(object, Py_REFCNT(object) + static_cast<Py_ssize_t>(count));
}

}  // namespace meltredox::python
