#pragma once

#include <optional>
#include <string_view>

namespace meltredox::uncertainty {

enum class SpreadKind : bool { absolute, relative };

// A table column that gives an uncertainty: `base` is the name of the input column it belongs
// to, `kind` whether it is an absolute standard deviation or one in percent of the value.
struct SpreadColumnName {
  std::string_view base;
  SpreadKind kind;
};

// Recognises the uncertainty columns of a table header by their suffix, ignoring case:
// "X_sd", "X_1sd", "X_std" and "X_Err" (the Python petrology tools' spelling) are absolute,
// "X_sd_pct" (and "X_1sd_pct", "X_std_pct") relative. Nothing for any other name, or for a bare
// suffix. The caller looks the base up among its input columns, so that the same rule serves
// every front end.
std::optional<SpreadColumnName> spread_column(std::string_view name);

// A header that looks like an uncertainty column but is spelled in a way not read: a 1σ named
// otherwise ("X_sigma", "X_1s", "X_stdev", "X_unc", ...) or two standard deviations ("X_2sd",
// "X_2sigma", "X_2s"), which the draws cannot take as they are. For a "did you mean".
struct SpreadNearMiss {
  std::string_view base;
  bool two_sigma;
};
std::optional<SpreadNearMiss> near_spread_column(std::string_view name);

}  // namespace meltredox::uncertainty
