/*
 * Reads a table from Python column by column, runs the engine on it and hands the results back as
 * dictionaries of numpy arrays. The constructor fixes the layout from the headers; the columns and
 * the keyword values are then read one at a time, each leaving a pointer, the array that owns it
 * and the refusals of its cells. The three calculations each begin with input(), which checks that
 * nothing is missing and settles one reason per refused row. The engine runs without the GIL, so
 * Python objects are made before or after a run, or where the lock is taken back.
 */
#include "python/src/table_object.hpp"

#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "meltredox/quantity_table.hpp"
#include "python/src/interrupts.hpp"
#include "python/src/python_cells.hpp"
#include "python/src/text_column.hpp"
#include "tables/column_run.hpp"
#include "tables/number_cell.hpp"
#include "tables/output_columns.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

// A column name as text: str() of it, with what cannot be UTF-8 (a lone surrogate, as
// os.fsdecode leaves undecodable bytes) written as its escape, so that the name stays readable
// and is read as no quantity's.
std::string header_text(const py::handle& header) {
  const py::str text(header);
  Py_ssize_t size = 0;
  // The UTF-8 bytes belong to `text`, so they are copied into the returned string before it goes
  // away.
  if (const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size); utf8 != nullptr) {
    return {utf8, static_cast<std::size_t>(size)};
  }
  // The failed conversion leaves a Python error set, which must be cleared before Python is called
  // again.
  PyErr_Clear();
  return text.attr("encode")("utf-8", "backslashreplace").cast<std::string>();
}

// A rank before every quantity's: the table's own refusal of a row comes first.
constexpr std::size_t refusal_rank = 0;

// Where a cell of `column` comes in the order a run reads a row's cells: the values by the
// registry's order of their quantities, then the uncertainties.
std::size_t rank_of(const tables::TableLayout& layout, std::size_t column) {
  // Rank 0 is left to the table's own refusals, hence the 1. With F fields, the value of field 3
  // has rank 4, and its absolute and relative uncertainties follow all values at 1 + F + 6 and 1 +
  // F + 7, if those kinds have indices 0 and 1.
  if (const auto& meaning = layout.meaning[column]) {
    return 1 + tables::index(meaning->field);
  }
  for (const tables::Field field : tables::all_fields) {
    for (const auto kind : {tables::SpreadKind::absolute, tables::SpreadKind::relative}) {
      if (layout.spread_of[tables::index(field)][tables::index(kind)].column == column) {
        return 1 + tables::field_count + 2 * tables::index(field) + tables::index(kind);
      }
    }
  }
  // The largest rank marks a column that is neither a value nor an uncertainty; columns_to_read()
  // tests for it to leave such columns out.
  return std::numeric_limits<std::size_t>::max();
}

}  // namespace

TableObject::TableObject(const py::list& headers, std::size_t rows,
                         const std::vector<std::string>& extra_headers,
                         const std::vector<std::string>& extra_labels, bool missing_as_zero,
                         tables::TableSettings settings)
    : settings_(std::move(settings)), rows_(rows) {
  std::vector<std::string> names;
  names.reserve(headers.size() + extra_headers.size());
  for (const py::handle& header : headers) {
    names.push_back(header_text(header));
  }
  // The keyword values go after the table's own columns, so value k is column table_columns() + k,
  // as read_extra() counts on.
  names.insert(names.end(), extra_headers.begin(), extra_headers.end());
  tables::LayoutOptions options;
  options.missing_as_zero = missing_as_zero;
  // `settings` was moved from in the initializer list, so the draws and models are read from the
  // member.
  options.monte_carlo = settings_.draws > 0;
  options.models = settings_.models;
  options.extra_columns = extra_headers.size();
  options.extra_labels = extra_labels;
  layout_ = tables::read_layout(names, options);
  // One pointer per column, keyword values included; null means not read yet, which input()
  // reports if the column is needed.
  values_.assign(names.size(), nullptr);
}

std::vector<std::size_t> TableObject::columns_to_read() const {
  std::vector<std::size_t> columns;
  for (std::size_t c = 0; c < layout_.table_columns(); ++c) {
    const bool value = layout_.meaning[c].has_value();
    // Uncertainties are asked for only in a Monte Carlo run. input() uses the same condition, so a
    // column skipped here is not missed there.
    const bool spread = layout_.monte_carlo && !value && c != layout_.refusal_column &&
                        rank_of(layout_, c) != std::numeric_limits<std::size_t>::max();
    if (value || spread || c == layout_.refusal_column) {
      columns.push_back(c);
    }
  }
  return columns;
}

void TableObject::take(std::size_t column, py::array_t<double> numbers,
                       std::vector<std::pair<std::size_t, std::string>> refusals) {
  // The pointer is to numpy's buffer, which stays where it is when the array object moves into
  // `kept_`; holding the array there keeps the pointer valid for later runs.
  values_[column] = numbers.data();
  kept_.push_back(std::move(numbers));
  const std::size_t rank = rank_of(layout_, column);
  for (auto& [row, reason] : refusals) {
    refusals_.emplace_back(row, rank, std::move(reason));
  }
}

void TableObject::read_column(std::size_t column, const py::handle& values) {
  if (column >= layout_.table_columns()) {
    throw py::index_error("no column " + std::to_string(column) + " of a table of " +
                          std::to_string(layout_.table_columns()));
  }
  if (column != layout_.refusal_column) {
    ReadValues read = python::read_column(values, rows_, layout_, column);
    take(column, std::move(read.numbers), std::move(read.refusals));
    return;
  }
  // The rows' refusals: a text that is not blank refuses its row, with that text as its error.
  const py::array cells = py::array::ensure(values);
  // A value that numpy cannot make an array of comes back null and gets the same error as one of
  // the wrong length.
  if (!cells || cells.ndim() != 1 || static_cast<std::size_t>(cells.shape(0)) != rows_) {
    throw py::value_error(tables::column_label(layout_, column) + " must hold " +
                          std::to_string(rows_) + " values, one per row");
  }
  // The loop below reads each cell as a PyObject pointer, so an array of another type, such as
  // fixed-width strings or floats, is first converted to Python objects.
  const py::array objects = cells.dtype().kind() == 'O'
                                ? py::array::ensure(cells, py::array::c_style)
                                : py::array(cells.attr("astype")("O"));
  for (std::size_t row = 0; row < rows_; ++row) {
    // The handle borrows its reference; `objects` keeps the cell alive during the loop.
    const py::handle cell(
        *static_cast<PyObject* const*>(objects.data(static_cast<py::ssize_t>(row))));
    if (cell.is_none() ||
        (PyFloat_Check(cell.ptr()) && std::isnan(PyFloat_AS_DOUBLE(cell.ptr())))) {
      continue;
    }
    const std::string text = header_text(cell);
    const std::string_view reason = tables::trim_blanks(text);
    // The missing value of pandas prints as "<NA>", which is not blank, so it is told by its
    // type's name and leaves the row accepted, as None and NaN do.
    if (!reason.empty() && std::string_view(Py_TYPE(cell.ptr())->tp_name) != "NAType") {
      refusals_.emplace_back(row, refusal_rank, std::string(reason));
    }
  }
}

void TableObject::read_extra(std::size_t extra, const py::handle& value, const std::string& keyword,
                             bool data) {
  const std::size_t column = layout_.table_columns() + extra;
  if (column >= layout_.headers.size()) {
    throw py::index_error("no value " + std::to_string(extra) + " given by keyword");
  }
  // With `data`, a cell that is not a number refuses only its row; otherwise the value follows the
  // stricter rules for keywords, whose errors name `keyword`.
  ReadValues read = data ? python::read_column(value, rows_, layout_, column)
                         : read_keyword(value, rows_, layout_, column, keyword);
  take(column, std::move(read.numbers), std::move(read.refusals));
}

// Builds the engine's view of the table from what was read so far. The result borrows from this
// object: its pointers lead to the arrays in `kept_` and to `refused_`, so it must not outlive
// them.
tables::ChunkInput TableObject::input() {
  tables::ChunkInput in;
  in.rows = rows_;
  in.first_row = settings_.first_row;
  const auto values_of = [this](std::size_t column) {
    if (values_[column] == nullptr) {
      throw py::value_error("the values of " + tables::column_label(layout_, column) +
                            " are not given");
    }
    return values_[column];
  };
  for (const tables::Field field : tables::all_fields) {
    if (layout_.has(field)) {
      in.set(field, values_of(layout_.column_of[tables::index(field)]));
    }
    if (settings_.draws > 0) {
      for (const auto kind : {tables::SpreadKind::absolute, tables::SpreadKind::relative}) {
        if (layout_.has_spread(field, kind)) {
          in.set_spread(
              field, kind,
              values_of(layout_.spread_of[tables::index(field)][tables::index(kind)].column));
        }
      }
    }
  }
  // Within a row the lowest rank comes first, so the reason reported does not depend on the order
  // in which the columns were read.
  std::sort(refusals_.begin(), refusals_.end(), [](const auto& a, const auto& b) {
    return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b)
                                            : std::get<1>(a) < std::get<1>(b);
  });
  // The reasons are rebuilt on each call and copied out of `refusals_`, not moved, so several
  // calculations can be run on one object with the same outcome.
  reasons_.clear();
  for (auto& [row, rank, reason] : refusals_) {
    // After the sort a row's refusals are neighbours, so comparing with the last reason kept is
    // enough. If row 4 is refused at ranks 7 and 0, the one at 0 is kept and the other dropped.
    if (reasons_.empty() || reasons_.back().first != row) {
      reasons_.emplace_back(row, reason);
    }
  }
  if (!reasons_.empty()) {
    refused_.assign(rows_, 0);
    for (const auto& [row, reason] : reasons_) {
      refused_[row] = 1;
    }
    in.refused = refused_.data();
  }
  return in;
}

const std::string* TableObject::reason_of(std::size_t row) const {
  // The binary search needs `reasons_` sorted with each row once, as input() leaves it. The
  // pointer returned leads into that vector and holds until input() is called again.
  const auto at = std::lower_bound(
      reasons_.begin(), reasons_.end(), row,
      [](const std::pair<std::size_t, std::string>& r, std::size_t n) { return r.first < n; });
  return at != reasons_.end() && at->first == row ? &at->second : nullptr;
}

namespace {

tables::ChunkOptions chunk_options(const tables::TableSettings& settings) {
  tables::ChunkOptions options;
  options.models = settings.models;
  options.draws = settings.draws;
  options.seed = settings.seed;
  options.model_error = settings.model_error;
  return options;
}

}  // namespace

py::dict TableObject::compute(const py::list& copy) {
  // This comes first because it may raise, which needs the GIL, and because it fills the reasons
  // that the error texts look up during the run.
  const tables::ChunkInput table = input();
  std::vector<py::array_t<double>> sources;
  std::vector<py::array_t<double>> copies;
  std::vector<std::pair<const double*, double*>> copying;
  for (const py::handle& column : copy) {
    // `sources` and `copies` own the arrays while the run uses their bare pointers without the
    // GIL. The pointers are to numpy's buffers, so they stay valid when these vectors grow.
    auto& source = sources.emplace_back(py::cast<py::array_t<double>>(column));
    if (source.ndim() != 1 || !(source.flags() & py::array::c_style) ||
        static_cast<std::size_t>(source.size()) != rows_) {
      throw py::value_error("copy takes one-dimensional contiguous float64 arrays of the rows");
    }
    auto& made = copies.emplace_back(static_cast<py::ssize_t>(rows_));
    copying.emplace_back(source.data(), made.mutable_data());
  }
  const tables::ChunkOptions options = chunk_options(settings_);
  const std::vector<tables::OutputColumn> output =
      tables::output_columns(layout_, options.models, options.draws > 0);
  // The result arrays are made here, while the GIL is held, one for each numeric output column and
  // in the order of `output`. The engine gets only their data pointers.
  std::vector<py::array_t<double>> numbers;
  std::vector<double*> number_data;
  for (const tables::OutputColumn& column : output) {
    if (column.is_number()) {
      numbers.emplace_back(static_cast<py::ssize_t>(rows_));
      number_data.push_back(numbers.back().mutable_data());
    }
  }
  TextColumn solver(rows_);
  TextColumn warning(rows_);
  TextColumn error(rows_);
  TextColumn outside_calibration(rows_);
  std::uint64_t zero_fraction_rows = 0;
  const bool any_refused = !reasons_.empty();
  // Pairs each text column with the way to get its text for row i of a chunk. The index counts
  // from the chunk's start, so the table-wide lookup of a reason adds `begin`.
  const auto texts = [&](std::size_t begin, const tables::ChunkOutput& out, auto&& each) {
    each(solver, [&](std::size_t i) { return out.solver(i); });
    each(warning, [&](std::size_t i) { return std::string_view(out.warning[i]); });
    // The error of a row refused before the run is its cell's reason.
    each(error, [&](std::size_t i) {
      const std::string* reason = any_refused ? reason_of(begin + i) : nullptr;
      return std::string_view(reason != nullptr ? *reason : out.error[i]);
    });
    each(outside_calibration,
         [&](std::size_t i) { return std::string_view(out.outside_calibration[i]); });
  };
  // The numbers are written in place and the texts sorted by the thread that computes them; the
  // texts, which are Python's, are made in row order on this one.
  const auto computed = [&](std::size_t begin, tables::ChunkOutput& out) {
    // A chunk copies only its own rows: with `begin` 2000 and 1000 rows, 2000 to 2999. Chunks
    // therefore write to separate parts of the arrays and need no lock, and no Python object is
    // touched here.
    for (const auto& [from, to] : copying) {
      std::copy(from + begin, from + begin + out.rows, to + begin);
    }
    texts(begin, out,
          [&](TextColumn& column, const auto& text_of) { column.note(begin, out.rows, text_of); });
    // The notes hold the texts now. Their strings are freed here, by the thread that made them:
    // kept until the run's end, they would be freed by the calling thread, at a cost of several
    // milliseconds in the other threads' allocator.
    for (std::vector<std::string>* strings : {&out.warning, &out.error, &out.outside_calibration}) {
      // Swapping with an empty vector frees the storage as well, which clear() would not. From
      // here on the chunk's texts can be had only from the text columns, so `done` must not read
      // them from `out`.
      std::vector<std::string>().swap(*strings);
    }
  };
  // The Fe3+/ΣFe column judged whole: the first percentage in it, and the rows before it that
  // were computed from a fraction below 1 (which the notice names).
  double first_percent = std::numeric_limits<double>::quiet_NaN();
  std::size_t first_percent_row = 0;
  std::vector<std::uint64_t> fractions_before;
  std::uint64_t fractions_before_count = 0;
  const auto done = [&](std::size_t begin, const tables::ChunkOutput& out) {
    zero_fraction_rows += out.zero_fraction_rows;
    // NaN means that no percentage has been seen. Once one is found, later chunks add nothing to
    // the rows before it.
    if (std::isnan(first_percent)) {
      for (const auto& fraction : out.fraction_rows) {
        // Only the first five rows are kept to be named in the notice, while the count goes on
        // over all of them.
        if (fractions_before.size() < 5) {
          fractions_before.push_back(begin + fraction.row);
        }
        ++fractions_before_count;
      }
      if (!std::isnan(out.first_percent)) {
        first_percent = out.first_percent;
        first_percent_row = begin + out.first_percent_row;
      }
    }
    // The run goes on without the GIL, so it is taken back before Python strings are made and
    // signals are looked at.
    const py::gil_scoped_acquire held;
    for (TextColumn* column : {&solver, &warning, &error, &outside_calibration}) {
      column->own(begin, out.rows);
    }
    check_signals();
  };
  try {
    // The lock is released inside the try block so that leaving the block, even by an exception,
    // takes it back before the handler touches Python's error state.
    const py::gil_scoped_release released;
    tables::run_columns(layout_, table, options, settings_.jobs, number_data, computed, done);
  } catch (const Interrupted&) {
    throw py::error_already_set();
  }

  py::list names;
  py::list columns;
  std::size_t next_number = 0;
  for (const tables::OutputColumn& column : output) {
    names.append(column.name);
    switch (column.quantity) {
      case tables::OutputQuantity::solver:
        columns.append(solver.array());
        break;
      case tables::OutputQuantity::warning:
        columns.append(warning.array());
        break;
      case tables::OutputQuantity::error:
        columns.append(error.array());
        break;
      case tables::OutputQuantity::outside_calibration:
        columns.append(outside_calibration.array());
        break;
      default:
        // The numeric columns are met in the same order as when `numbers` was filled, so a running
        // index pairs each name with its array. A new text quantity needs a case of its own above,
        // or this index would go out of step.
        columns.append(numbers[next_number++]);
    }
  }
  py::list notices;
  if (zero_fraction_rows > 0) {
    notices.append(tables::zero_fraction_notice(zero_fraction_rows));
  }
  // The notice needs both a percentage and at least one fraction before it; a column all in one
  // unit gives none.
  if (!std::isnan(first_percent) && fractions_before_count > 0) {
    // The frame's rows by their place in it, from 0.
    std::string rows = fractions_before_count == 1 ? "row " : "rows ";
    for (std::size_t k = 0; k < fractions_before.size(); ++k) {
      // Rows 0 and 3 alone give "rows 0 and 3". With seven rows, five are listed with commas and
      // the ending is added below: "rows 0, 1, 2, 3, 4 and 2 more".
      rows +=
          (k == 0 ? ""
           : (k + 1 == fractions_before.size() && fractions_before_count == fractions_before.size())
               ? " and "
               : ", ") +
          std::to_string(fractions_before[k]);
    }
    if (fractions_before_count > fractions_before.size()) {
      rows += " and " + std::to_string(fractions_before_count - fractions_before.size()) + " more";
    }
    const std::size_t column = layout_.column_of[tables::index(tables::Field::fe3_fet)];
    notices.append(tables::fraction_percent_notice(
        tables::column_label(layout_, column), first_percent,
        "row " + std::to_string(first_percent_row), rows, fractions_before_count));
  }
  py::dict result;
  result["names"] = names;
  result["columns"] = columns;
  result["notices"] = notices;
  result["copies"] = copies;
  return result;
}

py::dict TableObject::model_error_intervals() {
  const tables::ChunkInput table = input();
  const tables::ChunkOptions options = chunk_options(settings_);
  tables::ChunkOutput out;
  // The intervals are gathered in plain C++ vectors while the GIL is released, and copied into
  // Python arrays afterwards. One calculator takes the whole table as a single chunk on this
  // thread, so `i` is the table's row.
  std::vector<std::vector<tables::ModelErrorInterval>> rows(rows_);
  {
    const py::gil_scoped_release released;
    tables::ChunkCalculator calculator(layout_, options);
    calculator.compute(table, out);
    for (std::size_t i = 0; i < rows_; ++i) {
      rows[i] = calculator.model_error_intervals(out, i);
    }
  }
  // By model, five arrays of the rows, NaN where a row has no interval of that model.
  std::vector<std::string> models = {std::string(tables::project_model_name)};
  for (const auto* model : options.models) {
    models.emplace_back(model->name);
  }
  static constexpr const char* statistics[] = {"p2.5", "p16", "p50", "p84", "p97.5"};
  py::dict result;
  for (const std::string& model : models) {
    py::dict columns;
    std::vector<py::array_t<double>> arrays;
    for (const char* statistic : statistics) {
      arrays.emplace_back(static_cast<py::ssize_t>(rows_));
      std::fill_n(arrays.back().mutable_data(), rows_, std::numeric_limits<double>::quiet_NaN());
      // The dictionary and `arrays` share the same numpy array, so the values written below show
      // up in the result.
      columns[statistic] = arrays.back();
    }
    for (std::size_t i = 0; i < rows_; ++i) {
      for (const tables::ModelErrorInterval& interval : rows[i]) {
        if (interval.model == model) {
          // The order must match `statistics`, since position k picks the array that each value
          // goes to.
          const double values[] = {interval.p2_5, interval.p16, interval.p50, interval.p84,
                                   interval.p97_5};
          for (std::size_t k = 0; k < arrays.size(); ++k) {
            arrays[k].mutable_data()[i] = values[k];
          }
        }
      }
    }
    result[py::str(model)] = columns;
  }
  return result;
}

py::dict TableObject::draw_row(std::size_t row) {
  if (row >= rows_) {
    throw py::index_error("row " + std::to_string(row) + " of a table of " + std::to_string(rows_));
  }
  if (settings_.draws == 0) {
    throw py::value_error("draws: a row's draws are at least 1");
  }
  const tables::ChunkInput table = input();
  const tables::ChunkOptions options = chunk_options(settings_);
  tables::ChunkOutput out;
  // The lambda ends the release of the GIL before its result is used, so the exceptions and arrays
  // below are made with the lock held.
  const auto drawn = [&] {
    const py::gil_scoped_release released;
    tables::ChunkCalculator calculator(layout_, options);
    return calculator.draw_row(table, row, out);
  }();
  // No status means that no draw was made. The row's own refusal explains it if there is one, else
  // the engine's error for the row.
  if (drawn.status.empty()) {
    const std::string* reason = reason_of(row);
    throw py::value_error(reason != nullptr ? *reason : out.error[row]);
  }
  const auto array_of = [](const std::vector<double>& values) {
    // Without an owner given, numpy copies the values, so the arrays outlive `drawn`.
    return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
  };
  py::dict inputs;
  // The draws' inputs by their streams.
  for (std::size_t q = 0; q < input_quantities.size(); ++q) {
    const std::vector<double>& values = drawn.inputs[q];
    const bool present =
        std::any_of(values.begin(), values.end(), [](double x) { return !std::isnan(x); });
    if (!present) {
      continue;  // an input this row does not give
    }
    const InputQuantity& quantity = *input_of_stream(static_cast<unsigned>(q));
    std::string name(quantity.label);
    if (quantity.quantity == Quantity::offset) {
      // The library's offset: above the model's NNO for a DNNO or DNNO_Frost91 row, its FMQ
      // for the others.
      name = "DFMQ";
      // The first offset field with a number in this row decides the name; an offset column that
      // is empty here is passed over.
      for (const tables::Field field : tables::fields_of(tables::Role::offset)) {
        const double* column = table.column[tables::index(field)];
        if (column != nullptr && !std::isnan(column[row])) {
          const bool nno = field == tables::Field::dnno || field == tables::Field::dnno_frost91;
          name = nno ? "DNNO" : "DFMQ";
          break;
        }
      }
    }
    inputs[py::str(name)] = array_of(values);
  }
  if (!drawn.own_error.empty()) {
    inputs["model_error"] = array_of(drawn.own_error);
  }
  py::dict outputs;
  for (std::size_t o = 0; o < tables::monte_carlo_bases.size(); ++o) {
    outputs[py::str(std::string(tables::monte_carlo_bases[o]))] = array_of(drawn.outputs[o]);
  }
  // Each published model's result of each draw, named as calculate names its column: its
  // Fe3+/ΣFe where the row has an offset, its log fO2 where it gives its iron.
  bool iron_split = false;
  // One offset with a number in this row is enough: a model called M is then reported as
  // Fe3_FeT_M, otherwise as logfO2_M.
  for (const tables::Field field : tables::fields_of(tables::Role::offset)) {
    const double* column = table.column[tables::index(field)];
    iron_split = iron_split || (column != nullptr && !std::isnan(column[row]));
  }
  for (std::size_t m = 0; m < options.models.size(); ++m) {
    const std::string model(options.models[m]->name);
    outputs[py::str((iron_split ? "Fe3_FeT_" : "logfO2_") + model)] =
        array_of(drawn.model_outputs[m]);
  }
  // One small integer per draw, the numeric value of its status, in the order of the draws.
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

}  // namespace meltredox::python
