// Whole tables through the engine's run: the rows in chunks on the engine's threads, with the GIL
// released while they are computed and taken back between chunks, to move each chunk's results
// into numpy arrays and to let Ctrl-C through.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "python/src/bindings.hpp"
#include "python/src/table_input.hpp"
#include "tables/chunk_plan.hpp"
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
// two steps so that little of it is done on the one thread that holds the GIL: `note` (on a
// computing thread, in parallel) finds for each row of a chunk the first row of the chunk with
// the same text, counts the rows that share it and copies the first rows' texts one after the
// other; `own` (with the GIL, in row order) makes a string only for those first rows, owned at
// once by every row that shares it, and points the other rows at it.
class TextColumn {
 public:
  explicit TextColumn(std::size_t rows)
      : array_(py::dtype("O"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)}),
        cells_(static_cast<PyObject**>(array_.mutable_data())) {
    // numpy gives a new object array NULL cells; one that came filled would be emptied here.
    if (rows > 0 && cells_[0] != nullptr) {
      for (std::size_t row = 0; row < rows; ++row) {
        Py_CLEAR(cells_[row]);
      }
    }
  }

  // The first row of a text is looked for among the last few different texts of the chunk
  // (a handful of statuses and refusals, "" between them), not in a table of every text: a
  // warning that names its row's numbers is a text of its own, and hashing it costs more than
  // the string it would save. The first rows' texts are read by `own` in one stream rather
  // than from a string each, which the computing thread's cache holds.
  template <typename TextOf>
  void note(std::size_t begin, std::size_t rows, const TextOf& text_of) {
    Noted noted = spare();
    noted.back.resize(rows);
    noted.sharing.assign(rows, 0);
    noted.firsts.clear();
    constexpr std::size_t remembered = 8;
    std::array<std::pair<std::string_view, std::size_t>, remembered> recent;
    std::size_t known = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::string_view text = text_of(i);
      cells_[begin + i] = nullptr;  // already so: the cell's page is made here, not with the GIL
      std::size_t found = i;
      for (std::size_t k = 0; k < std::min(known, remembered); ++k) {
        if (recent[k].first == text) {
          found = recent[k].second;
          break;
        }
      }
      if (found == i) {
        recent[known++ % remembered] = {text, i};
        const auto size = static_cast<std::uint32_t>(text.size());
        noted.firsts.append(reinterpret_cast<const char*>(&size), sizeof size);
        noted.firsts.append(text);
      }
      noted.back[i] = static_cast<std::uint16_t>(i - found);
      ++noted.sharing[found];
    }
    const std::lock_guard lock(mutex_);
    noted_.insert_or_assign(begin, std::move(noted));
  }

  // Needs the GIL. Every cell of the chunk holds its reference when it returns.
  void own(std::size_t begin, std::size_t rows) {
    Noted noted;
    {
      const std::lock_guard lock(mutex_);
      auto node = noted_.extract(begin);
      if (node.empty()) {
        throw std::logic_error("a chunk's texts are made before they were noted");
      }
      noted = std::move(node.mapped());
    }
    const char* next = noted.firsts.data();
    for (std::size_t i = 0; i < rows; ++i) {
      PyObject** const cell = cells_ + begin + i;
      if (noted.back[i] != 0) {
        *cell = *(cell - noted.back[i]);  // counted with its first row
        continue;
      }
      std::uint32_t size;
      std::memcpy(&size, next, sizeof size);
      const std::string_view text(next + sizeof size, size);
      next += sizeof size + size;
      PyObject* object = string_of(text, noted.sharing[i] > 1);
      Py_SET_REFCNT(object, Py_REFCNT(object) + static_cast<Py_ssize_t>(noted.sharing[i]));
      *cell = object;
    }
    const std::lock_guard lock(mutex_);
    spares_.push_back(std::move(noted));
  }

  const py::array& array() const { return array_; }

 private:
  // A chunk's rows, as `note` found them.
  struct Noted {
    static_assert(tables::default_chunk_rows <= 65535, "a chunk's rows are counted in 16 bits");
    std::vector<std::uint16_t> back;     // how many rows back the row's first row is (0: itself)
    std::vector<std::uint16_t> sharing;  // of a first row: the rows with its text
    std::string firsts;                  // the first rows' texts, each after its 32-bit size
  };

  // A chunk's notes made from those of a chunk done with, whose memory they reuse: this thread
  // neither allocates them anew nor frees the memory of the computing threads' allocations,
  // which costs it their allocator's locks.
  Noted spare() {
    const std::lock_guard lock(mutex_);
    if (spares_.empty()) {
      return {};
    }
    Noted noted = std::move(spares_.back());
    spares_.pop_back();
    return noted;
  }

  // Equal texts in different chunks share a string too, as long as there are few different
  // ones, if they are short or shared within their chunk: a long text of one row (a warning
  // that names the row's numbers) is rarely another's, and not looked for.
  PyObject* string_of(std::string_view text, bool shared_in_chunk) {
    const bool sharable = shared_in_chunk || text.size() <= 32;
    if (sharable) {
      if (const auto found = strings_.find(text); found != strings_.end()) {
        return found->second.ptr();
      }
    }
    py::str made(text.data(), text.size());
    if (sharable && strings_.size() < most_shared) {
      const std::string& key = keys_.emplace_back(text);
      return strings_.emplace(key, std::move(made)).first->second.ptr();
    }
    fresh_ = std::move(made);  // until its cells hold it, at once
    return fresh_.ptr();
  }

  static constexpr std::size_t most_shared = 1024;

  py::array array_;
  PyObject** cells_;
  std::deque<std::string> keys_;  // the shared texts, which stay where they are
  std::unordered_map<std::string_view, py::str> strings_;
  py::str fresh_;
  std::mutex mutex_;
  std::unordered_map<std::size_t, Noted> noted_;  // by the chunk's first row
  std::vector<Noted> spares_;                     // of chunks done with
};

// Computes a whole table through the engine, as the batch program computes its rows (see
// TableInput for the arguments), with `draws` Monte Carlo draws per row of its uncertainty
// columns; row i is row `first_row + i` of the whole table (it chooses the row's draws). Returns
// the output columns' names, their numbers (one float64 array per number column, in the order of
// the names), and the status codes and the solver, warning, error and outside_calibration texts
// per row; and `copies`, a copy of each float64 array of `copy` (the table's own columns, for a
// result that is a table of its own), made chunk by chunk on the computing threads, where the
// copying overlaps the model instead of following it.
py::dict compute_table(const tables::TableLayout& layout, std::size_t rows, const py::dict& columns,
                       const py::object& refusals, unsigned threads, const std::string& models,
                       const py::object& spreads, long long draws, std::uint64_t seed,
                       std::uint64_t first_row, const py::list& copy) {
  const TableInput table(layout, rows, columns, refusals, spreads, first_row);
  std::vector<py::array_t<double>> sources;
  std::vector<py::array_t<double>> copies;
  std::vector<std::pair<const double*, double*>> copying;
  for (const py::handle& column : copy) {
    auto& source = sources.emplace_back(py::cast<py::array_t<double>>(column));
    if (source.ndim() != 1 || !(source.flags() & py::array::c_style) ||
        static_cast<std::size_t>(source.size()) != rows) {
      throw py::value_error("copy takes one-dimensional contiguous float64 arrays of the rows");
    }
    auto& made = copies.emplace_back(static_cast<py::ssize_t>(rows));
    copying.emplace_back(source.data(), made.mutable_data());
  }
  tables::ChunkOptions options;
  options.models = selected_models(models).models;
  options.draws = checked_draws(draws);
  options.seed = seed;
  options.model_error = true;  // the default of every door; the keyword comes with the table object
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
  const auto computed = [&](std::size_t begin, tables::ChunkOutput& out) {
    for (std::size_t i = 0; i < out.rows; ++i) {
      status_data[begin + i] = static_cast<std::uint8_t>(out.status[i]);
    }
    for (const auto& [from, to] : copying) {
      std::copy(from + begin, from + begin + out.rows, to + begin);
    }
    texts(begin, out,
          [&](TextColumn& column, const auto& text_of) { column.note(begin, out.rows, text_of); });
    // The notes hold the texts now. Their strings are freed here, by the thread that made them:
    // kept until the run's end, they would be freed by the calling thread, at a cost of several
    // milliseconds in the other threads' allocator.
    for (std::vector<std::string>* texts : {&out.warning, &out.error, &out.outside_calibration}) {
      std::vector<std::string>().swap(*texts);
    }
  };
  const auto done = [&](std::size_t begin, const tables::ChunkOutput& out) {
    zero_fraction_rows += out.zero_fraction_rows;
    const py::gil_scoped_acquire held;
    for (TextColumn* column : {&solver, &warning, &error, &outside_calibration}) {
      column->own(begin, out.rows);
    }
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
  result["copies"] = copies;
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
  options.model_error = true;  // the default of every door; the keyword comes with the table object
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
        py::arg("seed") = uncertainty::default_seed, py::arg("first_row") = 0,
        py::arg("copy") = py::list());
  m.def("draw_table_row", &draw_table_row, py::arg("layout"), py::arg("rows"), py::arg("columns"),
        py::arg("refusals") = py::none(), py::arg("spreads") = py::none(), py::arg("row") = 0,
        py::arg("draws") = 1000, py::arg("seed") = uncertainty::default_seed,
        py::arg("first_row") = 0);
}

}  // namespace meltredox::python
