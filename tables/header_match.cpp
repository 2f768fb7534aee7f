#include "tables/header_match.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace meltredox::tables {

namespace {

struct Spelling {
  std::string_view key;  // lower case
  Field field;
};

// Every accepted name of a quantity whose unit is fixed. Temperature and pressure are read as a
// stem and a unit below.
constexpr Spelling spellings[] = {
    {"sio2", Field::sio2},        {"tio2", Field::tio2},         {"al2o3", Field::al2o3},
    {"mno", Field::mno},          {"mgo", Field::mgo},           {"cao", Field::cao},
    {"na2o", Field::na2o},        {"k2o", Field::k2o},           {"p2o5", Field::p2o5},
    {"h2o", Field::h2o},          {"h2ot", Field::h2o},          {"h2o_t", Field::h2o},
    {"h2otot", Field::h2o},       {"h2o_tot", Field::h2o},       {"h2o_total", Field::h2o},
    {"fe2o3", Field::fe2o3},      {"feo", Field::feo},           {"feot", Field::feot},
    {"feo*", Field::feot},        {"feotot", Field::feot},       {"feo_t", Field::feot},
    {"feo_tot", Field::feot},     {"feototal", Field::feot},     {"feo_total", Field::feot},
    {"fe3fet", Field::fe3_fet},   {"fe3_fet", Field::fe3_fet},   {"fe3/fet", Field::fe3_fet},
    {"fe3+/fet", Field::fe3_fet}, {"fe3+/Σfe", Field::fe3_fet},  {"fe3/Σfe", Field::fe3_fet},
    {"fe3fetot", Field::fe3_fet}, {"fe3_fetot", Field::fe3_fet}, {"dnno", Field::dnno},
    {"delta_nno", Field::dnno},   {"deltanno", Field::dnno},     {"Δnno", Field::dnno},
    {"dfmq", Field::dfmq},        {"dqfm", Field::dfmq},         {"delta_fmq", Field::dfmq},
    {"delta_qfm", Field::dfmq},   {"deltafmq", Field::dfmq},     {"deltaqfm", Field::dfmq},
    {"Δfmq", Field::dfmq},        {"Δqfm", Field::dfmq},
};

struct UnitSpelling {
  std::string_view text;  // lower case
  Unit unit;
};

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

constexpr std::string_view temperature_stems[] = {"temperature", "temp", "t"};
constexpr std::string_view pressure_stems[] = {"pressure", "press", "p"};

// For "did you mean": the keys each field is known by, its usual spellings with units.
constexpr std::string_view sio2_keys[] = {"sio2"};
constexpr std::string_view tio2_keys[] = {"tio2"};
constexpr std::string_view al2o3_keys[] = {"al2o3"};
constexpr std::string_view feot_keys[] = {"feot", "feotot", "feo_t", "feo*"};
constexpr std::string_view fe2o3_keys[] = {"fe2o3"};
constexpr std::string_view feo_keys[] = {"feo"};
constexpr std::string_view mno_keys[] = {"mno"};
constexpr std::string_view mgo_keys[] = {"mgo"};
constexpr std::string_view cao_keys[] = {"cao"};
constexpr std::string_view na2o_keys[] = {"na2o"};
constexpr std::string_view k2o_keys[] = {"k2o"};
constexpr std::string_view p2o5_keys[] = {"p2o5"};
constexpr std::string_view h2o_keys[] = {"h2o", "h2ot"};
constexpr std::string_view fe3_keys[] = {"fe3fet", "fe3_fet"};
constexpr std::string_view temperature_keys[] = {"t_k", "t_c", "temperature", "temp"};
constexpr std::string_view pressure_keys[] = {"p_kbar", "p_bar", "p_mpa", "p_gpa", "pressure"};
constexpr std::string_view dnno_keys[] = {"dnno", "delta_nno"};
constexpr std::string_view dfmq_keys[] = {"dfmq", "dqfm", "delta_fmq", "delta_qfm"};

bool is_ascii_blank(char c) {
  return c == ' ' || c == '\t';
}

// Blanks around a header, no-break spaces (U+00A0, U+202F) and a byte-order mark included:
// spreadsheets leave all of them there.
std::string_view trim(std::string_view text) {
  for (bool changed = true; changed;) {
    changed = false;
    if (!text.empty() && is_ascii_blank(text.front())) {
      text.remove_prefix(1);
      changed = true;
    } else if (text.starts_with("\xC2\xA0")) {
      text.remove_prefix(2);
      changed = true;
    } else if (text.starts_with("\xE2\x80\xAF") || text.starts_with("\xEF\xBB\xBF")) {
      text.remove_prefix(3);
      changed = true;
    }
    if (!text.empty() && is_ascii_blank(text.back())) {
      text.remove_suffix(1);
      changed = true;
    } else if (text.ends_with("\xC2\xA0")) {
      text.remove_suffix(2);
      changed = true;
    } else if (text.ends_with("\xE2\x80\xAF")) {
      text.remove_suffix(3);
      changed = true;
    }
  }
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

std::optional<Unit> unit_of(std::string_view text) {
  const std::string key = lower(text);
  for (const UnitSpelling& u : unit_spellings) {
    if (u.text == key) {
      return u.unit;
    }
  }
  return std::nullopt;
}

bool unit_fits(Field field, Unit unit) {
  switch (field) {
    case Field::temperature:
      return unit == Unit::kelvin || unit == Unit::celsius;
    case Field::pressure:
      return unit == Unit::kbar || unit == Unit::bar || unit == Unit::mpa || unit == Unit::gpa;
    case Field::fe3_fet:
      return unit == Unit::fraction;
    case Field::dnno:
    case Field::dfmq:
      return unit == Unit::log_units;
    default:
      return unit == Unit::wt_percent;
  }
}

constexpr Unit unit_by_default(Field field) {
  switch (field) {
    case Field::fe3_fet:
      return Unit::fraction;
    case Field::dnno:
    case Field::dfmq:
      return Unit::log_units;
    default:
      return Unit::wt_percent;
  }
}

// "t_k", "tk", "t k", "temperature_c": a stem, an optional '_' or blank, and a unit.
std::optional<Unit> stem_unit(std::string_view key, std::span<const std::string_view> stems,
                              bool& named) {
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
    if (const std::optional<Unit> unit = unit_of(rest)) {
      named = true;
      return unit;
    }
  }
  return std::nullopt;
}

}  // namespace

HeaderReading read_header_cell(std::string_view header) {
  HeaderReading reading;
  std::string_view base = trim(header);
  std::string_view unit_text;
  if (!base.empty() && (base.back() == ')' || base.back() == ']')) {
    const char open = base.back() == ')' ? '(' : '[';
    const std::size_t at = base.rfind(open);
    if (at != std::string_view::npos && at > 0) {
      unit_text = trim(base.substr(at + 1, base.size() - at - 2));
      base = trim(base.substr(0, at));
    }
  }
  reading.unit = std::string(unit_text);
  std::string key = lower(base);
  if (key.size() > 4 && key.ends_with("_liq")) {
    key.resize(key.size() - 4);
  }
  const std::string unit_key = lower(unit_text);
  // FeO(T): the T is no unit but says "total".
  if (key == "feo" && (unit_key == "t" || unit_key == "tot" || unit_key == "total")) {
    key = "feot";
    unit_text = {};
    reading.unit.clear();
  }
  reading.key = key;

  // A plain value and a flag rather than an optional: GCC 12 sees the optional as maybe unset.
  Unit written = Unit::wt_percent;
  bool has_written = false;
  if (const std::optional<Unit> found = unit_of(unit_text); found && !unit_text.empty()) {
    written = *found;
    has_written = true;
  }
  for (const Spelling& s : spellings) {
    if (s.key != key) {
      continue;
    }
    if (unit_text.empty()) {
      reading.meaning = ColumnMeaning{s.field, unit_by_default(s.field)};
    } else if (has_written && unit_fits(s.field, written)) {
      reading.meaning = ColumnMeaning{s.field, written};
    } else {
      reading.unit_refused = s.field;
    }
    return reading;
  }

  const std::pair<Field, std::span<const std::string_view>> stemmed[] = {
      {Field::temperature, temperature_stems}, {Field::pressure, pressure_stems}};
  for (const auto& [field, stems] : stemmed) {
    bool named = false;
    const std::optional<Unit> suffix = stem_unit(key, stems, named);
    if (!named) {
      continue;
    }
    // A unit in the name, in parentheses, or both when they agree.
    std::optional<Unit> unit = suffix;
    if (!unit_text.empty()) {
      const bool agrees = has_written && suffix.value_or(written) == written;
      unit = agrees ? std::optional<Unit>(written) : std::nullopt;
    }
    if (unit && unit_fits(field, *unit) && (suffix || !unit_text.empty())) {
      reading.meaning = ColumnMeaning{field, *unit};
    } else {
      reading.unit_refused = field;
    }
    return reading;
  }
  return reading;
}

std::string accepted_headers(Field field) {
  switch (field) {
    case Field::temperature:
      return "T_K, T_C, T (K), T (°C), Temperature (C), ...";
    case Field::pressure:
      return "P_kbar, P_bar, P_MPa, P_GPa, P (MPa), ...";
    case Field::feot:
      return "FeOT, FeOt, FeO*, FeOtot, FeO_T, FeO(T), FeOt_Liq";
    case Field::fe3_fet:
      return "Fe3_FeT, Fe3FeT, Fe3Fet_Liq, Fe3+/ΣFe";
    case Field::dnno:
      return "DNNO, delta_NNO";
    case Field::dfmq:
      return "DFMQ, DQFM, delta_FMQ, delta_QFM";
    case Field::h2o:
      return "H2O, H2OT, H2O_Liq";
    default: {
      const std::string name(field_name(field));
      return name + ", " + name + "_Liq, " + name + " (wt%)";
    }
  }
}

std::span<const std::string_view> header_keys(Field field) {
  switch (field) {
    case Field::sio2:
      return sio2_keys;
    case Field::tio2:
      return tio2_keys;
    case Field::al2o3:
      return al2o3_keys;
    case Field::feot:
      return feot_keys;
    case Field::fe2o3:
      return fe2o3_keys;
    case Field::feo:
      return feo_keys;
    case Field::mno:
      return mno_keys;
    case Field::mgo:
      return mgo_keys;
    case Field::cao:
      return cao_keys;
    case Field::na2o:
      return na2o_keys;
    case Field::k2o:
      return k2o_keys;
    case Field::p2o5:
      return p2o5_keys;
    case Field::h2o:
      return h2o_keys;
    case Field::fe3_fet:
      return fe3_keys;
    case Field::temperature:
      return temperature_keys;
    case Field::pressure:
      return pressure_keys;
    case Field::dnno:
      return dnno_keys;
    case Field::dfmq:
      return dfmq_keys;
  }
  return {};
}

}  // namespace meltredox::tables
