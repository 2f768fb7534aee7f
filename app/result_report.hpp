#pragma once

#include "app/console.hpp"

namespace meltredox::console {

// The report of modes 1 and 2: Fe2O3 and FeO in wt%, under their labels, between hyphen lines.
void write_iron_split_report(Console& console, double fe2o3_wt, double feo_wt);

// The report of mode 3: the oxygen fugacity relative to NNO and to FMQ, in log10 units.
void write_fugacity_report(Console& console, double delta_nno, double delta_fmq);

}  // namespace meltredox::console
