/*
 * Turns Python dictionaries of arrays and of refused rows into the engine's ChunkInput, after
 * checking names, shapes and row numbers. The engine's input holds bare pointers, so each array is
 * put into `kept` before its pointer is handed over, and the refusal flags stay in `refused`.
 * Values come first, then the uncertainties, then the refusals; the first check that fails raises
 * a Python exception and no object is made.
 */
#include "python/src/table_input.hpp"

#include <pybind11/stl.h>

#include <algorithm>

#include "uncertainty/monte_carlo.hpp"

namespace py = pybind11;

namespace meltredox::python {

tables::Field field_named(const std::string& name) {
  for (const tables::QuantityInfo& q : tables::quantities()) {
    if (q.name == name) {
      return q.field;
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

std::uint32_t checked_draws(long long draws) {
  // The range is checked while the number is still a signed 64-bit one: cast first, -1 would
  // become 4294967295 draws.
  if (draws < 0 || draws > static_cast<long long>(uncertainty::max_draws)) {
    throw py::value_error("draws must be between 0 and " + std::to_string(uncertainty::max_draws) +
                          ", not " + std::to_string(draws));
  }
  return static_cast<std::uint32_t>(draws);
}

namespace {

tables::SpreadKind spread_kind_named(const std::string& name) {
  if (name == "sd") {
    return tables::SpreadKind::absolute;
  }
  if (name == "sd_pct") {
    return tables::SpreadKind::relative;
  }
  throw py::value_error("an uncertainty is 'sd' or 'sd_pct', not '" + name + "'");
}

}  // namespace

TableInput::TableInput(const tables::TableLayout& layout, std::size_t rows, const py::dict& columns,
                       const py::object& refusals, const py::object& spreads,
                       std::uint64_t first_row) {
  in.rows = rows;
  in.first_row = first_row;
  const auto take = [&](const std::string& name, const py::handle& value) {
    // ensure() gives a null array, with the Python error cleared, when the value cannot become
    // float64, so the check below covers both a failed conversion and a wrong shape. A contiguous
    // float64 array is used as it is; other input is converted to a new array, which only `kept`
    // then holds.
    auto& column = kept.emplace_back(Column::ensure(value));
    if (!column || column.ndim() != 1 || static_cast<std::size_t>(column.shape(0)) != rows) {
      throw py::value_error("column " + name + " must be float64 with " + std::to_string(rows) +
                            " values");
    }
    return column.data();
  };
  kept.reserve(columns.size() + (spreads.is_none() ? 0 : py::len(spreads)));
  for (const auto& [key, value] : columns) {
    const auto name = py::cast<std::string>(key);
    const tables::Field field = field_named(name);
    if (!layout.has(field)) {
      throw py::value_error("the table's layout has no " + name + " column");
    }
    in.set(field, take(name, value));
  }
  // A pointer still null after the loop above marks a field the layout promises but the dictionary
  // left out.
  for (const tables::Field field : tables::all_fields) {
    if (layout.has(field) && in.column[tables::index(field)] == nullptr) {
      throw py::value_error("the values of the " + std::string(tables::field_name(field)) +
                            " column are not given");
    }
  }
  if (!spreads.is_none()) {
    // The keys are pairs such as ("SiO2", "sd"), which an error about its array names as SiO2_sd.
    for (const auto& [key, value] : py::cast<py::dict>(spreads)) {
      const auto [name, kind_name] = py::cast<std::pair<std::string, std::string>>(key);
      const tables::Field field = field_named(name);
      const tables::SpreadKind kind = spread_kind_named(kind_name);
      if (!layout.has_spread(field, kind)) {
        throw py::value_error("the table's layout has no " + kind_name + " column of " + name);
      }
      in.set_spread(field, kind, take(name + "_" + kind_name, value));
    }
  }
  if (!refusals.is_none()) {
    for (const auto& [key, value] : py::cast<py::dict>(refusals)) {
      const auto row = py::cast<std::size_t>(key);
      if (row >= rows) {
        throw py::index_error("refused row " + std::to_string(row) + " of a table of " +
                              std::to_string(rows));
      }
      reasons.emplace_back(row, py::cast<std::string>(value));
    }
    std::sort(reasons.begin(), reasons.end());
    if (!reasons.empty()) {
      // One flag per row, made only when some row is refused: with 4 rows and a reason for row 2,
      // the flags are 0, 0, 1, 0. The engine's input points into this vector, so it must not be
      // resized afterwards.
      refused.assign(rows, 0);
      for (const auto& [row, reason] : reasons) {
        refused[row] = 1;
      }
      in.refused = refused.data();
    }
  }
}

}  // namespace meltredox::python
