// Whole tables through the engine's run: the rows in chunks on the engine's threads, with the GIL
// released while they are computed and taken back between chunks, to move each chunk's results
// into numpy arrays and to let Ctrl-C through.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "python/src/bindings.hpp"
#include "python/src/table_input.hpp"
#include "redox/thread_team.hpp"
#include "tables/column_run.hpp"
#include "tables/output_columns.hpp"
#include "uncertainty/uncertainty.hpp"

namespace py = pybind11;

namespace meltredox::python {

namespace {

// A pending Python error (a KeyboardInterrupt) stops the run; it is raised once the threads are
// joined and the GIL is held again.
struct Interrupted {};

// A column of texts as an object array whose equal texts share one Python string, so that a
// million rows of "" or "converged" cost a million pointers and a handful of strings. Filled in
// two steps so that little of it waits for the GIL: `note` (on a computing thread, in parallel)
// finds for each row of a chunk the first row of the chunk with the same text, and `fill` (with
// the GIL, in row order) makes a string only for those first rows and points the others at it.
class TextColumn {
 public:
  explicit TextColumn(std::size_t rows)
      : array_(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)}),
        cells_(static_cast<PyObject**>(array_.mutable_data())),
        same_as_(rows) {}

  template <typename TextOf>
  void note(std::size_t begin, std::size_t rows, const TextOf& text_of) {
    std::unordered_map<std::string_view, std::size_t> first;
    std::string_view last;
    std::size_t last_row = begin;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::string_view text = text_of(i);
      const std::size_t row = begin + i;
      if (i > 0 && text == last) {
        same_as_[row] = last_row;
        continue;
      }
      const std::size_t found = first.try_emplace(text, row).first->second;
      same_as_[row] = found;
      last = text;
      last_row = found;
    }
  }

  // Needs the GIL.
  template <typename TextOf>
  void fill(std::size_t begin, std::size_t rows, const TextOf& text_of) {
    for (std::size_t i = 0; i < rows; ++i) {
      const std::size_t row = begin + i;
      PyObject* object = same_as_[row] == row ? string_of(text_of(i)) : cells_[same_as_[row]];
      Py_INCREF(object);
      Py_XDECREF(cells_[row]);
      cells_[row] = object;
    }
  }

  const py::array& array() const { return array_; }

 private:
  // Equal texts in different chunks share a string too, as long as there are few different
  // ones: warnings that each name their row's numbers are all different, and are not kept.
  PyObject* string_of(std::string_view text) {
    if (const auto found = strings_.find(std::string(text)); found != strings_.end()) {
      return found->second.ptr();
    }
    py::str made(text.data(), text.size());
    if (strings_.size() < most_shared) {
      return strings_.emplace(std::string(text), std::move(made)).first->second.ptr();
    }
    fresh_ = std::move(made);  // until its cell holds it, at once
    return fresh_.ptr();
  }

  static constexpr std::size_t most_shared = 1024;

  py::array array_;
  PyObject** cells_;
  std::vector<std::size_t> same_as_;
  std::unordered_map<std::string, py::str> strings_;
  py::str fresh_;
};

// Computes a whole table through the engine, as the batch program computes its rows (see
// TableInput for the arguments), with `draws` Monte Carlo draws per row of its uncertainty
// columns; row i is row `first_row + i` of the whole table (it chooses the row's draws). Returns
// the output columns' names, their numbers (one float64 array per number column, in the order of
// the names), and the status codes and the solver, warning, error and outside_calibration texts
// per row.
py::dict compute_table(const tables::TableLayout& layout, std::size_t rows, const py::dict& columns,
                       const py::object& refusals, unsigned threads, const std::string& models,
                       const py::object& spreads, long long draws, std::uint64_t seed,
                       std::uint64_t first_row) {
  const TableInput table(layout, rows, columns, refusals, spreads, first_row);
  tables::ChunkOptions options;
  options.models = selected_models(models).models;
  options.draws = checked_draws(draws);
  options.seed = seed;
  const auto output = tables::output_columns(layout, options.models, options.draws > 0);
  std::vector<std::string> names;
  std::vector<py::array_t<double>> numbers;
  std::vector<double*> number_data;
  for (const auto& column : output) {
    names.push_back(column.name);
    if (column.is_number()) {
      numbers.emplace_back(static_cast<py::ssize_t>(rows));
      number_data.push_back(numbers.back().mutable_data());
    }
  }
  py::array_t<std::uint8_t> status(static_cast<py::ssize_t>(rows));
  std::uint8_t* const status_data = status.mutable_data();
  TextColumn solver(rows);
  TextColumn warning(rows);
  TextColumn error(rows);
  TextColumn outside_calibration(rows);
  std::uint64_t zero_fraction_rows = 0;
  // The error of a row the caller refused is the caller's reason.
  const auto reason_of = [&table](std::size_t row) -> const std::string* {
    const auto at = std::lower_bound(
        table.reasons.begin(), table.reasons.end(), row,
        [](const std::pair<std::size_t, std::string>& r, std::size_t n) { return r.first < n; });
    return at != table.reasons.end() && at->first == row ? &at->second : nullptr;
  };
  const auto texts = [&](std::size_t begin, const tables::ChunkOutput& out, auto&& each) {
    each(solver, [&](std::size_t i) { return out.solver(i); });
    each(warning, [&](std::size_t i) { return std::string_view(out.warning[i]); });
    each(error, [&](std::size_t i) {
      const std::string* reason = table.reasons.empty() ? nullptr : reason_of(begin + i);
      return std::string_view(reason != nullptr ? *reason : out.error[i]);
    });
    each(outside_calibration,
         [&](std::size_t i) { return std::string_view(out.outside_calibration[i]); });
  };

  // The numbers are written in place and the texts sorted by the thread that computes them; the
  // texts, which are Python's, are made in row order on this one.
  const auto computed = [&](std::size_t begin, const tables::ChunkOutput& out) {
    for (std::size_t i = 0; i < out.rows; ++i) {
      status_data[begin + i] = static_cast<std::uint8_t>(out.status[i]);
    }
    texts(begin, out,
          [&](TextColumn& column, const auto& text_of) { column.note(begin, out.rows, text_of); });
  };
  const auto done = [&](std::size_t begin, const tables::ChunkOutput& out) {
    zero_fraction_rows += out.zero_fraction_rows;
    const py::gil_scoped_acquire held;
    texts(begin, out,
          [&](TextColumn& column, const auto& text_of) { column.fill(begin, out.rows, text_of); });
    if (PyErr_CheckSignals() != 0) {
      throw Interrupted{};
    }
  };
  try {
    const py::gil_scoped_release released;
    tables::run_columns(layout, table.in, options, threads, number_data, computed, done);
  } catch (const Interrupted&) {
    throw py::error_already_set();
  }

  py::dict result;
  result["names"] = names;
  result["numbers"] = numbers;
  result["status"] = status;
  result["solver"] = solver.array();
  result["warning"] = warning.array();
  result["error"] = error.array();
  result["outside_calibration"] = outside_calibration.array();
  // What the table says once about its rows, as a run says it at its end.
  py::list notices;
  if (zero_fraction_rows > 0) {
    notices.append(tables::zero_fraction_notice(zero_fraction_rows));
  }
  result["notices"] = notices;
  return result;
}

// The Monte Carlo draws of row `row` of a table (arguments as compute_table's): {"inputs": the
// drawn value of each input the table gives, by the library's names and in its units ("SiO2",
// ..., "T_K", "P_kbar", the offset as "DNNO" or "DFMQ"), "outputs": each draw's results by
// their column names, "status": each draw's status code}. Raises ValueError with the row's
// reason when the row, or one of its uncertainties, is refused.
py::dict draw_table_row(const tables::TableLayout& layout, std::size_t rows,
                        const py::dict& columns, const py::object& refusals,
                        const py::object& spreads, std::size_t row, long long draws,
                        std::uint64_t seed, std::uint64_t first_row) {
  const TableInput table(layout, rows, columns, refusals, spreads, first_row);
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
    const py::gil_scoped_release released;
    tables::ChunkCalculator calculator(layout, options);
    drawn = calculator.draw_row(table.in, row, out);
  }
  if (drawn.status.empty()) {
    for (const auto& [refused_row, reason] : table.reasons) {
      if (refused_row == row) {
        throw py::value_error(reason);
      }
    }
    throw py::value_error(out.error[row]);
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
      // The library's offset: above the model's NNO for a DNNO or DNNO_Frost91 row, its FMQ
      // for the others.
      name = "DFMQ";
      for (const tables::Field field : tables::fields_of(tables::Role::offset)) {
        const double* column = table.in.column[tables::index(field)];
        if (column != nullptr && !std::isnan(column[row])) {
          const bool nno = field == tables::Field::dnno || field == tables::Field::dnno_frost91;
          name = nno ? "DNNO" : "DFMQ";
          break;
        }
      }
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

// Copies of float64 arrays, made on the engine's threads with the GIL released: a result table
// gets its own copy of the input's columns at the speed of the memory, not of one core.
py::list copy_columns(const py::list& columns, unsigned threads) {
  std::vector<py::array_t<double>> sources;
  std::vector<py::array_t<double>> copies;
  std::vector<std::tuple<const double*, double*, std::size_t>> work;
  for (const py::handle& column : columns) {
    auto& source = sources.emplace_back(py::cast<py::array_t<double>>(column));
    if (source.ndim() != 1 || !(source.flags() & py::array::c_style)) {
      throw py::value_error("copy_columns takes one-dimensional contiguous float64 arrays");
    }
    auto& copy = copies.emplace_back(source.size());
    work.emplace_back(source.data(), copy.mutable_data(), static_cast<std::size_t>(source.size()));
  }
  {
    const py::gil_scoped_release released;
    // Pieces of a quarter of a million numbers (2 MiB), handed out as threads are free.
    constexpr std::size_t piece = std::size_t{1} << 18;
    std::vector<std::tuple<const double*, double*, std::size_t>> pieces;
    for (const auto& [from, to, n] : work) {
      for (std::size_t begin = 0; begin < n; begin += piece) {
        pieces.emplace_back(from + begin, to + begin, std::min(piece, n - begin));
      }
    }
    std::atomic<std::size_t> next{0};
    redox::run_on_threads(
        redox::thread_count(threads, pieces.size()),
        [&](unsigned) {
          for (std::size_t k; (k = next.fetch_add(1)) < pieces.size();) {
            const auto& [from, to, n] = pieces[k];
            std::copy(from, from + n, to);
          }
        },
        [&] { next = pieces.size(); });
  }
  py::list out;
  for (auto& copy : copies) {
    out.append(copy);
  }
  return out;
}

}  // namespace

void bind_table_run(py::module_& m) {
  m.def("copy_columns", &copy_columns, py::arg("columns"), py::arg("threads") = 0U,
        "Copies of float64 arrays, made on threads");
  m.def("compute_table", &compute_table, py::arg("layout"), py::arg("rows"), py::arg("columns"),
        py::arg("refusals") = py::none(), py::arg("threads") = 0U, py::arg("models") = "",
        py::arg("spreads") = py::none(), py::arg("draws") = 0,
        py::arg("seed") = uncertainty::default_seed, py::arg("first_row") = 0);
  m.def("draw_table_row", &draw_table_row, py::arg("layout"), py::arg("rows"), py::arg("columns"),
        py::arg("refusals") = py::none(), py::arg("spreads") = py::none(), py::arg("row") = 0,
        py::arg("draws") = 1000, py::arg("seed") = uncertainty::default_seed,
        py::arg("first_row") = 0);
}

}  // namespace meltredox::python
