/*
 * Reads a header cell into a quantity and a unit. The cell is trimmed, a unit in closing brackets
 * is split off and the name is lowered to a key. The key is tried first against whole spellings,
 * then against stems followed by a unit, as in "t_c". The first quantity that claims the key ends
 * the search, with either meaning or unit_refused set; a key that none claims leaves both empty
 * and is kept for suggestions.
 */
#include "tables/header_match.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "tables/number_cell.hpp"

namespace meltredox::tables {

namespace {

struct UnitSpelling {
  std::string_view text;  // lower case
  Unit unit;
};

// Compared whole with text lowered by ascii_lower, so an entry with an ASCII capital would never
// match. The degree sign and the similar ordinal sign are different bytes and need entries of
// their own.
constexpr UnitSpelling unit_spellings[] = {
    {"wt%", Unit::wt_percent},
    {"wt.%", Unit::wt_percent},
    {"wt %", Unit::wt_percent},
    {"wt. %", Unit::wt_percent},
    {"%", Unit::wt_percent},
    {"wt", Unit::wt_percent},
    {"wt pct", Unit::wt_percent},
    {"mass%", Unit::wt_percent},
    {"mass %", Unit::wt_percent},
    {"mol/mol", Unit::fraction},
    {"molar", Unit::fraction},
    {"fraction", Unit::fraction},
    {"log units", Unit::log_units},
    {"log", Unit::log_units},
    {"log10", Unit::log_units},
    {"k", Unit::kelvin},
    {"kelvin", Unit::kelvin},
    {"c", Unit::celsius},
    {"°c", Unit::celsius},
    {"º c", Unit::celsius},
    {"ºc", Unit::celsius},
    {"° c", Unit::celsius},
    {"degc", Unit::celsius},
    {"deg c", Unit::celsius},
    {"deg_c", Unit::celsius},
    {"celsius", Unit::celsius},
    {"oc", Unit::celsius},
    {"kbar", Unit::kbar},
    {"kb", Unit::kbar},
    {"bar", Unit::bar},
    {"bars", Unit::bar},
    {"mpa", Unit::mpa},
    {"gpa", Unit::gpa},
};

// Blanks around a header and a byte-order mark before it: spreadsheets leave both there.
std::string_view trim(std::string_view text) {
  text = trim_blanks(text);
  // The mark takes three bytes in UTF-8. Blanks are trimmed again after each one, since they may
  // hide another mark.
  while (text.starts_with("\xEF\xBB\xBF")) {
    text = trim_blanks(text.substr(3));
  }
  return text;
}

std::optional<Unit> unit_of(std::string_view text) {
  const std::string key = ascii_lower(text);
  for (const UnitSpelling& u : unit_spellings) {
    if (u.text == key) {
      return u.unit;
    }
  }
  return std::nullopt;
}

bool unit_fits(Field field, Unit unit) {
  const std::span<const Unit> units = info(field).units;
  return std::find(units.begin(), units.end(), unit) != units.end();
}

// "t_k", "tk", "t k", "temperature_c": a stem, an optional '_' or blank, and a unit.
std::optional<Unit> stem_unit(std::string_view key, std::span<const std::string_view> stems,
                              bool& named) {
  // An empty result has two meanings, which `named` tells apart: true for a bare stem, which names
  // the quantity without a unit, and untouched when no stem fits.
  for (const std::string_view stem : stems) {
    if (!key.starts_with(stem)) {
      continue;
    }
    std::string_view rest = key.substr(stem.size());
    if (rest.empty()) {
      named = true;
      return std::nullopt;
    }
    if (rest.front() == '_' || rest.front() == ' ') {
      rest.remove_prefix(1);
    }
    // A remainder that is no unit does not claim the key: with the stem "t", "total" leaves "otal"
    // and the search goes on.
    if (const std::optional<Unit> unit = unit_of(rest)) {
      named = true;
      return unit;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes outside ASCII stay as they are, so "°C" becomes "°c".
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

HeaderReading read_header_cell(std::string_view header) {
  HeaderReading reading;
  std::string_view base = trim(header);
  std::string_view unit_text;
  if (!base.empty() && (base.back() == ')' || base.back() == ']')) {
    const char open = base.back() == ')' ? '(' : '[';
    const std::size_t at = base.rfind(open);
    // A header that is nothing but a bracketed text has no name before the bracket and is kept
    // whole as the name.
    if (at != std::string_view::npos && at > 0) {
      // Leaves out both brackets: in "P (MPa)", 7 bytes with the bracket at 2, it takes 3 bytes
      // from position 3.
      unit_text = trim(base.substr(at + 1, base.size() - at - 2));
      base = trim(base.substr(0, at));
    }
  }
  reading.unit = std::string(unit_text);
  std::string key = ascii_lower(base);
  // The length test keeps a header of just "_liq" from becoming an empty key.
  if (key.size() > 4 && key.ends_with("_liq")) {
    key.resize(key.size() - 4);
  }
  const std::string unit_key = ascii_lower(unit_text);
  // FeO(T): the T is no unit but says "total".
  if (key == "feo" && (unit_key == "t" || unit_key == "tot" || unit_key == "total")) {
    key = "feot";
    // The local text must go as well as reading.unit, or the search below would take "T" for a
    // unit and refuse the column.
    unit_text = {};
    reading.unit.clear();
  }
  reading.key = key;

  // A plain value and a flag rather than an optional: GCC 12 sees the optional as maybe unset.
  Unit written = Unit::wt_percent;
  // Stays false for a unit text that is not recognised, which leads to a refusal below rather than
  // to a default unit.
  bool has_written = false;
  if (const std::optional<Unit> found = unit_of(unit_text); found && !unit_text.empty()) {
    written = *found;
    has_written = true;
  }
  for (const QuantityInfo& q : quantities()) {
    if (std::find(q.spellings.begin(), q.spellings.end(), key) == q.spellings.end()) {
      continue;
    }
    if (unit_text.empty()) {
      // Without a written unit the first one listed for the quantity is taken, so the order of
      // q.units matters.
      reading.meaning = ColumnMeaning{q.field, q.units.front()};
    } else if (has_written && unit_fits(q.field, written)) {
      reading.meaning = ColumnMeaning{q.field, written};
    } else {
      reading.unit_refused = q.field;
    }
    return reading;
  }

  for (const QuantityInfo& q : quantities()) {
    if (q.stems.empty()) {
      continue;
    }
    const Field field = q.field;
    bool named = false;
    const std::optional<Unit> suffix = stem_unit(key, q.stems, named);
    if (!named) {
      continue;
    }
    // A unit in the name, in parentheses, or both when they agree.
    std::optional<Unit> unit = suffix;
    if (!unit_text.empty()) {
      // A missing suffix agrees with whatever is written, so "T (K)" is in K. "T_C (K)" disagrees,
      // and an unrecognised unit in brackets never agrees.
      const bool agrees = has_written && suffix.value_or(written) == written;
      unit = agrees ? std::optional<Unit>(written) : std::nullopt;
    }
    if (unit && unit_fits(field, *unit) && (suffix || !unit_text.empty())) {
      reading.meaning = ColumnMeaning{field, *unit};
    } else {
      reading.unit_refused = field;
      // Set only when the name and the brackets both bring a unit: "T_C (K)" keeps celsius here
      // and "K" in reading.unit.
      if (suffix && !unit_text.empty()) {
        reading.name_unit = suffix;
      }
    }
    return reading;
  }
  return reading;
}

std::string accepted_headers(Field field) {
  const QuantityInfo& q = info(field);
  // A field without a list of its own gets three forms built from its name, the last of them in
  // wt%.
  if (!q.accepted.empty()) {
    return std::string(q.accepted);
  }
  const std::string name(q.name);
  return name + ", " + name + "_Liq, " + name + " (wt%)";
}

std::span<const std::string_view> header_keys(Field field) {
  // These are the suggestions, a list apart from the spellings and stems that read_header_cell
  // tests keys against.
  return info(field).suggestions;
}

}  // namespace meltredox::tables
