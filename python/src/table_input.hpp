#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "models/model_selection.hpp"
#include "tables/chunk.hpp"
#include "tables/quantities.hpp"
#include "tables/table_layout.hpp"

namespace meltredox::python {

// The field a name of the registry stands for ("SiO2", "FeOT", "Fe3_FeT", "T", "DNNO", ...).
tables::Field field_named(const std::string& name);

// The published models of a --models list ("" none); ValueError for an unknown name.
models::RedoxModelSelection selected_models(const std::string& list);

// Monte Carlo draws as the engine takes them; ValueError outside 0 to max_draws.
std::uint32_t checked_draws(long long draws);

// A table's columns as the engine reads them, the arrays kept alive beside the pointers.
// `columns` maps field names to arrays of `rows` values in the table's own units (NaN: an empty
// cell), `spreads` (field, "sd" or "sd_pct") to the uncertainty columns in theirs; `refusals`
// maps the rows the caller refused already (a cell that is not a number) to their reasons.
struct TableInput {
  using Column = pybind11::array_t<double, pybind11::array::c_style | pybind11::array::forcecast>;

  tables::ChunkInput in;
  std::vector<Column> kept;
  std::vector<std::uint8_t> refused;
  std::vector<std::pair<std::size_t, std::string>> reasons;  // by row

  TableInput(const tables::TableLayout& layout, std::size_t rows, const pybind11::dict& columns,
             const pybind11::object& refusals, const pybind11::object& spreads,
             std::uint64_t first_row);
};

}  // namespace meltredox::python
