// The cells of a DataFrame column as the engine reads a CSV cell: the same numbers, and the same
// reason where a cell refuses its row.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "python/src/bindings.hpp"
#include "tables/cell_reading.hpp"
#include "tables/number_cell.hpp"
#include "tables/table_layout.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

constexpr double empty_cell = std::numeric_limits<double>::quiet_NaN();

// A cell that is a Python object rather than text: its repr, as the refusal shows it.
std::string shown(PyObject* cell) {
  const py::str text = py::repr(py::handle(cell));
  return std::string(text);
}

// The cells (str, float, int, None, ...) of column `column` of a table read with `layout`:
// float64 values (NaN for an empty or refused cell) and {row: reason} for the cells that refuse
// their row, in the engine's words.
py::tuple read_cells(const tables::TableLayout& layout, std::size_t column,
                     const py::array& cells) {
  if (cells.dtype().kind() != 'O' || cells.ndim() != 1) {
    throw py::type_error("read_cells takes a one-dimensional object array");
  }
  const auto rows = static_cast<std::size_t>(cells.shape(0));
  const py::array contiguous = py::array::ensure(cells, py::array::c_style);
  auto* const* objects = static_cast<PyObject* const*>(contiguous.data());
  py::array_t<double> values(static_cast<py::ssize_t>(rows));
  double* value = values.mutable_data();
  py::dict refusals;
  const std::string label = tables::column_label(layout, column);
  std::string reason;
  for (std::size_t i = 0; i < rows; ++i) {
    PyObject* cell = objects[i];
    value[i] = empty_cell;
    reason.clear();
    if (cell == Py_None) {
      continue;
    }
    if (PyUnicode_Check(cell)) {
      Py_ssize_t size = 0;
      const char* text = PyUnicode_AsUTF8AndSize(cell, &size);
      if (text == nullptr) {
        PyErr_Clear();
        reason = label + ": the text cannot be read (it is not valid Unicode)";
      } else if (!tables::read_cell(layout, column, {text, static_cast<std::size_t>(size)}, false,
                                    value[i], reason)) {
        value[i] = empty_cell;
      }
    } else if (PyBool_Check(cell)) {
      reason = label + ": " + shown(cell) + " is not a number";
    } else if (PyFloat_Check(cell) || PyLong_Check(cell) || PyNumber_Check(cell)) {
      value[i] = PyFloat_AsDouble(cell);
      if (value[i] == -1.0 && PyErr_Occurred()) {
        const bool overflow = PyErr_ExceptionMatches(PyExc_OverflowError) != 0;
        PyErr_Clear();
        value[i] = empty_cell;
        reason = label + ": " + shown(cell) +
                 (overflow ? " is out of the range of a double" : " is not a number");
      }
    } else {
      reason = label + ": " + shown(cell) + " is not a number";
    }
    if (!reason.empty()) {
      refusals[py::int_(i)] = reason;
    }
  }
  return py::make_tuple(values, refusals);
}

}  // namespace

void bind_cells(py::module_& m) {
  m.def("read_cells", &read_cells, py::arg("layout"), py::arg("column"), py::arg("cells"),
        "The cells of an object column of a table as the engine reads them: (float64 values, "
        "{row: reason} for the cells that refuse their row)");
  m.def(
      "parse_number",
      [](const std::string& text) -> py::object {
        double value = 0.0;
        if (tables::parse_decimal(text, value) != tables::NumberFault::none) {
          return py::none();
        }
        return py::float_(value);
      },
      "A number cell read as every door reads it, or None");
}

}  // namespace meltredox::python
