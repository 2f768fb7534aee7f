#include "python/src/python_cells.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "tables/cell_reading.hpp"
#include "tables/printable.hpp"
#include "tables/table_options.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

constexpr double empty_cell = std::numeric_limits<double>::quiet_NaN();

using Float64 = py::array_t<double, py::array::c_style | py::array::forcecast>;

// What one cell is.
enum class Cell : std::uint8_t {
  number,        // the value, NaN when empty
  text,          // a text that is not a number
  boolean,       // True or False, which numpy and Python would take for 1 and 0
  other,         // a date, a time, a complex number, or any other object that is no number
  out_of_range,  // a number beyond a double
};

PyTypeObject* numpy_type(const char* name) {
  return reinterpret_cast<PyTypeObject*>(py::module_::import("numpy").attr(name).ptr());
}

bool is_boolean(PyObject* cell) {
  static PyTypeObject* const numpy_bool = numpy_type("bool_");
  return PyBool_Check(cell) || Py_TYPE(cell) == numpy_bool;
}

// pandas' missing values, pd.NA and pd.NaT, are empty cells as None and NaN are.
bool is_missing(PyObject* cell) {
  const std::string_view type = Py_TYPE(cell)->tp_name;
  return cell == Py_None || type == "NAType" || type == "NaTType";
}

std::string shown(PyObject* cell) {
  return tables::printable(std::string(py::repr(py::handle(cell))));
}

// One cell as the engine reads it; `reason` gets the words that refuse its row (for any Cell but
// number).
Cell read_cell(PyObject* cell, const tables::TableLayout& layout, std::size_t column, double& value,
               std::string& reason) {
  value = empty_cell;
  if (PyFloat_Check(cell)) {
    value = PyFloat_AS_DOUBLE(cell);
    return Cell::number;
  }
  if (is_missing(cell)) {
    return Cell::number;
  }
  // The column's name, made only for a cell that refuses its row.
  const auto label = [&] { return tables::column_label(layout, column); };
  if (is_boolean(cell)) {
    reason = label() + ": " + shown(cell) + " is not a number";
    return Cell::boolean;
  }
  if (PyUnicode_Check(cell) || PyBytes_Check(cell)) {
    Py_ssize_t size = 0;
    const char* text = nullptr;
    if (PyUnicode_Check(cell)) {
      text = PyUnicode_AsUTF8AndSize(cell, &size);
    } else {
      char* bytes = nullptr;
      text = PyBytes_AsStringAndSize(cell, &bytes, &size) == 0 ? bytes : nullptr;
    }
    if (text == nullptr) {
      PyErr_Clear();
      reason = label() + ": the text cannot be read (it is not valid Unicode)";
      return Cell::text;
    }
    const std::string_view cell_text(text, static_cast<std::size_t>(size));
    return tables::read_cell(layout, column, cell_text, false, value, reason) ? Cell::number
                                                                              : Cell::text;
  }
  if (PyComplex_Check(cell)) {
    reason = label() + ": " + shown(cell) + " is not a number";
    return Cell::other;
  }
  // An int, a numpy number, a Decimal, a Fraction: float() reads it, correctly rounded. A date
  // or a time has no float().
  PyObject* number = PyLong_Check(cell) ? nullptr : PyNumber_Float(cell);
  if (PyLong_Check(cell)) {
    value = PyLong_AsDouble(cell);
  } else if (number != nullptr) {
    value = PyFloat_AS_DOUBLE(number);
    Py_DECREF(number);
  }
  if (!PyErr_Occurred()) {
    return Cell::number;
  }
  const bool overflow = PyErr_ExceptionMatches(PyExc_OverflowError) != 0;
  PyErr_Clear();
  value = empty_cell;
  reason = label() + ": " + shown(cell) +
           (overflow ? " is out of the range of a double" : " is not a number");
  return overflow ? Cell::out_of_range : Cell::other;
}

py::array as_array(const py::handle& values) {
  py::array array = py::array::ensure(values);
  if (!array) {
    throw py::error_already_set();
  }
  return array;
}

// Every cell of a one-dimensional array as a Python object: an object array as it is, texts,
// dates and complex numbers as objects of theirs (a date's text, "NaT" for none).
py::array objects_of(const py::array& array) {
  const char kind = array.dtype().kind();
  if (kind == 'M' || kind == 'm') {
    const py::module_ numpy = py::module_::import("numpy");
    py::array text = array.attr("astype")("U").attr("astype")("O");
    return numpy.attr("where")(numpy.attr("isnat")(array), py::none(), text);
  }
  if (kind == 'O') {
    return py::array::ensure(array, py::array::c_style);
  }
  return array.attr("astype")("O");
}

// The cells of `array` read one by one, with `refused(row, cell, kind, reason)` deciding what a
// cell that is no number does.
template <typename Refused>
ReadValues read_objects(const py::array& array, const tables::TableLayout& layout,
                        std::size_t column, const Refused& refused) {
  const py::array objects = objects_of(array);
  const auto rows = static_cast<std::size_t>(objects.shape(0));
  auto* const* cells = static_cast<PyObject* const*>(objects.data());
  ReadValues read{py::array_t<double>(static_cast<py::ssize_t>(rows)), {}};
  double* values = read.numbers.mutable_data();
  std::string reason;
  for (std::size_t row = 0; row < rows; ++row) {
    reason.clear();
    const Cell cell = read_cell(cells[row], layout, column, values[row], reason);
    if (cell != Cell::number) {
      values[row] = empty_cell;
      refused(row, cells[row], cell, reason, read);
    }
  }
  return read;
}

void check_rows(const py::array& array, std::size_t rows, const std::string& name) {
  if (array.ndim() != 1 || static_cast<std::size_t>(array.shape(0)) != rows) {
    throw py::value_error(name + " must be a number or " + std::to_string(rows) +
                          " values, not shape " + py::str(array.attr("shape")).cast<std::string>());
  }
}

std::string type_name(PyObject* cell) {
  return Py_TYPE(cell)->tp_name;
}

}  // namespace

ReadValues read_column(const py::handle& values, std::size_t rows,
                       const tables::TableLayout& layout, std::size_t column) {
  const py::array array = as_array(values);
  if (array.ndim() != 1 || static_cast<std::size_t>(array.shape(0)) != rows) {
    throw py::value_error(tables::column_label(layout, column) + " must hold " +
                          std::to_string(rows) + " values, one per row");
  }
  const char kind = array.dtype().kind();
  if (kind == 'f' || kind == 'i' || kind == 'u') {
    return {Float64::ensure(array), {}};
  }
  if (kind == 'V') {
    throw py::type_error(tables::column_label(layout, column) + " holds records, not numbers");
  }
  return read_objects(array, layout, column,
                      [](std::size_t row, PyObject*, Cell, std::string& reason, ReadValues& read) {
                        read.refusals.emplace_back(row, std::move(reason));
                      });
}

ReadValues read_keyword(const py::handle& value, std::size_t rows,
                        const tables::TableLayout& layout, std::size_t column,
                        const std::string& keyword) {
  const py::module_ numpy = py::module_::import("numpy");
  const py::module_ masked = numpy.attr("ma");
  py::object given = py::reinterpret_borrow<py::object>(value);
  py::object mask = py::none();
  if (masked.attr("isMaskedArray")(given).cast<bool>()) {
    mask = masked.attr("getmaskarray")(given);
    given = masked.attr("getdata")(given);
  }
  if (py::isinstance<py::list>(given) || py::isinstance<py::tuple>(given)) {
    // Each entry as it is: numpy would make True of a list of numbers and booleans 1.
    given = numpy.attr("array")(given, py::arg("dtype") = "O");
  }
  const auto wrong = [&keyword](PyObject* cell, Cell kind) {
    if (kind == Cell::boolean) {
      throw py::type_error(keyword + " must be numbers, not booleans: " + shown(cell));
    }
    if (kind == Cell::other) {
      throw py::type_error(keyword + " must be numbers, not " + type_name(cell) + ": " +
                           shown(cell));
    }
    throw py::value_error(keyword + ": " + shown(cell) + " is out of the range of a double");
  };
  const bool scalar = numpy.attr("ndim")(given).cast<int>() == 0;
  if (scalar) {
    if (py::isinstance<py::array>(given)) {
      // A zero-dimensional array: the value it holds, but for a date's, which item() would
      // give as its count of nanoseconds.
      const char kind = given.cast<py::array>().dtype().kind();
      if (kind == 'M' || kind == 'm') {
        throw py::type_error(keyword + " must be numbers, not " +
                             std::string(kind == 'M' ? "a date" : "a time") + ": " +
                             shown(value.ptr()));
      }
      given = given.attr("item")();
    }
    double number = empty_cell;
    std::string reason;
    const bool hidden = !mask.is_none() && mask.cast<bool>();
    if (!hidden) {
      const Cell cell = read_cell(given.ptr(), layout, column, number, reason);
      if (cell == Cell::text) {
        // A text for every row is the batch program's --set NAME=VALUE: refused whole, in its
        // words.
        Py_ssize_t size = 0;
        const char* text =
            PyUnicode_Check(given.ptr()) ? PyUnicode_AsUTF8AndSize(given.ptr(), &size) : nullptr;
        if (text == nullptr) {
          PyErr_Clear();
          throw py::value_error(keyword + ": " + shown(given.ptr()) + " is not a number");
        }
        std::string name;
        double ignored = 0.0;
        const std::string why = tables::read_constant(
            layout.headers[column] + "=" + std::string(text, static_cast<std::size_t>(size)), name,
            ignored);
        throw py::value_error(keyword + ": " + (why.empty() ? reason : why));
      }
      if (cell != Cell::number) {
        wrong(given.ptr(), cell);
      }
    }
    py::array_t<double> numbers(static_cast<py::ssize_t>(rows));
    std::fill(numbers.mutable_data(), numbers.mutable_data() + rows, number);
    return {numbers, {}};
  }

  py::array array = as_array(given);
  check_rows(array, rows, keyword + "=");
  const char kind = array.dtype().kind();
  ReadValues read;
  if (kind == 'b') {
    throw py::type_error(keyword + " must be numbers, not booleans: " + shown(value.ptr()));
  }
  if (kind == 'M' || kind == 'm' || kind == 'c' || kind == 'V') {
    throw py::type_error(keyword + " must be numbers, not " +
                         py::str(array.dtype()).cast<std::string>() + " values");
  }
  if (kind == 'f' || kind == 'i' || kind == 'u') {
    read.numbers = Float64::ensure(array);
  } else {
    read = read_objects(
        array, layout, column,
        [&wrong](std::size_t row, PyObject* cell, Cell kind, std::string& reason, ReadValues& out) {
          if (kind != Cell::text) {
            wrong(cell, kind);
          }
          out.refusals.emplace_back(row, std::move(reason));
        });
  }
  if (!mask.is_none()) {
    const py::array_t<bool, py::array::c_style | py::array::forcecast> hidden =
        numpy.attr("broadcast_to")(mask, py::make_tuple(rows));
    py::array_t<double> numbers(static_cast<py::ssize_t>(rows));
    const double* from = read.numbers.data();
    double* to = numbers.mutable_data();
    const bool* masked_at = hidden.data();
    for (std::size_t row = 0; row < rows; ++row) {
      to[row] = masked_at[row] ? empty_cell : from[row];
    }
    std::erase_if(read.refusals,
                  [masked_at](const auto& refusal) { return masked_at[refusal.first]; });
    read.numbers = numbers;
  }
  return read;
}

}  // namespace meltredox::python
