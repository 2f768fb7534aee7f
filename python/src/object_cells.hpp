#pragma once

// Object arrays filled cell by cell from C++, the one place where the package reaches past
// pybind11 into CPython's object cells and reference counts. A column of a million texts holds a
// handful of strings: its cells are pointed at them by plain stores, and each string gets the
// references of all its cells at once, rather than a reference and a Python call per cell.
// Every function here needs the GIL.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string_view>

namespace meltredox::python {

// A new one-dimensional object array of `rows` cells, every one NULL (numpy reads a NULL cell
// as None): each is then set once, with a reference the array owns.
pybind11::array new_object_array(std::size_t rows);

// The cells of an object array made by new_object_array.
PyObject** object_cells(pybind11::array& array);

// Gives `object` `count` references more, for `count` cells that were just pointed at it.
void hold(PyObject* object, std::size_t count);

// UTF-8 text as a Python string; bytes that are not UTF-8 become U+FFFD rather than an error.
pybind11::str utf8_text(std::string_view text);

// Points `cell` at `object`, with a reference of its own.
inline void set_cell(PyObject*& cell, PyObject* object) {
  hold(object, 1);
  cell = object;
}

}  // namespace meltredox::python
