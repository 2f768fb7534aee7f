#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "meltredox/status.hpp"
#include "uncertainty/input_spreads.hpp"

namespace meltredox::tables {

// The quantities a table of melts may give, one per input column. Their order is that of the
// registry below; everything a front end knows of an input quantity comes from there.
enum class Field : std::uint8_t {
  sio2,
  tio2,
  al2o3,
  feot,  // all iron as FeO
  fe2o3,
  feo,
  mno,
  mgo,
  cao,
  na2o,
  k2o,
  p2o5,
  h2o,
  fe3_fet,       // measured molar Fe3+/ΣFe
  temperature,   // in the column's unit
  pressure,      // in the column's unit
  dnno,          // log10 fO2 above the NNO buffer
  dfmq,          // log10 fO2 above the FMQ buffer
  dqfm_frost91,  // log10 fO2 above Frost's (1991) QFM
  dnno_frost91,  // log10 fO2 above Frost's (1991) NNO
  log_fo2,       // log10 fO2 itself (bar)
};

inline constexpr std::size_t field_count = 21;

constexpr std::size_t index(Field field) {
  return static_cast<std::size_t>(field);
}

// The units a column may be in. Contents are always wt%, Fe3+/ΣFe a molar fraction and the
// offsets log10 units; temperature and pressure come in several.
enum class Unit : std::uint8_t {
  wt_percent,
  fraction,
  kelvin,
  celsius,
  kbar,
  bar,
  mpa,
  gpa,
  log_units
};

// What a header names: a quantity in a unit.
struct ColumnMeaning {
  Field field;
  Unit unit;

  friend constexpr bool operator==(const ColumnMeaning&, const ColumnMeaning&) = default;
};

// What a quantity is to a table.
enum class Role : std::uint8_t {
  required_oxide,  // a melt content that must have a column (unless missing-as-zero)
  oxide,           // a melt content taken as 0 wt% when it has no column
  iron,            // an iron column: which ones a row fills chooses its calculation
  condition,       // temperature and pressure: required
  offset,  // an oxygen fugacity (above a buffer, or absolute): a row with one splits its iron
};

// One input quantity: its names, units, the library's column it fills and its random stream.
struct QuantityInfo {
  Field field;
  // The name in the documentation and the messages: "SiO2", "FeOT", "Fe3_FeT", "T", "DNNO".
  std::string_view name;
  Role role;
  // The lower-case header keys it is read from (after the unit and `_Liq` are taken off);
  // temperature and pressure are read as a stem and a unit instead, from `stems`.
  std::span<const std::string_view> spellings;
  std::span<const std::string_view> stems;
  // The keys "did you mean" compares a near-miss header with.
  std::span<const std::string_view> suggestions;
  // The spellings as messages and the help list them.
  std::string_view accepted;
  // The units a column of it may be in; the first is taken when the header names none (none for
  // temperature and pressure, whose header must name one).
  std::span<const Unit> units;
  bool unit_required;
  // The library's input it fills, as its problems name it (the offsets all fill the one
  // offset); that input's entry in the library's table gives its column and random stream.
  Quantity quantity;
  // What a column of it holds, for the batch program's help; "" where its name and role say it.
  std::string_view help = {};

  // The library's input, and the input of its Monte Carlo draws.
  constexpr const InputQuantity& library_input() const { return *input_quantity(quantity); }
  constexpr uncertainty::Input input() const { return uncertainty::input_of(quantity); }
};

// The registry: every input quantity, in Field order.
const std::array<QuantityInfo, field_count>& quantities();

inline const QuantityInfo& info(Field field) {
  return quantities()[index(field)];
}

inline std::string_view field_name(Field field) {
  return info(field).name;
}

// Every field in registry order, for loops.
inline constexpr std::array<Field, field_count> all_fields = [] {
  std::array<Field, field_count> fields{};
  for (std::size_t f = 0; f < field_count; ++f) {
    fields[f] = static_cast<Field>(f);
  }
  return fields;
}();

// The fields of one role, in registry order.
std::span<const Field> fields_of(Role role);
// The contents of the melt record (the oxides and the water, not the iron), in registry order.
std::span<const Field> melt_fields();

// The field of a table that a library problem about `quantity` concerns; the offset is the row's
// own offset column, `offset_field`.
Field field_of(Quantity quantity, Field offset_field);

// The unit as written in messages: "wt%", "mol/mol", "K", "°C", "kbar", "bar", "MPa", "GPa",
// "log units".
std::string_view unit_name(Unit unit);

// The canonical header of a field in a unit, as the batch program's help lists it: "SiO2",
// "T_K", "T_C", "P_kbar", "P_bar", "P_MPa", "P_GPa", "Fe3_FeT", "DNNO", ...
std::string_view canonical_header(ColumnMeaning meaning);

// A temperature in K and a pressure in kbar, as the library takes them, from a value in the
// column's unit: °C + 273.15, bar / 1000, MPa / 100, GPa * 10.
double to_kelvin(double value, Unit unit);
double to_kbar(double value, Unit unit);

}  // namespace meltredox::tables
