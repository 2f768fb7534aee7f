// A CSV file read by the engine's own reader, straight into the columns of a DataFrame: float64
// arrays for the columns whose every cell is a number or empty, object arrays of numbers and
// texts for the others.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/stat.h>

#include <algorithm>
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

#if defined(_WIN32) && !defined(S_ISREG)
#define S_ISREG(mode) (((mode)&_S_IFMT) == _S_IFREG)
#endif

namespace py = pybind11;

namespace meltredox::python {

namespace {

struct Interrupted {};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The size of a regular file, 0 for anything else.
std::uint64_t file_size(std::FILE* file) {
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    return 0;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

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
    py::str made = decoded(text);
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

// A column of numbers and texts; its cells in C++ are freed once they are Python's.
py::array mixed_array(std::size_t rows, tables::CsvColumns::Column& column) {
  py::array out(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)});
  auto** cells = static_cast<PyObject**>(out.mutable_data());
  TextStrings strings;
  std::size_t next_text = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    PyObject* object = nullptr;
    py::object number;
    if (next_text < column.text_rows.size() && column.text_rows[next_text] == row) {
      object = strings.get(column.text_at(next_text++));
    } else {
      number = py::float_(column.numbers[row]);
      object = number.ptr();
    }
    Py_INCREF(object);
    Py_XDECREF(cells[row]);
    cells[row] = object;
  }
  column = {};
  return out;
}

// The table in the file at `path` (separator "" found from the header line): {"headers",
// "columns" (one array per header cell), "row_errors" ({row: reason} for the records a run
// refuses), "separator", "rows", "lines", "comment_lines", "blank_lines", "encoding_notice",
// "comment_notice"}. A
// table without a header that can be read, or a workbook, raises ValueError; a file that cannot
// be read OSError. A part of the table (meltredox.dask's blocks): the file's bytes from `begin`
// to `end` (-1: its end), with `header` read before them.
py::dict read_csv(const std::string& path, const std::string& separator, std::uint64_t begin,
                  std::int64_t end, const std::string& header) {
  if (separator.size() > 1) {
    throw py::value_error("a separator is one character, not '" + separator + "'");
  }
  if (end >= 0 && static_cast<std::uint64_t>(end) < begin) {
    throw py::value_error("the part's end comes before its beginning");
  }
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file || (begin > 0 && ::fseeko(file.get(), static_cast<off_t>(begin), SEEK_SET) != 0)) {
    const int error = errno;
    PyErr_SetFromErrnoWithFilename(error == ENOENT ? PyExc_FileNotFoundError : PyExc_OSError,
                                   path.c_str());
    throw py::error_already_set();
  }
  std::uint64_t left = end < 0 ? UINT64_MAX : static_cast<std::uint64_t>(end) - begin;
  std::size_t header_read = 0;
  const auto read = [&](char* buffer, std::size_t capacity) -> std::size_t {
    if (header_read < header.size()) {
      const std::size_t size = std::min(capacity, header.size() - header_read);
      std::memcpy(buffer, header.data() + header_read, size);
      header_read += size;
      return size;
    }
    const std::size_t got = std::fread(
        buffer, 1, static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left)), file.get());
    left -= got;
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
    const std::uint64_t size = end < 0 ? file_size(file.get()) : header.size() + (end - begin);
    table = tables::read_csv_columns(read, separator.empty() ? '\0' : separator[0], size, between);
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
  for (auto& column : table.columns) {
    columns.append(column.has_text() ? mixed_array(table.rows, column)
                                     : numbers_array(column.numbers));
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
  // "the input is not UTF-8: read as Windows-1252 ...", or "".
  result["encoding_notice"] = tables::encoding_notice(table.encoding);
  // "lines 3 and 5 begin with '#' ..." (comment lines that look like rows), or "".
  result["comment_notice"] = table.comment_notice;
  return result;
}

}  // namespace

void bind_csv(py::module_& m) {
  m.def("read_csv", &read_csv, py::arg("path"), py::arg("separator") = "", py::arg("begin") = 0,
        py::arg("end") = -1, py::arg("header") = py::bytes(),
        "A CSV table read by the engine's reader into columns");
}

}  // namespace meltredox::python
