#pragma once

#include <pybind11/pybind11.h>

namespace meltredox::python {

// The column call on numpy arrays, with the GIL released while it runs.
void bind_columns(pybind11::module_& module);

// The table layer: which column is which, and whole tables computed as the batch program
// computes them.
void bind_tables(pybind11::module_& module);

// Each model's calibration limits, as the outside_calibration column applies them.
void bind_calibration(pybind11::module_& module);

// The codes of the result columns (status, problem) and their words.
void bind_status(pybind11::module_& module);

}  // namespace meltredox::python
