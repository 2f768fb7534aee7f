// Tables read into the columns of a DataFrame by the engine's rules: a CSV file by the engine's
// own reader, a workbook's cells (as pandas reads them, untouched) by the same rules for its
// cells. The quantities' columns are float64, their cells read once; a row that cannot be read
// keeps its place and gets its reason in the `read_error` column, which calculate honours
// wherever the row goes; every other column stays the text it is.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "python/src/bindings.hpp"
#include "python/src/input_file.hpp"
#include "python/src/interrupts.hpp"
#include "python/src/object_cells.hpp"
#include "python/src/python_cells.hpp"
#include "tables/csv_columns.hpp"
#include "tables/number_cell.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

// A column whose cells are all numbers, handed over without a copy.
py::array numbers_array(std::vector<double>& numbers) {
  auto* owned = new std::vector<double>(std::move(numbers));
  const py::capsule free_when_done(owned,
                                   [](void* p) { delete static_cast<std::vector<double>*>(p); });
  return py::array_t<double>(static_cast<py::ssize_t>(owned->size()), owned->data(),
                             free_when_done);
}

// Equal texts share one string (a sample name repeated down a table costs one string), as long
// as there are few different ones: a column of names that are all different is not looked up.
class TextStrings {
 public:
  PyObject* get(std::string_view text) {
    if (last_ != nullptr && text == last_text_) {
      return last_;
    }
    if (looking_up_) {
      const auto found = strings_.find(text);
      if (found != strings_.end()) {
        ++hits_;
        return remember(found->first, found->second);
      }
      // Full, and nearly every text new: names that are all different.
      looking_up_ = strings_.size() < most_shared || ++misses_ < 8 * (hits_ + most_shared);
    }
    py::str made = utf8_text(text);
    if (strings_.size() < most_shared) {
      const auto at = strings_.emplace(text, std::move(made)).first;
      return remember(at->first, at->second);
    }
    fresh_ = std::move(made);
    last_ = nullptr;
    return fresh_.ptr();
  }

 private:
  static constexpr std::size_t most_shared = 4096;

  PyObject* remember(std::string_view text, const py::str& string) {
    last_text_ = text;
    last_ = string.ptr();
    return last_;
  }

  std::unordered_map<std::string_view, py::str> strings_;
  bool looking_up_ = true;
  std::size_t hits_ = 0;
  std::size_t misses_ = 0;
  std::string_view last_text_;
  PyObject* last_ = nullptr;
  py::str fresh_;
};

constexpr std::size_t rows_between_checks = std::size_t{1} << 16;

// A column of texts (and, in a number column, numbers), its empty cells NaN as pandas
// has them. Its cells in C++ are freed once they are Python's.
py::array text_array(std::size_t rows, tables::CsvColumns::Column& column) {
  py::array out = new_object_array(rows);
  PyObject** cells = object_cells(out);
  const py::float_ empty(std::numeric_limits<double>::quiet_NaN());
  const bool numbers = !column.numbers.empty();
  TextStrings strings;
  std::size_t next_text = 0;
  std::size_t empty_cells = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    if ((row + 1) % rows_between_checks == 0) {
      check_signals();
    }
    if (next_text < column.text_rows.size() && column.text_rows[next_text] == row) {
      set_cell(cells[row], strings.get(column.text_at(next_text++)));
    } else if (numbers && !std::isnan(column.numbers[row])) {
      cells[row] = PyFloat_FromDouble(column.numbers[row]);
      if (cells[row] == nullptr) {
        throw py::error_already_set();
      }
    } else {
      cells[row] = empty.ptr();
      ++empty_cells;
    }
  }
  hold(empty.ptr(), empty_cells);
  column = {};
  return out;
}

// The `read_error` column: each refused row's reason, "" in the others.
py::array refusal_array(std::size_t rows,
                        const std::vector<std::pair<std::size_t, std::string>>& row_errors) {
  py::array out = new_object_array(rows);
  PyObject** cells = object_cells(out);
  const py::str none("");
  std::size_t next = 0;
  std::size_t unrefused = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    if (next < row_errors.size() && row_errors[next].first == row) {
      cells[row] = utf8_text(row_errors[next++].second).release().ptr();
    } else {
      cells[row] = none.ptr();
      ++unrefused;
    }
  }
  hold(none.ptr(), unrefused);
  return out;
}

// The headers and columns of a table as read_table gives them, the `read_error` column filled
// (the table's own, or one added at its end when some row is refused).
py::dict frame_parts(const std::vector<std::string>& headers, py::list columns, std::size_t rows,
                     const std::vector<std::pair<std::size_t, std::string>>& row_errors,
                     std::size_t refusal_column) {
  py::list names;
  for (const std::string& header : headers) {
    names.append(utf8_text(header));
  }
  if (refusal_column < headers.size()) {
    columns[refusal_column] = refusal_array(rows, row_errors);
  } else if (!row_errors.empty()) {
    names.append(std::string(tables::refusal_header));
    columns.append(refusal_array(rows, row_errors));
  }
  py::dict result;
  result["headers"] = names;
  result["columns"] = columns;
  result["rows"] = rows;
  return result;
}

std::size_t refusal_column_of(const std::vector<std::string>& headers) {
  for (std::size_t c = 0; c < headers.size(); ++c) {
    if (tables::is_refusal_header(headers[c])) {
      return c;
    }
  }
  return headers.size();
}

// The table in the file at `path` (separator "" found from the header line), read on `threads`
// threads (0: every CPU): {"headers", "columns" (one array per header, and `read_error` when a row
// is refused), "rows", "separator", "lines", "comment_lines", "blank_lines", "encoding_notice",
// "comment_notice"}. A table without a header that can be read, or a workbook, raises
// ValueError; a file that cannot be read OSError. A part of the table (meltredox.dask's blocks):
// the file's bytes from `begin` to `end` (-1: its end), with `header` read before them.
py::dict read_csv(const std::string& path, const std::string& separator, unsigned threads,
                  std::uint64_t begin, std::int64_t end, const std::string& header) {
  if (separator.size() > 1) {
    throw py::value_error("a separator is one character, not '" + separator + "'");
  }
  if (end >= 0 && static_cast<std::uint64_t>(end) < begin) {
    throw py::value_error("the part's end comes before its beginning");
  }
  InputFile file(path, begin);
  const auto between = [] {
    const py::gil_scoped_acquire held;
    check_signals();
  };
  std::uint64_t left = end < 0 ? UINT64_MAX : static_cast<std::uint64_t>(end) - begin;
  std::size_t header_read = 0;
  // Every read of the file, however long its lines, lets Ctrl-C through.
  const auto read = [&](char* buffer, std::size_t capacity) -> std::size_t {
    if (header_read < header.size()) {
      const std::size_t size = std::min(capacity, header.size() - header_read);
      std::memcpy(buffer, header.data() + header_read, size);
      header_read += size;
      return size;
    }
    between();
    const std::size_t got =
        file.read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left)));
    left -= got;
    return got;
  };
  tables::CsvColumns table;
  try {
    const py::gil_scoped_release released;
    const std::uint64_t size =
        end < 0 ? file.size() : header.size() + (static_cast<std::uint64_t>(end) - begin);
    table = tables::read_csv_columns(read, separator.empty() ? '\0' : separator[0], size, between,
                                     threads);
  } catch (const Interrupted&) {
    throw py::error_already_set();
  } catch (const tables::TableError& error) {
    throw py::value_error(path + ": " + error.what());
  }

  py::list columns;
  try {
    for (auto& column : table.columns) {
      const bool numbers = column.kind == tables::ColumnKind::quantity ||
                           (column.kind == tables::ColumnKind::number && !column.has_text());
      columns.append(numbers ? numbers_array(column.numbers) : text_array(table.rows, column));
    }
  } catch (const Interrupted&) {
    throw py::error_already_set();
  }
  py::dict result = frame_parts(table.headers, columns, table.rows, table.row_errors,
                                refusal_column_of(table.headers));
  result["separator"] = std::string(1, table.separator);
  result["lines"] = table.summary.lines;
  result["comment_lines"] = table.summary.comment_lines;
  result["blank_lines"] = table.summary.blank_lines;
  // "the input is not UTF-8: read as Windows-1252 ...", or "".
  result["encoding_notice"] = tables::encoding_notice(table.encoding);
  // "lines 3 and 5 begin with '#' ..." (comment lines that look like rows), or "".
  result["comment_notice"] = table.comment_notice;
  return result;
}

// A workbook's cell that holds nothing: None, or a text of blanks alone (pandas gives an empty
// cell as "" when it keeps the cells as they are).
bool blank_cell(PyObject* cell) {
  if (cell == Py_None) {
    return true;
  }
  if (PyFloat_Check(cell)) {
    return std::isnan(PyFloat_AS_DOUBLE(cell));
  }
  if (!PyUnicode_Check(cell)) {
    return false;
  }
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(cell, &size);
  if (text == nullptr) {
    PyErr_Clear();
    return false;
  }
  return tables::trim_blanks({text, static_cast<std::size_t>(size)}).empty();
}

// A workbook's sheet as pandas reads it without a header and without its own missing values
// (`cells`, rows by columns of objects), read by the CSV rules: the header is the first row that
// is not empty, empty rows are skipped as blank lines are, a quantity's cell is read as a CSV
// cell of the same text (`NA`, `n/a` refuse their row; a workbook's number is that number), the
// uncertainties as CSV's are, the other columns keep their cells (a workbook's own types),
// empty ones NaN; a repeated header is kept as it is. Returns read_csv's "headers", "columns",
// "rows" and "blank_lines".
py::dict read_workbook(const py::array& given) {
  const py::array cells = given.dtype().kind() == 'O' ? py::array::ensure(given, py::array::c_style)
                                                      : given.attr("astype")("O");
  if (cells.ndim() != 2) {
    throw py::value_error("a sheet's cells are rows by columns");
  }
  const auto height = static_cast<std::size_t>(cells.shape(0));
  const auto width = static_cast<std::size_t>(cells.shape(1));
  auto* const* at = static_cast<PyObject* const*>(cells.data());
  const auto cell = [&](std::size_t row, std::size_t column) { return at[row * width + column]; };
  const auto blank_row = [&](std::size_t row) {
    for (std::size_t c = 0; c < width; ++c) {
      if (!blank_cell(cell(row, c))) {
        return false;
      }
    }
    return true;
  };
  std::size_t header_row = 0;
  while (header_row < height && blank_row(header_row)) {
    ++header_row;
  }
  if (header_row == height) {
    throw py::value_error("the sheet is empty: its first row must name the columns");
  }
  std::vector<std::string> headers;
  for (std::size_t c = 0; c < width; ++c) {
    PyObject* name = cell(header_row, c);
    headers.push_back(blank_cell(name) ? std::string() : py::str(name).cast<std::string>());
  }
  std::vector<std::size_t> rows;
  std::size_t blank_lines = header_row;
  for (std::size_t r = header_row + 1; r < height; ++r) {
    if (blank_row(r)) {
      ++blank_lines;
    } else {
      rows.push_back(r);
    }
  }

  tables::TableLayout labels;
  labels.headers = headers;
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> refusals;  // row, rank, reason
  const std::size_t refusal_column = refusal_column_of(headers);
  py::list columns;
  for (std::size_t c = 0; c < width; ++c) {
    py::array column = new_object_array(rows.size());
    PyObject** out = object_cells(column);
    const py::float_ empty(std::numeric_limits<double>::quiet_NaN());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      PyObject* value = cell(rows[r], c);
      set_cell(out[r], blank_cell(value) ? empty.ptr() : value);
    }
    const tables::ColumnKind kind = tables::column_kind(headers[c]);
    if (c == refusal_column) {
      for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!blank_cell(out[r])) {
          const std::string text = py::str(out[r]).cast<std::string>();
          refusals.emplace_back(r, 0, std::string(tables::trim_blanks(text)));
        }
      }
      columns.append(column);
    } else if (kind == tables::ColumnKind::quantity || kind == tables::ColumnKind::number) {
      ReadValues read = read_column(column, rows.size(), labels, c);
      if (kind == tables::ColumnKind::quantity) {
        for (auto& [row, reason] : read.refusals) {
          refusals.emplace_back(row, 1 + tables::read_rank(headers[c]), std::move(reason));
        }
      }
      // A number column with cells that are not numbers keeps its cells, as from a CSV.
      const bool numbers = kind == tables::ColumnKind::quantity || read.refusals.empty();
      columns.append(numbers ? py::array(read.numbers) : column);
    } else {
      columns.append(column);
    }
  }
  // Of a row's reasons, the table's own refusal, then the quantity a run reads first.
  std::stable_sort(refusals.begin(), refusals.end(), [](const auto& a, const auto& b) {
    return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b)
                                            : std::get<1>(a) < std::get<1>(b);
  });
  std::vector<std::pair<std::size_t, std::string>> row_errors;
  for (auto& [row, rank, reason] : refusals) {
    if (row_errors.empty() || row_errors.back().first != row) {
      row_errors.emplace_back(row, std::move(reason));
    }
  }
  py::dict result = frame_parts(headers, columns, rows.size(), row_errors, refusal_column);
  result["blank_lines"] = blank_lines;
  return result;
}

}  // namespace

void bind_csv(py::module_& m) {
  m.def("read_csv", &read_csv, py::arg("path"), py::arg("separator") = "", py::arg("threads") = 0U,
        py::arg("begin") = 0, py::arg("end") = -1, py::arg("header") = py::bytes(),
        "A CSV table read by the engine's reader into columns");
  m.def("read_workbook", &read_workbook, py::arg("cells"),
        "A workbook's sheet, its cells as they are, read by the CSV rules into columns");
}

}  // namespace meltredox::python
