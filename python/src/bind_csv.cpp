// A CSV file read by the engine's own reader, straight into the columns of a DataFrame: float64
// arrays for the columns whose every cell is a number or empty, object arrays of numbers and
// texts for the others.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "python/src/bindings.hpp"
#include "tables/csv_columns.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

struct Interrupted {};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

py::str decoded(std::string_view text) {
  PyObject* object =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (object == nullptr) {
    throw py::error_already_set();
  }
  return py::reinterpret_steal<py::str>(object);
}

// A column whose cells are all numbers, handed over without a copy.
py::array numbers_array(std::vector<double>& numbers) {
  auto* owned = new std::vector<double>(std::move(numbers));
  const py::capsule free_when_done(owned,
                                   [](void* p) { delete static_cast<std::vector<double>*>(p); });
  return py::array_t<double>(static_cast<py::ssize_t>(owned->size()), owned->data(),
                             free_when_done);
}

// A column of numbers and texts; equal texts share one string (a sample name repeated down a
// table costs one string).
py::array mixed_array(const tables::CsvColumns& table, tables::CsvColumns::Column& column,
                      std::unordered_map<std::string_view, py::str>& strings) {
  py::array out(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(table.rows)});
  auto** cells = static_cast<PyObject**>(out.mutable_data());
  std::size_t next_text = 0;
  for (std::size_t row = 0; row < table.rows; ++row) {
    PyObject* object = nullptr;
    py::object number;
    if (next_text < column.texts.size() && column.texts[next_text].row == row) {
      const std::string_view text = table.text_of(column.texts[next_text++]);
      auto [at, fresh] = strings.try_emplace(text);
      if (fresh) {
        at->second = decoded(text);
      }
      object = at->second.ptr();
    } else {
      number = py::float_(column.numbers[row]);
      object = number.ptr();
    }
    Py_INCREF(object);
    Py_XDECREF(cells[row]);
    cells[row] = object;
  }
  std::vector<double>().swap(column.numbers);
  return out;
}

// The table in the file at `path` (separator "" found from the header line): {"headers",
// "columns" (one array per header cell), "row_errors" ({row: reason} for the records a run
// refuses), "separator", "rows", "lines", "comment_lines", "blank_lines"}. A table without a
// header that can be read raises ValueError; a file that cannot be read OSError.
py::dict read_csv(const std::string& path, const std::string& separator) {
  if (separator.size() > 1) {
    throw py::value_error("a separator is one character, not '" + separator + "'");
  }
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    const int error = errno;
    PyErr_SetFromErrnoWithFilename(error == ENOENT ? PyExc_FileNotFoundError : PyExc_OSError,
                                   path.c_str());
    throw py::error_already_set();
  }
  const auto read = [&file, &path](char* buffer, std::size_t capacity) -> std::size_t {
    const std::size_t got = std::fread(buffer, 1, capacity, file.get());
    if (got == 0 && std::ferror(file.get()) != 0) {
      throw std::runtime_error(path + ": " + std::strerror(errno));
    }
    return got;
  };
  const auto between = [] {
    const py::gil_scoped_acquire held;
    if (PyErr_CheckSignals() != 0) {
      throw Interrupted{};
    }
  };
  tables::CsvColumns table;
  try {
    const py::gil_scoped_release released;
    table = tables::read_csv_columns(read, separator.empty() ? '\0' : separator[0], between);
  } catch (const Interrupted&) {
    throw py::error_already_set();
  } catch (const tables::TableError& error) {
    throw py::value_error(path + ": " + error.what());
  }

  py::list headers;
  for (const std::string& header : table.headers) {
    headers.append(decoded(header));
  }
  py::list columns;
  std::unordered_map<std::string_view, py::str> strings;
  for (auto& column : table.columns) {
    columns.append(column.texts.empty() ? numbers_array(column.numbers)
                                        : mixed_array(table, column, strings));
  }
  py::dict row_errors;
  for (const auto& [row, reason] : table.row_errors) {
    row_errors[py::int_(row)] = reason;
  }
  py::dict result;
  result["headers"] = headers;
  result["columns"] = columns;
  result["row_errors"] = row_errors;
  result["separator"] = std::string(1, table.separator);
  result["rows"] = table.rows;
  result["lines"] = table.summary.lines;
  result["comment_lines"] = table.summary.comment_lines;
  result["blank_lines"] = table.summary.blank_lines;
  return result;
}

}  // namespace

void bind_csv(py::module_& m) {
  m.def("read_csv", &read_csv, py::arg("path"), py::arg("separator") = "",
        "A CSV table read by the engine's reader into columns");
}

}  // namespace meltredox::python
