// Whole tables through the engine's run: the rows in chunks on the engine's threads, with the GIL
// released while they are computed and taken back between chunks, to move each chunk's results
// into numpy arrays and to let Ctrl-C through.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "python/src/bindings.hpp"
#include "python/src/table_input.hpp"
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
// million rows of "" or "converged" cost a million pointers and a handful of strings.
class TextColumn {
 public:
  explicit TextColumn(std::size_t rows)
      : array_(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)}),
        cells_(static_cast<PyObject**>(array_.mutable_data())) {}

  // Needs the GIL.
  void set(std::size_t row, std::string_view text) {
    PyObject* object = nullptr;
    if (text == last_text_ && last_ != nullptr) {
      object = last_;
    } else {
      auto [at, fresh] = strings_.try_emplace(std::string(text));
      if (fresh) {
        at->second = py::str(text.data(), text.size());
      }
      object = at->second.ptr();
      last_ = object;
      last_text_ = at->first;
    }
    Py_INCREF(object);
    Py_XDECREF(cells_[row]);
    cells_[row] = object;
  }

  const py::array& array() const { return array_; }

 private:
  py::array array_;
  PyObject** cells_;
  std::unordered_map<std::string, py::str> strings_;
  PyObject* last_ = nullptr;
  std::string_view last_text_;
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
  auto reason = table.reasons.begin();
  std::uint64_t zero_fraction_rows = 0;

  const auto done = [&](std::size_t begin, const tables::ChunkOutput& out) {
    zero_fraction_rows += out.zero_fraction_rows;
    for (std::size_t c = 0; c < number_data.size(); ++c) {
      std::copy(out.numbers[c].begin(), out.numbers[c].end(), number_data[c] + begin);
    }
    for (std::size_t i = 0; i < out.rows; ++i) {
      status_data[begin + i] = static_cast<std::uint8_t>(out.status[i]);
    }
    const py::gil_scoped_acquire held;
    for (std::size_t i = 0; i < out.rows; ++i) {
      const std::size_t row = begin + i;
      solver.set(row, out.solver(i));
      warning.set(row, out.warning[i]);
      // A row the caller refused has its reason from the caller.
      const bool refused_here = reason != table.reasons.end() && reason->first == row;
      error.set(row, refused_here ? std::string_view(reason->second) : out.error[i]);
      reason += refused_here ? 1 : 0;
      outside_calibration.set(row, out.outside_calibration[i]);
    }
    if (PyErr_CheckSignals() != 0) {
      throw Interrupted{};
    }
  };
  try {
    const py::gil_scoped_release released;
    tables::run_columns(layout, table.in, options, threads, done);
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

}  // namespace

void bind_table_run(py::module_& m) {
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
