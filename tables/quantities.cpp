/*
 * Describes what a table column can hold, one registry row per Field, and answers the look-ups on
 * it. The registry is a compile-time constant, and two static_asserts stop the build when its rows
 * leave the order of Field or an input of the library has no column to fill it. fields_of,
 * melt_fields and field_of select from it by role or by quantity; the first two return views of
 * lists built once and kept until the program ends. The unit functions name a unit, give the
 * header for it and convert typed values to the kelvin and kbar in which the library takes them.
 */
#include "tables/quantities.hpp"

#include <vector>

namespace meltredox::tables {

namespace {

// The header keys of each quantity, lower case.
constexpr std::string_view sio2_spellings[] = {"sio2"};
constexpr std::string_view tio2_spellings[] = {"tio2"};
constexpr std::string_view al2o3_spellings[] = {"al2o3"};
constexpr std::string_view feot_spellings[] = {"feot",    "feo*",     "feotot",   "feo_t",
                                               "feo_tot", "feototal", "feo_total"};
constexpr std::string_view fe2o3_spellings[] = {"fe2o3"};
constexpr std::string_view feo_spellings[] = {"feo"};
constexpr std::string_view mno_spellings[] = {"mno"};
constexpr std::string_view mgo_spellings[] = {"mgo"};
constexpr std::string_view cao_spellings[] = {"cao"};
constexpr std::string_view na2o_spellings[] = {"na2o"};
constexpr std::string_view k2o_spellings[] = {"k2o"};
constexpr std::string_view p2o5_spellings[] = {"p2o5"};
constexpr std::string_view h2o_spellings[] = {"h2o",    "h2ot",    "h2o_t",
                                              "h2otot", "h2o_tot", "h2o_total"};
// Only the Latin letters are lowered in these keys: Σ here, and Δ in the offsets below, stay
// capitals.
constexpr std::string_view fe3_spellings[] = {"fe3fet",   "fe3_fet", "fe3/fet",  "fe3+/fet",
                                              "fe3+/Σfe", "fe3/Σfe", "fe3fetot", "fe3_fetot"};
constexpr std::string_view dnno_spellings[] = {"dnno", "delta_nno", "deltanno", "Δnno"};
constexpr std::string_view dfmq_spellings[] = {"dfmq",     "dqfm",     "delta_fmq", "delta_qfm",
                                               "deltafmq", "deltaqfm", "Δfmq",      "Δqfm"};
// Offsets against Frost's (1991) buffers, as the Python tools report them (`DeltaQFM_Frost1991`),
// and an absolute log10 fO2, as experiments impose it.
constexpr std::string_view dqfm_frost91_spellings[] = {
    "dqfm_frost91",       "dfmq_frost91",       "dqfm_frost1991",    "dfmq_frost1991",
    "deltaqfm_frost1991", "deltafmq_frost1991", "delta_qfm_frost91", "delta_fmq_frost91"};
constexpr std::string_view dnno_frost91_spellings[] = {"dnno_frost91", "dnno_frost1991",
                                                       "deltanno_frost1991", "delta_nno_frost91"};
constexpr std::string_view log_fo2_spellings[] = {"logfo2",     "log_fo2",   "log fo2",
                                                  "logfo2_exp", "logfo2_in", "log10fo2"};
// Temperature and pressure are listed by stem, not by whole spelling, because their header can
// carry a unit after it, as in T_K or P (MPa).
constexpr std::string_view temperature_stems[] = {"temperature", "temp", "t"};
constexpr std::string_view pressure_stems[] = {"pressure", "press", "p"};

// What "did you mean" compares a near miss with: the usual spellings, units included.
constexpr std::string_view feot_suggestions[] = {"feot", "feotot", "feo_t", "feo*"};
constexpr std::string_view h2o_suggestions[] = {"h2o", "h2ot"};
constexpr std::string_view fe3_suggestions[] = {"fe3fet", "fe3_fet"};
constexpr std::string_view temperature_suggestions[] = {"t_k", "t_c", "temperature", "temp"};
constexpr std::string_view pressure_suggestions[] = {"p_kbar", "p_bar", "p_mpa", "p_gpa",
                                                     "pressure"};
constexpr std::string_view dnno_suggestions[] = {"dnno", "delta_nno"};
constexpr std::string_view dfmq_suggestions[] = {"dfmq", "dqfm", "delta_fmq", "delta_qfm"};
constexpr std::string_view dqfm_frost91_suggestions[] = {"dqfm_frost91", "deltaqfm_frost1991"};
constexpr std::string_view dnno_frost91_suggestions[] = {"dnno_frost91", "deltanno_frost1991"};
constexpr std::string_view log_fo2_suggestions[] = {"logfo2", "log_fo2", "logfo2_exp"};

constexpr Unit content_units[] = {Unit::wt_percent};
constexpr Unit fraction_units[] = {Unit::fraction};
constexpr Unit temperature_units[] = {Unit::kelvin, Unit::celsius};
constexpr Unit pressure_units[] = {Unit::kbar, Unit::bar, Unit::mpa, Unit::gpa};
constexpr Unit log_units[] = {Unit::log_units};

// Fills the list a quantity does not use: the stems of most rows, the spellings of temperature and
// pressure.
constexpr std::span<const std::string_view> none{};

// A content read in wt%, named as the library names it; `accepted` "" is "X, X_Liq, X (wt%)".
constexpr QuantityInfo content(Field field, Role role, Quantity quantity,
                               std::span<const std::string_view> spellings,
                               std::string_view accepted = {},
                               std::span<const std::string_view> suggestions = {},
                               std::string_view help = {}) {
  // The label comes from the library's own entry for the quantity, so the two names cannot drift
  // apart. Without suggestions of its own a quantity offers its spellings: SiO2 is compared with
  // "sio2", while FeOT passes a shorter list than its seven spellings.
  return {field,    input_quantity(quantity)->label,
          role,     spellings,
          none,     suggestions.empty() ? spellings : suggestions,
          accepted, content_units,
          false,    quantity,
          help};
}

// A row's place matters twice. It must equal the index of its field, and it sets the order of the
// lists that fields_of returns: where a row fills several converted offset columns,
// PreparedChunk::prepare_offsets takes the first, so DNNO goes before DFMQ.
constexpr std::array<QuantityInfo, field_count> registry = {{
    content(Field::sio2, Role::required_oxide, Quantity::sio2, sio2_spellings),
    content(Field::tio2, Role::oxide, Quantity::tio2, tio2_spellings),
    content(Field::al2o3, Role::required_oxide, Quantity::al2o3, al2o3_spellings),
    content(Field::feot, Role::iron, Quantity::feot, feot_spellings,
            "FeOT, FeOt, FeO*, FeOtot, FeO_T, FeO(T), FeOt_Liq", feot_suggestions,
            "wt%, all iron as FeO; or Fe2O3 and FeO"),
    content(Field::fe2o3, Role::iron, Quantity::fe2o3, fe2o3_spellings, {}, {},
            "wt%, an analysed split, with FeO"),
    content(Field::feo, Role::iron, Quantity::feo, feo_spellings, {}, {},
            "wt%, an analysed split, with Fe2O3"),
    content(Field::mno, Role::oxide, Quantity::mno, mno_spellings),
    content(Field::mgo, Role::required_oxide, Quantity::mgo, mgo_spellings),
    content(Field::cao, Role::required_oxide, Quantity::cao, cao_spellings),
    content(Field::na2o, Role::required_oxide, Quantity::na2o, na2o_spellings),
    content(Field::k2o, Role::oxide, Quantity::k2o, k2o_spellings),
    content(Field::p2o5, Role::oxide, Quantity::p2o5, p2o5_spellings),
    content(Field::h2o, Role::oxide, Quantity::h2o, h2o_spellings, "H2O, H2OT, H2O_Liq",
            h2o_suggestions),
    {Field::fe3_fet, "Fe3_FeT", Role::iron, fe3_spellings, none, fe3_suggestions,
     "Fe3_FeT, Fe3FeT, Fe3Fet_Liq, Fe3+/ΣFe", fraction_units, false, Quantity::fe3_fet,
     "measured molar Fe3+/ΣFe, with FeOT"},
    {Field::temperature, "T", Role::condition, none, temperature_stems, temperature_suggestions,
     "T_K, T_C, T (K), T (°C), Temperature (C), ...", temperature_units, true,
     Quantity::temperature, "temperature, K or °C"},
    {Field::pressure, "P", Role::condition, none, pressure_stems, pressure_suggestions,
     "P_kbar, P_bar, P_MPa, P_GPa, P (MPa), ...", pressure_units, true, Quantity::pressure,
     "pressure, kbar, bar, MPa or GPa"},
    {Field::dnno, "DNNO", Role::offset, dnno_spellings, none, dnno_suggestions, "DNNO, delta_NNO",
     log_units, false, Quantity::offset, "log10 fO2 above the model's NNO buffer"},
    {Field::dfmq, "DFMQ", Role::offset, dfmq_spellings, none, dfmq_suggestions,
     "DFMQ, DQFM, delta_FMQ, delta_QFM", log_units, false, Quantity::offset,
     "log10 fO2 above the model's FMQ buffer"},
    {Field::dqfm_frost91, "DQFM_Frost91", Role::offset, dqfm_frost91_spellings, none,
     dqfm_frost91_suggestions, "DQFM_Frost91, DFMQ_Frost91, DeltaQFM_Frost1991", log_units, false,
     Quantity::offset, "log10 fO2 above Frost's (1991) QFM"},
    {Field::dnno_frost91, "DNNO_Frost91", Role::offset, dnno_frost91_spellings, none,
     dnno_frost91_suggestions, "DNNO_Frost91, DeltaNNO_Frost1991", log_units, false,
     Quantity::offset, "log10 fO2 above Frost's (1991) NNO"},
    {Field::log_fo2, "logfO2", Role::offset, log_fo2_spellings, none, log_fo2_suggestions,
     "logfO2, log_fO2, logfO2_exp, logfO2_in", log_units, false, Quantity::offset,
     "log10 fO2 itself (bar)"},
}};

// Compares each row's field with its position. Swapping the MnO and MgO rows, or leaving out a row
// in the middle, makes it false and stops the build.
constexpr bool in_field_order() {
  for (std::size_t f = 0; f < field_count; ++f) {
    if (index(registry[f].field) != f) {
      return false;
    }
  }
  return true;
}
static_assert(in_field_order(), "the registry lists the fields in their order");

// Every input of the library but the offset is one field of a table; the offset is filled from
// any of the offset fields.
constexpr bool every_input_read() {
  for (const InputQuantity& input : input_quantities) {
    std::size_t fields = 0;
    for (const QuantityInfo& q : registry) {
      fields += q.quantity == input.quantity ? 1 : 0;
    }
    // With no field, an input could never be filled from a table. With two, field_of would name
    // the first whichever column the value came from. The offset is exempt: five fields share it,
    // and field_of leaves that choice to its caller.
    if (fields == 0 || (input.group != InputGroup::offset && fields != 1)) {
      return false;
    }
  }
  return true;
}
static_assert(every_input_read(), "a table reads every input of the library");

}  // namespace

const std::array<QuantityInfo, field_count>& quantities() {
  return registry;
}

std::span<const Field> fields_of(Role role) {
  // Built at the first call; later calls only hand out views. The value of the Role is the index,
  // so a role with a value of 5 or more needs a longer array.
  static const auto by_role = [] {
    std::array<std::vector<Field>, 5> fields;
    for (const QuantityInfo& q : registry) {
      fields[static_cast<std::size_t>(q.role)].push_back(q.field);
    }
    return fields;
  }();
  return by_role[static_cast<std::size_t>(role)];
}

// Both oxide roles in one list, in registry order, water included. The iron fields stay out
// because PreparedChunk::prepare_contents reads an empty cell of these fields as 0 wt%, while an
// empty iron cell must stay NaN to choose the row's calculation.
std::span<const Field> melt_fields() {
  static const std::vector<Field> fields = [] {
    std::vector<Field> out;
    for (const QuantityInfo& q : registry) {
      if (q.role == Role::oxide || q.role == Role::required_oxide) {
        out.push_back(q.field);
      }
    }
    return out;
  }();
  return fields;
}

// Leads from a quantity of the library back to its table column. The registry cannot tell which of
// the offset columns was meant, so the caller passes it in; it is also the answer when no row
// matches.
Field field_of(Quantity quantity, Field offset_field) {
  if (quantity == Quantity::offset || quantity == Quantity::none) {
    return offset_field;
  }
  for (const QuantityInfo& q : registry) {
    if (q.quantity == quantity) {
      return q.field;
    }
  }
  return offset_field;
}

std::string_view unit_name(Unit unit) {
  // There is no default, so that a compiler can warn when a new unit has no name here.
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
  // The unit alone settles the header of a temperature or pressure, as no other quantity uses
  // these six units: Celsius gives T_C whatever the field says. Contents, fractions and offsets
  // have one unit each and go by their field's name.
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

// 1200 °C becomes 1473.15; another unit passes unchanged. A NaN stays NaN, so an empty cell is
// still empty after conversion.
double to_kelvin(double value, Unit unit) {
  return unit == Unit::celsius ? value + 273.15 : value;
}

// 2000 bar, 200 MPa and 0.2 GPa all give 2 kbar. pressure_warning also calls this with units the
// number was not typed in, to see which would fit. Its signature must match that of to_kelvin,
// since prepare_contents passes either one as the same kind of function pointer.
double to_kbar(double value, Unit unit) {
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
