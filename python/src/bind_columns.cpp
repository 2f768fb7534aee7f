#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "meltredox/columns.hpp"
#include "meltredox/quantity_table.hpp"
#include "python/src/bindings.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

// Contiguous float64 in, as the library reads it; anything else is converted (copied) first.
using InColumn = py::array_t<double, py::array::c_style | py::array::forcecast>;
using BufferColumn = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>;

const InputQuantity& input_field(const std::string& name) {
  for (const InputQuantity& field : input_quantities) {
    if (name == field.member) {
      return field;
    }
  }
  throw py::key_error("no input column '" + name + "'");
}

void require_rows(const py::array& column, std::size_t rows, const std::string& name) {
  if (column.ndim() != 1 || static_cast<std::size_t>(column.shape(0)) != rows) {
    throw py::value_error("column '" + name + "' must be one-dimensional with " +
                          std::to_string(rows) + " values");
  }
}

template <typename T>
T* output(py::dict& results, std::string_view name, std::size_t rows) {
  py::array_t<T> column(static_cast<py::ssize_t>(rows));
  results[py::str(name.data(), name.size())] = column;
  return column.mutable_data();
}

// Rows [begin, begin + count) of the input columns, and the result columns from `begin` on.
InputColumns rows_from(InputColumns in, std::size_t begin, std::size_t count) {
  for (const InputQuantity& field : input_quantities) {
    if (in.*field.column != nullptr) {
      in.*field.column += begin;
    }
  }
  if (in.buffers != nullptr) {
    in.buffers += begin;
  }
  in.rows = count;
  return in;
}

ResultColumns rows_from(ResultColumns out, std::size_t begin) {
  const auto at = [begin](auto*& column) {
    if (column != nullptr) {
      column += begin;
    }
  };
  at(out.status);
  at(out.problem_quantity);
  at(out.problem_kind);
  at(out.newton_steps);
  for (const ResultQuantity& field : result_quantities) {
    at(out.*field.values);
  }
  return out;
}

// Runs the library's column call on `rows` rows. `columns` maps the library's input names to
// arrays of `rows` values (an absent name is an absent column); `buffers`, if not None, gives each
// row's buffer as a code. Returns every result column under the library's names, with `status`,
// `problem_quantity`, `problem_kind` as uint8 codes and `newton_steps` as int32.
py::dict calculate_columns(std::size_t rows, const py::dict& columns, const py::object& buffers,
                           int buffer, unsigned threads) {
  InputColumns in;
  in.rows = rows;
  // The converted arrays live until the call has returned.
  std::vector<InColumn> kept;
  kept.reserve(columns.size());
  for (const auto& [key, value] : columns) {
    const auto name = py::cast<std::string>(key);
    const InputQuantity& field = input_field(name);
    auto& column = kept.emplace_back(InColumn::ensure(value));
    if (!column) {
      throw py::type_error("column '" + name + "' cannot be read as float64");
    }
    require_rows(column, rows, name);
    in.*field.column = column.data();
  }
  BufferColumn buffer_codes;
  if (!buffers.is_none()) {
    buffer_codes = BufferColumn::ensure(buffers);
    if (!buffer_codes) {
      throw py::type_error("the buffer codes cannot be read as uint8");
    }
    require_rows(buffer_codes, rows, "buffers");
    const std::uint8_t* codes = buffer_codes.data();
    for (std::size_t i = 0; i < rows; ++i) {
      if (codes[i] > static_cast<std::uint8_t>(Buffer::FMQ)) {
        throw py::value_error("buffer code " + std::to_string(codes[i]) +
                              " is neither NNO nor FMQ");
      }
    }
    in.buffers = reinterpret_cast<const Buffer*>(codes);
  }
  if (buffer != static_cast<int>(Buffer::NNO) && buffer != static_cast<int>(Buffer::FMQ)) {
    throw py::value_error("buffer code " + std::to_string(buffer) + " is neither NNO nor FMQ");
  }
  in.buffer = static_cast<Buffer>(buffer);

  py::dict results;
  ResultColumns out;
  static_assert(sizeof(Status) == 1 && sizeof(Quantity) == 1 && sizeof(ProblemKind) == 1);
  out.status = reinterpret_cast<Status*>(output<std::uint8_t>(results, "status", rows));
  out.problem_quantity =
      reinterpret_cast<Quantity*>(output<std::uint8_t>(results, "problem_quantity", rows));
  out.problem_kind =
      reinterpret_cast<ProblemKind*>(output<std::uint8_t>(results, "problem_kind", rows));
  out.newton_steps = output<std::int32_t>(results, "newton_steps", rows);
  for (const ResultQuantity& field : result_quantities) {
    out.*field.values = output<double>(results, field.member, rows);
  }

  // Blocks of a million rows, with the GIL released while each is computed (only the library's
  // arrays are touched then: other Python threads may run) and taken back between them, so that
  // Ctrl-C stops a call of a hundred million rows within a fraction of a second.
  constexpr std::size_t block = std::size_t{1} << 20;
  for (std::size_t begin = 0; begin < rows; begin += block) {
    const std::size_t count = std::min(block, rows - begin);
    {
      const py::gil_scoped_release released;
      calculate_columns(rows_from(in, begin, count), rows_from(out, begin), threads);
    }
    if (PyErr_CheckSignals() != 0) {
      throw py::error_already_set();
    }
  }
  return results;
}

}  // namespace

void bind_columns(py::module_& m) {
  m.def("calculate_columns", &calculate_columns, py::arg("rows"), py::arg("columns"),
        py::arg("buffers") = py::none(), py::arg("buffer") = static_cast<int>(Buffer::FMQ),
        py::arg("threads") = 0U,
        "The library's column call: input arrays by the library's names, results as a dict");
  m.def("default_threads", &default_threads, "The number of threads that threads=0 stands for");

  std::vector<std::string> inputs;
  for (const InputQuantity& field : input_quantities) {
    inputs.emplace_back(field.member);
  }
  std::vector<std::string> outputs;
  for (const ResultQuantity& field : result_quantities) {
    outputs.emplace_back(field.member);
  }
  m.attr("input_names") = py::tuple(py::cast(inputs));
  // (member, column, group, label, unit, meaning) of every number of a result, in its order.
  py::list quantities;
  for (const ResultQuantity& field : result_quantities) {
    quantities.append(py::make_tuple(std::string(field.member), std::string(field.column),
                                     std::string(field.group), std::string(field.label),
                                     std::string(field.unit), std::string(field.meaning)));
  }
  m.attr("result_quantities") = py::tuple(quantities);
  m.attr("result_names") = py::tuple(py::cast(outputs));
}

}  // namespace meltredox::python
