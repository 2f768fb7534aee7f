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
// "X_sd" and "X_Err" (the Python petrology tools' spelling) are absolute, "X_sd_pct" relative.
// Nothing for any other name, or for a bare suffix. The caller looks the base up among its input
// columns, so that the same rule serves every front end.
std::optional<SpreadColumnName> spread_column(std::string_view name);

}  // namespace meltredox::uncertainty
