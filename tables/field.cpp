/*
 * Turns fields and units into the words used in messages and headers, and brings temperatures to K
 * and pressures to kbar.
 */
#include "tables/field.hpp"

namespace meltredox::tables {

std::string_view field_name(Field field) {
  // The order must follow the enumerators of Field, whose value is the index: Field::h2o is 12 and
  // picks "H2O". A name left out at the end would still compile and read as empty.
  constexpr std::array<std::string_view, field_count> names = {
      "SiO2", "TiO2", "Al2O3", "FeOT", "Fe2O3",   "FeO", "MnO", "MgO",  "CaO",
      "Na2O", "K2O",  "P2O5",  "H2O",  "Fe3_FeT", "T",   "P",   "DNNO", "DFMQ",
  };
  return names[index(field)];
}

std::string_view unit_name(Unit unit) {
  switch (unit) {
    case Unit::wt_percent:
      return "wt%";
    case Unit::fraction:
      return "mol/mol";
    case Unit::kelvin:
      return "K";
    case Unit::celsius:
      return "°C";
    case Unit::kbar:
      return "kbar";
    case Unit::bar:
      return "bar";
    case Unit::mpa:
      return "MPa";
    case Unit::gpa:
      return "GPa";
    case Unit::log_units:
      return "log units";
  }
  return "";
}

std::string_view canonical_header(ColumnMeaning meaning) {
  // The unit decides before the field, since a temperature or pressure header carries its unit;
  // the others are just the field's name.
  switch (meaning.unit) {
    case Unit::kelvin:
      return "T_K";
    case Unit::celsius:
      return "T_C";
    case Unit::kbar:
      return "P_kbar";
    case Unit::bar:
      return "P_bar";
    case Unit::mpa:
      return "P_MPa";
    case Unit::gpa:
      return "P_GPa";
    default:
      return field_name(meaning.field);
  }
}

double to_kelvin(double value, Unit unit) {
  // 1200 °C gives 1473.15; a value in any other unit is returned unchanged.
  return unit == Unit::celsius ? value + 273.15 : value;
}

double to_kbar(double value, Unit unit) {
  // 5000 bar, 500 MPa and 0.5 GPa all give 5 kbar.
  switch (unit) {
    case Unit::bar:
      return value / 1000.0;
    case Unit::mpa:
      return value / 100.0;
    case Unit::gpa:
      return value * 10.0;
    default:
      return value;
  }
}

}  // namespace meltredox::tables
