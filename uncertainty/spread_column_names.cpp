/*
 * Sorts table headers by their ending: both lookups walk a fixed suffix table through one shared
 * comparison and return the rest of the name with the matching entry's flag. They keep no state,
 * and no header matches both tables.
 */
#include "uncertainty/spread_column_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace meltredox::uncertainty {

namespace {

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
  // The strict size test refuses a bare "_sd" and keeps the iterator subtraction inside the name.
  return name.size() > suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), [](char a, char b) {
           // tolower() is undefined for negative values other than EOF, which the bytes of "σ" can
           // be where char is signed.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::optional<SpreadColumnName> spread_column(std::string_view name) {
  // The longer suffixes first: "X_sd_pct" must not read as a column "X_sd" of "X_sd_pct".
  static constexpr std::array<std::pair<std::string_view, SpreadKind>, 7> suffixes = {{
      {"_1sd_pct", SpreadKind::relative},
      {"_std_pct", SpreadKind::relative},
      {"_sd_pct", SpreadKind::relative},
      {"_1sd", SpreadKind::absolute},
      {"_std", SpreadKind::absolute},
      {"_sd", SpreadKind::absolute},
      {"_err", SpreadKind::absolute},
  }};
  for (const auto& [suffix, kind] : suffixes) {
    if (ends_with_ignoring_case(name, suffix)) {
      // The base is a view into the caller's text, case unchanged, so that text must outlive it.
      return SpreadColumnName{name.substr(0, name.size() - suffix.size()), kind};
    }
  }
  return std::nullopt;
}

std::optional<SpreadNearMiss> near_spread_column(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, bool>, 14> suffixes = {{
      {"_1sigma", false},
      {"_sigma", false},
      {"_1σ", false},
      {"_σ", false},
      {"_1s", false},
      {"_stdev", false},
      {"_stddev", false},
      {"_sdev", false},
      {"_unc", false},
      {"_error", false},
      {"_2sd", true},
      {"_2sigma", true},
      {"_2σ", true},
      {"_2s", true},
  }};
  for (const auto& [suffix, two_sigma] : suffixes) {
    // "FeO_2sd" gets here unread by spread_column(), since its last three characters are "2sd",
    // not "_sd"; it yields "FeO" and true.
    if (ends_with_ignoring_case(name, suffix)) {
      return SpreadNearMiss{name.substr(0, name.size() - suffix.size()), two_sigma};
    }
  }
  return std::nullopt;
}

}  // namespace meltredox::uncertainty
