#pragma once

// Monte Carlo propagation of analytical uncertainties through the library's column call: the
// one header a front end includes.

#include "uncertainty/input_spreads.hpp"
#include "uncertainty/monte_carlo.hpp"
#include "uncertainty/spread_column_names.hpp"
#include "uncertainty/summary_columns.hpp"
