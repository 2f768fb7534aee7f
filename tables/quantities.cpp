#include "tables/quantities.hpp"

#include <vector>

namespace meltredox::tables {

namespace {

using Input = uncertainty::Input;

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

constexpr std::span<const std::string_view> none{};

constexpr QuantityInfo content(Field field, std::string_view name, Role role,
                               std::span<const std::string_view> spellings,
                               std::string_view accepted, Quantity quantity, Input input,
                               std::span<const std::string_view> suggestions = {},
                               std::string_view help = {}) {
  return {field,     name,          role,
          spellings, none,          suggestions.empty() ? spellings : suggestions,
          accepted,  content_units, false,
          quantity,  input,         help};
}

constexpr std::array<QuantityInfo, field_count> registry = {{
    content(Field::sio2, "SiO2", Role::required_oxide, sio2_spellings, "SiO2, SiO2_Liq, SiO2 (wt%)",
            Quantity::sio2, Input::sio2),
    content(Field::tio2, "TiO2", Role::oxide, tio2_spellings, "TiO2, TiO2_Liq, TiO2 (wt%)",
            Quantity::tio2, Input::tio2),
    content(Field::al2o3, "Al2O3", Role::required_oxide, al2o3_spellings,
            "Al2O3, Al2O3_Liq, Al2O3 (wt%)", Quantity::al2o3, Input::al2o3),
    content(Field::feot, "FeOT", Role::iron, feot_spellings,
            "FeOT, FeOt, FeO*, FeOtot, FeO_T, FeO(T), FeOt_Liq", Quantity::feot, Input::feot,
            feot_suggestions, "wt%, all iron as FeO; or Fe2O3 and FeO"),
    content(Field::fe2o3, "Fe2O3", Role::iron, fe2o3_spellings, "Fe2O3, Fe2O3_Liq, Fe2O3 (wt%)",
            Quantity::fe2o3, Input::fe2o3, {}, "wt%, an analysed split, with FeO"),
    content(Field::feo, "FeO", Role::iron, feo_spellings, "FeO, FeO_Liq, FeO (wt%)", Quantity::feo,
            Input::feo, {}, "wt%, an analysed split, with Fe2O3"),
    content(Field::mno, "MnO", Role::oxide, mno_spellings, "MnO, MnO_Liq, MnO (wt%)", Quantity::mno,
            Input::mno),
    content(Field::mgo, "MgO", Role::required_oxide, mgo_spellings, "MgO, MgO_Liq, MgO (wt%)",
            Quantity::mgo, Input::mgo),
    content(Field::cao, "CaO", Role::required_oxide, cao_spellings, "CaO, CaO_Liq, CaO (wt%)",
            Quantity::cao, Input::cao),
    content(Field::na2o, "Na2O", Role::required_oxide, na2o_spellings, "Na2O, Na2O_Liq, Na2O (wt%)",
            Quantity::na2o, Input::na2o),
    content(Field::k2o, "K2O", Role::oxide, k2o_spellings, "K2O, K2O_Liq, K2O (wt%)", Quantity::k2o,
            Input::k2o),
    content(Field::p2o5, "P2O5", Role::oxide, p2o5_spellings, "P2O5, P2O5_Liq, P2O5 (wt%)",
            Quantity::p2o5, Input::p2o5),
    content(Field::h2o, "H2O", Role::oxide, h2o_spellings, "H2O, H2OT, H2O_Liq", Quantity::h2o,
            Input::h2o, h2o_suggestions),
    {Field::fe3_fet, "Fe3_FeT", Role::iron, fe3_spellings, none, fe3_suggestions,
     "Fe3_FeT, Fe3FeT, Fe3Fet_Liq, Fe3+/ΣFe", fraction_units, false, Quantity::fe3_fet,
     Input::fe3_fet, "measured molar Fe3+/ΣFe, with FeOT"},
    {Field::temperature, "T", Role::condition, none, temperature_stems, temperature_suggestions,
     "T_K, T_C, T (K), T (°C), Temperature (C), ...", temperature_units, true,
     Quantity::temperature, Input::temperature, "temperature, K or °C"},
    {Field::pressure, "P", Role::condition, none, pressure_stems, pressure_suggestions,
     "P_kbar, P_bar, P_MPa, P_GPa, P (MPa), ...", pressure_units, true, Quantity::pressure,
     Input::pressure, "pressure, kbar, bar, MPa or GPa"},
    {Field::dnno, "DNNO", Role::offset, dnno_spellings, none, dnno_suggestions, "DNNO, delta_NNO",
     log_units, false, Quantity::offset, Input::offset, "log10 fO2 above the model's NNO buffer"},
    {Field::dfmq, "DFMQ", Role::offset, dfmq_spellings, none, dfmq_suggestions,
     "DFMQ, DQFM, delta_FMQ, delta_QFM", log_units, false, Quantity::offset, Input::offset,
     "log10 fO2 above the model's FMQ buffer"},
    {Field::dqfm_frost91, "DQFM_Frost91", Role::offset, dqfm_frost91_spellings, none,
     dqfm_frost91_suggestions, "DQFM_Frost91, DFMQ_Frost91, DeltaQFM_Frost1991", log_units, false,
     Quantity::offset, Input::offset, "log10 fO2 above Frost's (1991) QFM"},
    {Field::dnno_frost91, "DNNO_Frost91", Role::offset, dnno_frost91_spellings, none,
     dnno_frost91_suggestions, "DNNO_Frost91, DeltaNNO_Frost1991", log_units, false,
     Quantity::offset, Input::offset, "log10 fO2 above Frost's (1991) NNO"},
    {Field::log_fo2, "logfO2", Role::offset, log_fo2_spellings, none, log_fo2_suggestions,
     "logfO2, log_fO2, logfO2_exp, logfO2_in", log_units, false, Quantity::offset, Input::offset,
     "log10 fO2 itself (bar)"},
}};

constexpr bool in_field_order() {
  for (std::size_t f = 0; f < field_count; ++f) {
    if (index(registry[f].field) != f) {
      return false;
    }
  }
  return true;
}
static_assert(in_field_order(), "the registry lists the fields in their order");

}  // namespace

const std::array<QuantityInfo, field_count>& quantities() {
  return registry;
}

std::span<const Field> fields_of(Role role) {
  static const auto by_role = [] {
    std::array<std::vector<Field>, 5> fields;
    for (const QuantityInfo& q : registry) {
      fields[static_cast<std::size_t>(q.role)].push_back(q.field);
    }
    return fields;
  }();
  return by_role[static_cast<std::size_t>(role)];
}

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
  return unit == Unit::celsius ? value + 273.15 : value;
}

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
