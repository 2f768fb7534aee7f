#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace meltredox::tables {

// The quantities a table of melts may give, one per input column.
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
  fe3_fet,      // measured molar Fe3+/ΣFe
  temperature,  // in the column's unit
  pressure,     // in the column's unit
  dnno,         // log10 fO2 above the NNO buffer
  dfmq,         // log10 fO2 above the FMQ buffer
};

inline constexpr std::size_t field_count = 18;

// Every field in table order, for loops.
inline constexpr std::array<Field, field_count> all_fields = {
    Field::sio2, Field::tio2,    Field::al2o3,       Field::feot,     Field::fe2o3, Field::feo,
    Field::mno,  Field::mgo,     Field::cao,         Field::na2o,     Field::k2o,   Field::p2o5,
    Field::h2o,  Field::fe3_fet, Field::temperature, Field::pressure, Field::dnno,  Field::dfmq,
};

constexpr std::size_t index(Field field) {
  return static_cast<std::size_t>(field);
}

// The contents in wt%: the ten oxides of the melt, the iron oxides and the water.
constexpr bool is_content(Field field) {
  return field <= Field::h2o;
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

// The name the documentation and the messages give a field: "SiO2", "FeOT", "Fe3_FeT", "T",
// "P", "DNNO", "DFMQ".
std::string_view field_name(Field field);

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
