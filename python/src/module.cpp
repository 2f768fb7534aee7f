#include <pybind11/pybind11.h>

#include <string>

#include "meltredox/version.hpp"
#include "python/src/bindings.hpp"

// meltredox._core: the library as the Python package reaches it. Everything a user meets is in
// the pure-Python package around it; this module only moves arrays in and out of the library.
PYBIND11_MODULE(_core, module) {
  module.doc() = "The meltredox library's column call and table layer on numpy arrays";
  module.attr("__version__") = std::string(meltredox::version);
  meltredox::python::bind_columns(module);
  meltredox::python::bind_status(module);
  meltredox::python::bind_tables(module);
  meltredox::python::bind_table(module);
  meltredox::python::bind_csv(module);
  meltredox::python::bind_split(module);
  meltredox::python::bind_calibration(module);
  meltredox::python::bind_citations(module);
}
