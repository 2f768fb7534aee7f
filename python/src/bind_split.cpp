// Where a large CSV file may be cut into partitions that are read and computed apart: the
// engine's split points, read from the file in pieces with the GIL released.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <stdexcept>
#include <string>

#include "python/src/bindings.hpp"
#include "python/src/input_file.hpp"
#include "python/src/interrupts.hpp"
#include "tables/split_points.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

// {"parts": [(begin, end, first_row, rows, first_line), ...], "header": the bytes to put before
// every part but the first, "header_lines", "separator"} of the table in the file at `path`, cut
// into `parts` parts of about equal size (or a part every `rows_per_part` data rows). OSError
// when the file cannot be read.
py::dict split_table(const std::string& path, std::size_t parts, std::uint64_t rows_per_part,
                     const std::string& separator) {
  if (separator.size() > 1) {
    throw py::value_error("a separator is one character, not '" + separator + "'");
  }
  InputFile file(path);
  tables::SplitOptions options;
  options.size = file.size();
  options.parts = parts;
  options.rows_per_part = rows_per_part;
  options.separator = separator.empty() ? '\0' : separator[0];
  std::size_t reads = 0;
  const auto read = [&](char* buffer, std::size_t capacity) -> std::size_t {
    // A long file can be stopped with Ctrl-C between reads.
    if (++reads % 64 == 0) {
      const py::gil_scoped_acquire held;
      check_signals();
    }
    return file.read(buffer, capacity);
  };
  tables::TableSplit split;
  try {
    const py::gil_scoped_release released;
    split = tables::split_points(read, options);
  } catch (const Interrupted&) {
    throw py::error_already_set();
  } catch (const std::runtime_error& error) {
    PyErr_SetString(PyExc_OSError, error.what());
    throw py::error_already_set();
  }
  py::list list;
  for (const tables::TablePart& part : split.parts) {
    list.append(py::make_tuple(part.bytes.begin, part.bytes.end, part.first_row, part.rows,
                               part.first_line));
  }
  py::dict result;
  result["parts"] = list;
  result["header"] = py::bytes(split.header);
  result["header_lines"] = split.header_lines;
  result["separator"] = std::string(1, split.separator);
  return result;
}

}  // namespace

void bind_split(py::module_& m) {
  m.def("split_table", &split_table, py::arg("path"), py::arg("parts") = 1,
        py::arg("rows_per_part") = 0, py::arg("separator") = "",
        "Where the engine's reader lets a CSV table be cut into parts read apart");
}

}  // namespace meltredox::python
