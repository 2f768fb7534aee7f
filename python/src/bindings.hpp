#pragma once

#include <pybind11/pybind11.h>

namespace meltredox::python {

// The column call on numpy arrays, with the GIL released while it runs.
void bind_columns(pybind11::module_& module);

// The table layer: which column is which, and whole tables computed as the batch program
// computes them.
void bind_tables(pybind11::module_& module);

// Whole tables computed through the engine's run, and one row's draws.
void bind_table_run(pybind11::module_& module);

// Cells of DataFrame columns read as the engine reads them.
void bind_cells(pybind11::module_& module);

// CSV files read by the engine's reader into columns.
void bind_csv(pybind11::module_& module);

// Where a CSV file may be cut into parts read apart.
void bind_split(pybind11::module_& module);

// Each model's calibration limits, as the outside_calibration column applies them.
void bind_calibration(pybind11::module_& module);

// What to cite for a run: the software and the papers of its models.
void bind_citations(pybind11::module_& module);

// The codes of the result columns (status, problem) and their words.
void bind_status(pybind11::module_& module);

}  // namespace meltredox::python
