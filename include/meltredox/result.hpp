#pragma once

#include <cstdint>
#include <limits>

#include "meltredox/status.hpp"

namespace meltredox {
inline namespace v1 {

// Everything one calculation yields. Every number is NaN until a calculation fills it in, and
// stays NaN when the status carries no results.
struct Result {
  static constexpr double unset = std::numeric_limits<double>::quiet_NaN();

  Status status = Status::not_computed;
  Problem problem;       // why the input was refused, or what made the result not finite
  int newton_steps = 0;  // steps of the polymerisation solve

  // The iron: as computed by the iron split, as given (or formed from Fe3+/ΣFe) for the fugacity.
  double fe2o3_wt = unset;
  double feo_wt = unset;
  double fe3_fet = unset;               // molar Fe3+/(Fe2+ + Fe3+), as the model computes it
  double ferrous_ferric_ratio = unset;  // molar Fe2+/Fe3+

  // The oxygen fugacity (bar) as log10 and as offsets from the model's two buffers.
  double log_fo2 = unset;
  double log_fo2_nno = unset;
  double log_fo2_fmq = unset;
  double delta_nno = unset;
  double delta_fmq = unset;

  // The melt structure, in moles per mole of melt, after the hydroxyl correction.
  double k_pol = unset;           // Toop-Samis polymerisation constant
  double o_bridging = unset;      // O0
  double o_non_bridging = unset;  // O-
  double o_free = unset;          // O2-
  double hydroxyl = unset;        // OH-
  double structural_term = unset;

  // The equilibrium constants of the iron redox relation, as K.
  double k18 = unset;
  double k19 = unset;
  double k20 = unset;
  double k21 = unset;
};

}  // namespace v1
}  // namespace meltredox
