#pragma once

#include <cstdint>

#include "meltredox/quantities.h"

namespace meltredox {
inline namespace v1 {

// A melt without its iron: weight percent of the oxides and of the total dissolved water. The
// contents need not add up to 100; the model works with mole fractions.
struct Melt {
#define MELTREDOX_MELT_FIELD(member, ...) double member = 0.0;
  MELTREDOX_MELT_CONTENTS(MELTREDOX_MELT_FIELD)
#undef MELTREDOX_MELT_FIELD
};

// Where the melt is: temperature in kelvin, pressure in kbar.
struct Conditions {
  double temperature_k = 0.0;
  double pressure_kbar = 0.0;
};

// The iron of a melt as an analysis gives it.
enum class IronForm : std::uint8_t {
  total,            // all iron as FeO (FeOT): the iron split at an imposed fO2 needs this
  split,            // Fe2O3 and FeO, e.g. from wet chemistry
  ferric_fraction,  // FeOT and a measured molar Fe3+/ΣFe (XANES, Mössbauer)
};

struct Iron {
  IronForm form = IronForm::total;
  double feot_wt = 0.0;   // total and ferric_fraction
  double fe2o3_wt = 0.0;  // split
  double feo_wt = 0.0;    // split
  double fe3_fet = 0.0;   // ferric_fraction: molar Fe3+/(Fe2+ + Fe3+)

  static constexpr Iron total(double feot_wt) { return {IronForm::total, feot_wt, 0.0, 0.0, 0.0}; }
  static constexpr Iron split(double fe2o3_wt, double feo_wt) {
    return {IronForm::split, 0.0, fe2o3_wt, feo_wt, 0.0};
  }
  static constexpr Iron ferric_fraction(double feot_wt, double fe3_fet) {
    return {IronForm::ferric_fraction, feot_wt, 0.0, 0.0, fe3_fet};
  }
};

// The two buffers the model reports against.
enum class Buffer : std::uint8_t { NNO, FMQ };

// An oxygen fugacity given as an offset, in log10 units, above a buffer.
struct Fugacity {
  Buffer buffer = Buffer::FMQ;
  double offset = 0.0;
};

}  // namespace v1
}  // namespace meltredox
