#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "meltredox/columns.hpp"
#include "meltredox/published_models.hpp"
#include "models/model_selection.hpp"
#include "python/src/bindings.hpp"
#include "tables/chunk.hpp"
#include "tables/field.hpp"
#include "tables/header_match.hpp"
#include "tables/number_text.hpp"
#include "tables/output_columns.hpp"
#include "tables/spread_columns.hpp"
#include "tables/table_layout.hpp"
#include "uncertainty/uncertainty.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

using tables::Field;
using tables::TableLayout;
using InColumn = py::array_t<double, py::array::c_style | py::array::forcecast>;
using RefusedColumn = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>;

// Below this many rows per thread a block is not worth a thread of its own.
constexpr std::size_t rows_per_block_minimum = 2048;

// Fields by the names the table layer gives them ("SiO2", "FeOT", "Fe3_FeT", "T", "DNNO", ...).
Field field_named(const std::string& name) {
  for (const Field field : tables::all_fields) {
    if (tables::field_name(field) == name) {
      return field;
    }
  }
  throw py::key_error("no table field '" + name + "'");
}

models::RedoxModelSelection selected_models(const std::string& list) {
  if (list.empty()) {
    return {};
  }
  models::RedoxModelSelection selection = models::select_redox_models(list);
  if (!selection.ok()) {
    throw py::value_error(selection.error);
  }
  return selection;
}

// The quantity of each output column by the library's name for it, so that Python finds a
// column by what it holds ("fe3_fet" -> Fe3_FeT_calc) without a list of headers of its own.
std::string_view quantity_name(tables::OutputQuantity quantity) {
  using Q = tables::OutputQuantity;
  switch (quantity) {
    case Q::fe2o3_wt:
      return "fe2o3_wt";
    case Q::feo_wt:
      return "feo_wt";
    case Q::fe3_fet:
      return "fe3_fet";
    case Q::delta_nno:
      return "delta_nno";
    case Q::delta_fmq:
      return "delta_fmq";
    case Q::log_fo2:
      return "log_fo2";
    case Q::delta_qfm_frost91:
      return "delta_qfm_frost91";
    case Q::delta_nno_frost91:
      return "delta_nno_frost91";
    case Q::k_pol:
      return "k_pol";
    case Q::o_bridging:
      return "o_bridging";
    case Q::o_non_bridging:
      return "o_non_bridging";
    case Q::o_free:
      return "o_free";
    case Q::hydroxyl:
      return "hydroxyl";
    case Q::structural_term:
      return "structural_term";
    case Q::k18:
      return "k18";
    case Q::k19:
      return "k19";
    case Q::k20:
      return "k20";
    case Q::k21:
      return "k21";
    case Q::model_fe3_fet:
      return "model_fe3_fet";
    case Q::model_log_fo2:
      return "model_log_fo2";
    case Q::model_delta_qfm_frost91:
      return "model_delta_qfm_frost91";
    case Q::monte_carlo:
      return "monte_carlo";
    case Q::mc_failed:
      return "mc_failed";
    case Q::solver:
      return "solver";
    case Q::warning:
      return "warning";
    case Q::error:
      return "error";
    case Q::outside_calibration:
      return "outside_calibration";
    case Q::fe3_fet_spread:
      return "fe3_fet_spread";
    case Q::dfmq_spread:
      return "dfmq_spread";
  }
  return "";
}

// (name, quantity, model or "") of each output column, in order.
std::vector<std::tuple<std::string, std::string, std::string>> output_names(
    const TableLayout& layout, const std::string& models, bool monte_carlo) {
  const auto selection = selected_models(models);
  std::vector<std::tuple<std::string, std::string, std::string>> columns;
  for (const auto& column : tables::output_columns(layout, selection.models, monte_carlo)) {
    columns.emplace_back(column.name, quantity_name(column.quantity),
                         column.model != nullptr ? column.model->name : std::string_view{});
  }
  return columns;
}

// A column of texts as an object array, from `text(i)` for each row; equal texts share one
// Python string, so a million rows of "" or "converged" cost a million pointers.
template <typename Text>
py::array texts(std::size_t rows, Text text) {
  py::array out(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)});
  auto** cells = static_cast<PyObject**>(out.mutable_data());
  std::unordered_map<std::string_view, py::str> seen;
  std::string_view last;
  PyObject* last_object = nullptr;
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string_view value = text(i);
    if (last_object == nullptr || value != last) {
      auto [at, fresh] = seen.try_emplace(value);
      if (fresh) {
        at->second = py::str(value.data(), value.size());
      }
      last = value;
      last_object = at->second.ptr();
    }
    Py_INCREF(last_object);
    Py_XDECREF(cells[i]);
    cells[i] = last_object;
  }
  return out;
}

tables::SpreadKind spread_kind_named(const std::string& name) {
  if (name == "sd") {
    return tables::SpreadKind::absolute;
  }
  if (name == "sd_pct") {
    return tables::SpreadKind::relative;
  }
  throw py::value_error("an uncertainty is 'sd' or 'sd_pct', not '" + name + "'");
}

std::uint32_t checked_draws(long long draws) {
  if (draws < 0 || draws > static_cast<long long>(uncertainty::max_draws)) {
    throw py::value_error("draws must be between 0 and " + std::to_string(uncertainty::max_draws) +
                          ", not " + std::to_string(draws));
  }
  return static_cast<std::uint32_t>(draws);
}

// A table's columns as the table layer reads them, the arrays kept alive beside the pointers.
// `columns` maps field names to arrays of `rows` values in the table's own units (NaN: an empty
// cell), `spreads` (field, "sd" or "sd_pct") to the uncertainty columns in theirs; `refused`
// marks rows the caller has refused already.
struct TableInput {
  tables::ChunkInput in;
  std::vector<InColumn> kept;
  RefusedColumn refused_rows;

  TableInput(const TableLayout& layout, std::size_t rows, const py::dict& columns,
             const py::object& refused, const py::object& spreads) {
    in.rows = rows;
    const auto take = [&](const std::string& name, const py::handle& value) {
      auto& column = kept.emplace_back(InColumn::ensure(value));
      if (!column || column.ndim() != 1 || static_cast<std::size_t>(column.shape(0)) != rows) {
        throw py::value_error("column " + name + " must be float64 with " + std::to_string(rows) +
                              " values");
      }
      return column.data();
    };
    kept.reserve(columns.size() + (spreads.is_none() ? 0 : py::len(spreads)));
    for (const auto& [key, value] : columns) {
      const auto name = py::cast<std::string>(key);
      const Field field = field_named(name);
      if (!layout.has(field)) {
        throw py::value_error("the table's layout has no " + name + " column");
      }
      in.set(field, take(name, value));
    }
    for (const Field field : tables::all_fields) {
      if (layout.has(field) && in.column[tables::index(field)] == nullptr) {
        throw py::value_error("the values of the " + std::string(tables::field_name(field)) +
                              " column are not given");
      }
    }
    if (!spreads.is_none()) {
      for (const auto& [key, value] : py::cast<py::dict>(spreads)) {
        const auto [name, kind_name] = py::cast<std::pair<std::string, std::string>>(key);
        const Field field = field_named(name);
        const tables::SpreadKind kind = spread_kind_named(kind_name);
        if (!layout.has_spread(field, kind)) {
          throw py::value_error("the table's layout has no " + kind_name + " column of " + name);
        }
        in.set_spread(field, kind, take(name + "_" + kind_name, value));
      }
    }
    if (!refused.is_none()) {
      refused_rows = RefusedColumn::ensure(refused);
      if (!refused_rows || refused_rows.ndim() != 1 ||
          static_cast<std::size_t>(refused_rows.shape(0)) != rows) {
        throw py::value_error("the refused rows must be " + std::to_string(rows) + " flags");
      }
      in.refused = refused_rows.data();
    }
  }
};

// Computes a whole table through the table layer, as the batch program computes its rows (see
// TableInput for the arguments), with `draws` Monte Carlo draws per row of its uncertainty
// columns. Returns the output columns' names, their numbers (one float64 array per number
// column, in the order of the names), and the status codes and the solver, warning, error and
// outside_calibration texts per row.
py::dict compute_table(const TableLayout& layout, std::size_t rows, const py::dict& columns,
                       const py::object& refused, unsigned threads, const std::string& models,
                       const py::object& spreads, long long draws, std::uint64_t seed) {
  const TableInput table(layout, rows, columns, refused, spreads);
  const tables::ChunkInput& in = table.in;
  tables::ChunkOptions options;
  options.threads = 1;
  options.models = selected_models(models).models;
  options.draws = checked_draws(draws);
  options.seed = seed;
  const auto columns_out = tables::output_columns(layout, options.models, options.draws > 0);
  std::vector<std::string> names;
  std::size_t number_columns = 0;
  for (const auto& column : columns_out) {
    names.push_back(column.name);
    number_columns += column.is_number() ? 1 : 0;
  }

  // The table in contiguous blocks, one calculator and one thread each: the rows' checks and
  // words, the published models and the copying out run in parallel too, not only the model.
  const std::size_t workers = threads == 0 ? default_threads() : threads;
  // Draws cost a thousand evaluations a row: one block whose rows the uncertainty layer hands
  // to every thread as each is free.
  const std::size_t blocks =
      options.draws > 0
          ? 1
          : std::max<std::size_t>(1, std::min(workers, rows / rows_per_block_minimum));
  if (options.draws > 0) {
    options.threads = static_cast<unsigned>(workers);
  }
  // One block hands its columns over as they are; several copy theirs into place, in parallel.
  std::vector<py::array_t<double>> numbers;
  std::vector<double*> number_data(number_columns, nullptr);
  if (blocks > 1) {
    for (std::size_t c = 0; c < number_columns; ++c) {
      numbers.emplace_back(static_cast<py::ssize_t>(rows));
      number_data[c] = numbers.back().mutable_data();
    }
  }
  py::array_t<std::uint8_t> status(static_cast<py::ssize_t>(rows));
  std::uint8_t* status_data = status.mutable_data();
  std::vector<tables::ChunkOutput> outs(blocks);
  {
    py::gil_scoped_release released;
    const auto block = [&](std::size_t b) {
      const std::size_t begin = rows * b / blocks;
      const std::size_t end = rows * (b + 1) / blocks;
      tables::ChunkInput part;
      part.rows = end - begin;
      for (std::size_t f = 0; f < in.column.size(); ++f) {
        part.column[f] = in.column[f] != nullptr ? in.column[f] + begin : nullptr;
      }
      part.refused = in.refused != nullptr ? in.refused + begin : nullptr;
      for (std::size_t f = 0; f < in.spread.size(); ++f) {
        for (std::size_t k = 0; k < tables::spread_kind_count; ++k) {
          part.spread[f][k] = in.spread[f][k] != nullptr ? in.spread[f][k] + begin : nullptr;
        }
      }
      part.first_row = begin;
      tables::ChunkCalculator calculator(layout, options);
      tables::ChunkOutput& out = outs[b];
      calculator.compute(part, out);
      for (std::size_t c = 0; c < number_columns && blocks > 1; ++c) {
        std::copy(out.numbers[c].begin(), out.numbers[c].end(), number_data[c] + begin);
        std::vector<double>().swap(out.numbers[c]);
      }
      for (std::size_t i = 0; i < part.rows; ++i) {
        status_data[begin + i] = static_cast<std::uint8_t>(out.status[i]);
      }
    };
    std::vector<std::exception_ptr> failures(blocks);
    std::vector<std::thread> pool;
    for (std::size_t b = 1; b < blocks; ++b) {
      pool.emplace_back([&, b] {
        try {
          block(b);
        } catch (...) {
          failures[b] = std::current_exception();
        }
      });
    }
    try {
      block(0);
    } catch (...) {
      failures[0] = std::current_exception();
    }
    for (std::thread& thread : pool) {
      thread.join();
    }
    for (const auto& failure : failures) {
      if (failure) {
        std::rethrow_exception(failure);
      }
    }
  }

  // Row i of the table is row i - begin of its block.
  std::vector<std::size_t> block_of(rows);
  std::vector<std::size_t> row_in(rows);
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t begin = rows * b / blocks;
    const std::size_t end = rows * (b + 1) / blocks;
    for (std::size_t i = begin; i < end; ++i) {
      block_of[i] = b;
      row_in[i] = i - begin;
    }
  }
  py::list number_list;
  if (blocks == 1) {
    for (std::vector<double>& column : outs[0].numbers) {
      // The vector moves into a capsule that the array keeps alive.
      auto* owned = new std::vector<double>(std::move(column));
      const py::capsule free_when_done(
          owned, [](void* p) { delete static_cast<std::vector<double>*>(p); });
      number_list.append(py::array_t<double>(static_cast<py::ssize_t>(owned->size()), owned->data(),
                                             free_when_done));
    }
  }
  for (auto& column : numbers) {
    number_list.append(column);
  }
  py::dict result;
  result["names"] = names;
  result["numbers"] = number_list;
  result["status"] = status;
  result["solver"] =
      texts(rows, [&](std::size_t i) { return outs[block_of[i]].solver(row_in[i]); });
  result["warning"] = texts(
      rows, [&](std::size_t i) { return std::string_view(outs[block_of[i]].warning[row_in[i]]); });
  result["error"] = texts(
      rows, [&](std::size_t i) { return std::string_view(outs[block_of[i]].error[row_in[i]]); });
  result["outside_calibration"] = texts(rows, [&](std::size_t i) {
    return std::string_view(outs[block_of[i]].outside_calibration[row_in[i]]);
  });
  return result;
}

// The Monte Carlo draws of row `row` of a table (arguments as compute_table's): {"inputs": the
// drawn value of each input the table gives, by the library's names and in its units ("SiO2",
// ..., "T_K", "P_kbar", the offset as "DNNO" or "DFMQ"), "outputs": each draw's results by
// their column names, "status": each draw's status code}. Raises ValueError with the row's
// reason when the row, or one of its uncertainties, is refused.
py::dict draw_table_row(const TableLayout& layout, std::size_t rows, const py::dict& columns,
                        const py::object& refused, const py::object& spreads, std::size_t row,
                        long long draws, std::uint64_t seed) {
  const TableInput table(layout, rows, columns, refused, spreads);
  if (row >= rows) {
    throw py::index_error("row " + std::to_string(row) + " of a table of " + std::to_string(rows));
  }
  tables::ChunkOptions options;
  options.draws = checked_draws(draws);
  if (options.draws == 0) {
    throw py::value_error("draws must be at least 1");
  }
  options.seed = seed;
  uncertainty::RowDraws drawn;
  tables::ChunkOutput out;
  {
    py::gil_scoped_release released;
    tables::ChunkCalculator calculator(layout, options);
    drawn = calculator.draw_row(table.in, row, out);
  }
  if (drawn.status.empty()) {
    throw py::value_error("row " + std::to_string(row) + " is not computed: " + out.error[row]);
  }
  const auto array_of = [](const std::vector<double>& values) {
    return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
  };
  py::dict inputs;
  for (const uncertainty::Input q : uncertainty::all_inputs) {
    const std::vector<double>& values = drawn.inputs[static_cast<std::size_t>(q)];
    const bool present =
        std::any_of(values.begin(), values.end(), [](double x) { return !std::isnan(x); });
    if (!present) {
      continue;  // an input this row does not give
    }
    std::string name(uncertainty::input_name(q));
    if (q == uncertainty::Input::offset) {
      const bool nno = std::isnan(table.in.column[tables::index(Field::dfmq)] != nullptr
                                      ? table.in.column[tables::index(Field::dfmq)][row]
                                      : std::numeric_limits<double>::quiet_NaN());
      name = nno ? "DNNO" : "DFMQ";
    }
    inputs[py::str(name)] = array_of(values);
  }
  py::dict outputs;
  for (std::size_t o = 0; o < uncertainty::output_count; ++o) {
    outputs[py::str(std::string(tables::monte_carlo_bases[o]))] = array_of(drawn.outputs[o]);
  }
  py::array_t<std::uint8_t> status(static_cast<py::ssize_t>(drawn.status.size()));
  for (std::size_t d = 0; d < drawn.status.size(); ++d) {
    status.mutable_data()[d] = static_cast<std::uint8_t>(drawn.status[d]);
  }
  py::dict result;
  result["inputs"] = inputs;
  result["outputs"] = outputs;
  result["status"] = status;
  return result;
}

// Blanks around a cell, as the batch program ignores them: spaces, tabs, no-break spaces.
std::string_view trimmed(std::string_view text) {
  const auto blank_at_front = [&] {
    if (text.empty())
      return std::size_t{0};
    if (text.front() == ' ' || text.front() == '\t')
      return std::size_t{1};
    return text.size() >= 2 && text.substr(0, 2) == "\xC2\xA0" ? std::size_t{2} : std::size_t{0};
  };
  const auto blank_at_back = [&] {
    if (text.empty())
      return std::size_t{0};
    if (text.back() == ' ' || text.back() == '\t')
      return std::size_t{1};
    return text.size() >= 2 && text.substr(text.size() - 2) == "\xC2\xA0" ? std::size_t{2}
                                                                          : std::size_t{0};
  };
  for (std::size_t n = blank_at_front(); n != 0; n = blank_at_front())
    text.remove_prefix(n);
  for (std::size_t n = blank_at_back(); n != 0; n = blank_at_back())
    text.remove_suffix(n);
  return text;
}

// The whole of `text` as a number, as the batch program reads a number cell: words such as nan
// and inf, which std::from_chars would take, are not numbers in a table.
bool read_number(std::string_view text, double& value) {
  const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
  if (first >= text.size() ||
      !(std::isdigit(static_cast<unsigned char>(text[first])) != 0 || text[first] == '.')) {
    return false;
  }
  const char* end = text.data() + text.size();
  const auto read = tables::parse_number(text.data(), end, value);
  return read.status == tables::NumberRead::ok && read.end == end;
}

// A text cell as a number: empty is NaN; with `decimal_comma` one comma and no point is a
// decimal point. False when the cell is not a number.
bool read_text_cell(std::string_view text, bool decimal_comma, double& value) {
  text = trimmed(text);
  if (text.empty()) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  std::string copy;
  if (decimal_comma && text.find('.') == std::string_view::npos &&
      std::count(text.begin(), text.end(), ',') == 1) {
    copy.assign(text);
    copy[copy.find(',')] = '.';
    text = copy;
  }
  return read_number(text, value);
}

// The cells of an object column (str, float, int, None) as numbers, and which were numbers.
py::tuple parse_cells(const py::array& cells, bool decimal_comma) {
  if (cells.dtype().kind() != 'O' || cells.ndim() != 1) {
    throw py::type_error("parse_cells takes a one-dimensional object array");
  }
  const auto rows = static_cast<std::size_t>(cells.shape(0));
  const py::array contiguous = py::array::ensure(cells, py::array::c_style);
  auto* const* objects = static_cast<PyObject* const*>(contiguous.data());
  py::array_t<double> values(static_cast<py::ssize_t>(rows));
  py::array_t<bool> ok(static_cast<py::ssize_t>(rows));
  double* value = values.mutable_data();
  bool* fine = ok.mutable_data();
  for (std::size_t i = 0; i < rows; ++i) {
    PyObject* cell = objects[i];
    fine[i] = true;
    if (cell == Py_None) {
      value[i] = std::numeric_limits<double>::quiet_NaN();
    } else if (PyUnicode_Check(cell)) {
      Py_ssize_t size = 0;
      const char* text = PyUnicode_AsUTF8AndSize(cell, &size);
      if (text == nullptr) {
        throw py::error_already_set();
      }
      fine[i] = read_text_cell({text, static_cast<std::size_t>(size)}, decimal_comma, value[i]);
      if (!fine[i]) {
        value[i] = std::numeric_limits<double>::quiet_NaN();
      }
    } else if (PyBool_Check(cell)) {
      fine[i] = false;
      value[i] = std::numeric_limits<double>::quiet_NaN();
    } else if (PyFloat_Check(cell) || PyLong_Check(cell) || PyNumber_Check(cell)) {
      value[i] = PyFloat_AsDouble(cell);
      if (value[i] == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        fine[i] = false;
        value[i] = std::numeric_limits<double>::quiet_NaN();
      }
    } else {
      fine[i] = false;
      value[i] = std::numeric_limits<double>::quiet_NaN();
    }
  }
  return py::make_tuple(values, ok);
}

py::object meaning_of(const std::optional<tables::ColumnMeaning>& meaning) {
  if (!meaning) {
    return py::none();
  }
  return py::make_tuple(std::string(tables::field_name(meaning->field)),
                        std::string(tables::unit_name(meaning->unit)));
}

}  // namespace

void bind_tables(py::module_& m) {
  py::class_<TableLayout>(m, "TableLayout",
                          "Which column of a table is which, read from its headers")
      .def(py::init(
               [](const std::vector<std::string>& headers, bool missing_as_zero, bool monte_carlo) {
                 tables::LayoutOptions options;
                 options.missing_as_zero = missing_as_zero;
                 options.monte_carlo = monte_carlo;
                 return tables::read_layout(headers, options);
               }),
           py::arg("headers"), py::arg("missing_as_zero") = false, py::arg("monte_carlo") = false)
      .def_readonly("headers", &TableLayout::headers)
      .def_readonly("errors", &TableLayout::errors)
      .def_property_readonly("notices", &tables::layout_notices)
      .def_property_readonly("taken_as_zero",
                             [](const TableLayout& layout) {
                               std::vector<std::string> names;
                               for (const Field field : layout.taken_as_zero) {
                                 names.emplace_back(tables::field_name(field));
                               }
                               return names;
                             })
      .def_readonly("passed_through", &TableLayout::passed_through)
      .def_property_readonly(
          "spread_columns",
          [](const TableLayout& layout) {
            py::list out;
            for (const Field field : tables::all_fields) {
              for (const auto kind : {tables::SpreadKind::absolute, tables::SpreadKind::relative}) {
                if (layout.has_spread(field, kind)) {
                  out.append(py::make_tuple(
                      layout.spread_of[tables::index(field)][tables::index(kind)].column,
                      std::string(tables::field_name(field)),
                      kind == tables::SpreadKind::absolute ? "sd" : "sd_pct"));
                }
              }
            }
            return out;
          },
          "The uncertainty columns read: (column, field, 'sd' or 'sd_pct'), in field order")
      .def_property_readonly("meanings",
                             [](const TableLayout& layout) {
                               py::list out;
                               for (const auto& meaning : layout.meaning) {
                                 out.append(meaning_of(meaning));
                               }
                               return out;
                             })
      .def(
          "column_of",
          [](const TableLayout& layout, const std::string& field) -> std::optional<std::size_t> {
            const Field f = field_named(field);
            if (!layout.has(f)) {
              return std::nullopt;
            }
            return layout.column_of[tables::index(f)];
          },
          "The column (from 0) of a field, or None")
      .def("label", &tables::column_label, "A column as messages name it")
      .def("output_columns", &output_names, py::arg("models") = "", py::arg("monte_carlo") = false,
           "The result columns in order, as (name, quantity, model)")
      .def(
          "output_clashes",
          [](const TableLayout& layout, const std::string& models, bool monte_carlo) {
            const auto selection = selected_models(models);
            return tables::output_name_clashes(
                layout, tables::output_columns(layout, selection.models, monte_carlo));
          },
          py::arg("models") = "", py::arg("monte_carlo") = false,
          "Input headers that an output column would repeat");

  m.def("compute_table", &compute_table, py::arg("layout"), py::arg("rows"), py::arg("columns"),
        py::arg("refused") = py::none(), py::arg("threads") = 0U, py::arg("models") = "",
        py::arg("spreads") = py::none(), py::arg("draws") = 0,
        py::arg("seed") = uncertainty::default_seed);
  m.def("draw_table_row", &draw_table_row, py::arg("layout"), py::arg("rows"), py::arg("columns"),
        py::arg("refused") = py::none(), py::arg("spreads") = py::none(), py::arg("row") = 0,
        py::arg("draws") = 1000, py::arg("seed") = uncertainty::default_seed);
  m.def(
      "read_spread_header",
      [](const std::string& header) -> py::object {
        const std::optional<tables::SpreadHeader> spread = tables::read_spread_header(header);
        if (!spread) {
          return py::none();
        }
        return py::make_tuple(std::string(tables::field_name(spread->field)),
                              spread->kind == tables::SpreadKind::absolute ? "sd" : "sd_pct");
      },
      "(field, 'sd' or 'sd_pct') for the header of an uncertainty column, or None");
  m.attr("default_seed") = uncertainty::default_seed;
  m.attr("max_draws") = uncertainty::max_draws;
  m.def(
      "published_model_names",
      [] {
        std::vector<std::string> names;
        for (const std::string_view name : meltredox::published_model_names()) {
          names.emplace_back(name);
        }
        return names;
      },
      "The published Fe redox models that can be set beside this one, as --models names them");
  m.def(
      "read_header",
      [](const std::string& header) { return meaning_of(tables::match_column(header)); },
      "The (field, unit) a header names, or None");
  m.def(
      "accepted_headers",
      [](const std::string& field) { return tables::accepted_headers(field_named(field)); },
      "The spellings of a field that are accepted");
  m.def(
      "canonical_header",
      [](const std::string& field, const std::string& unit) -> std::string {
        const Field f = field_named(field);
        for (const auto u : {tables::Unit::wt_percent, tables::Unit::fraction, tables::Unit::kelvin,
                             tables::Unit::celsius, tables::Unit::kbar, tables::Unit::bar,
                             tables::Unit::mpa, tables::Unit::gpa, tables::Unit::log_units}) {
          if (tables::unit_name(u) == unit) {
            return std::string(tables::canonical_header({f, u}));
          }
        }
        throw py::value_error("no unit '" + unit + "'");
      },
      "The header the batch program's help gives a field in a unit");
  m.def(
      "parse_number",
      [](const std::string& text) -> std::optional<double> {
        double value = 0.0;
        if (!read_number(text, value)) {
          return std::nullopt;
        }
        return value;
      },
      "A number cell read as the batch program reads it, or None");
  m.def("parse_cells", &parse_cells, py::arg("cells"), py::arg("decimal_comma") = false,
        "Cells of an object column as the batch program reads them: (float64 values, ok flags)");
  m.attr("field_names") = [] {
    std::vector<std::string> names;
    for (const Field field : tables::all_fields) {
      names.emplace_back(tables::field_name(field));
    }
    return py::tuple(py::cast(names));
  }();
  m.attr("accepted_model_names") = models::accepted_redox_model_names();
}

}  // namespace meltredox::python
