#pragma once

#include <pybind11/pybind11.h>

namespace meltredox::python {

// The column call on numpy arrays, with the GIL released while it runs.
void bind_columns(pybind11::module_& module);

// The engine's registry of quantities and its reading of headers.
void bind_tables(pybind11::module_& module);

// One table as the engine computes it, and the options every front end reads alike.
void bind_table(pybind11::module_& module);

// Tables read into columns: CSV files by the engine's reader, workbooks' cells by its rules.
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
