/*
 * Gives Python the calibration limits as a list of dictionaries, one per model, in the order of
 * the underlying table. The list is built anew on each call, so a caller may change it without
 * affecting the engine or later calls.
 */
#include <pybind11/pybind11.h>

#include <string>

#include "python/src/bindings.hpp"
#include "tables/calibration_limits.hpp"

namespace meltredox::python {

namespace py = pybind11;

void bind_calibration(py::module_& m) {
  m.def(
      "calibration_limits",
      [] {
        py::list out;
        for (const tables::Calibration& c : tables::calibrations()) {
          const tables::CompositionEnvelope& e = c.composition;
          // A new dictionary for each model: the result keeps a reference to it, not a copy, so
          // one shared by all passes would show the last model's ranges everywhere.
          py::dict composition;
          const auto range = [](tables::OxideRange r) { return py::make_tuple(r.low, r.high); };
          composition["SiO2"] = range(e.sio2);
          composition["TiO2"] = range(e.tio2);
          composition["Al2O3"] = range(e.al2o3);
          composition["FeOT"] = range(e.feot);
          composition["MnO"] = range(e.mno);
          composition["MgO"] = range(e.mgo);
          composition["CaO"] = range(e.cao);
          composition["Na2O"] = range(e.na2o);
          composition["K2O"] = range(e.k2o);
          composition["P2O5"] = range(e.p2o5);
          py::dict limits;
          limits["model"] = std::string(c.model);
          limits["composition"] = composition;
          // Temperature is limited at both ends and so is a pair; pressure, water and ΔNNO have
          // only an upper limit and are single numbers.
          limits["T_K"] = py::make_tuple(c.lowest_temperature_k, c.highest_temperature_k);
          limits["max_P_kbar"] = c.highest_pressure_kbar;
          limits["max_H2O"] = c.highest_h2o_wt;
          limits["max_DNNO"] = c.highest_delta_nno;
          out.append(limits);
        }
        return out;
      },
      "Each model's calibration limits (this model's measured domain first), as "
      "outside_calibration applies them: {model, composition: {oxide: (low, high) wt% of the "
      "anhydrous melt normalised to 100}, T_K: (low, high), max_P_kbar, max_H2O, max_DNNO}");
}

}  // namespace meltredox::python
