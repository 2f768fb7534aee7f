#ifndef MELTREDOX_QUANTITIES_H
#define MELTREDOX_QUANTITIES_H

/* The library's quantities, each listed once. The C and C++ records of inputs and results, the
 * codes of the quantities that problems name, the numbers of the Monte Carlo draws' random
 * streams, and the names, units and words that the bindings, the tables and the help give them
 * are all made from these lists (see <meltredox/quantity_table.hpp> for the C++ table). A new
 * quantity is one more line here; docs/architecture.md lists what else it needs.
 *
 * Each list is an X macro: MELTREDOX_INPUTS(X) expands X(...) once per input, in order.
 *
 * An input: X(member, quantity, code, stream, name, label, unit)
 *   member    its field in meltredox_input_columns and InputColumns (and, for the melt's
 *             contents, in meltredox_melt and Melt)
 *   quantity  its enumerator in meltredox::Quantity and in the draws' inputs
 *   code      its meltredox::Quantity code, as a problem reports it. Fixed once given: callers
 *             keep the codes, so a new input takes the next free one.
 *   stream    the number of its random stream in the Monte Carlo draws. Fixed once given: it is
 *             part of what a seed means.
 *   name      how the library's messages name it ("SiO2 is negative")
 *   label     its column-style name in the raw draws of a row ("T_K")
 *   unit      the unit of its values in the library
 * In the order of the records' fields (the C layout), which is also that of the streams. */

/* The melt without its iron, in wt%. */
#define MELTREDOX_MELT_CONTENTS(X)                  \
  X(sio2_wt, sio2, 1, 0, "SiO2", "SiO2", "wt%")     \
  X(tio2_wt, tio2, 2, 1, "TiO2", "TiO2", "wt%")     \
  X(al2o3_wt, al2o3, 3, 2, "Al2O3", "Al2O3", "wt%") \
  X(mno_wt, mno, 7, 3, "MnO", "MnO", "wt%")         \
  X(mgo_wt, mgo, 8, 4, "MgO", "MgO", "wt%")         \
  X(cao_wt, cao, 9, 5, "CaO", "CaO", "wt%")         \
  X(na2o_wt, na2o, 10, 6, "Na2O", "Na2O", "wt%")    \
  X(k2o_wt, k2o, 11, 7, "K2O", "K2O", "wt%")        \
  X(p2o5_wt, p2o5, 12, 8, "P2O5", "P2O5", "wt%")    \
  X(h2o_wt, h2o, 13, 9, "H2O", "H2O", "wt%")

/* The iron as an analysis gives it: FeOT (all iron as FeO), or Fe2O3 and FeO, or FeOT with a
 * measured molar Fe3+/ΣFe. */
#define MELTREDOX_IRON_INPUTS(X)                     \
  X(feot_wt, feot, 4, 10, "FeOT", "FeOT", "wt%")     \
  X(fe2o3_wt, fe2o3, 5, 11, "Fe2O3", "Fe2O3", "wt%") \
  X(feo_wt, feo, 6, 12, "FeO", "FeO", "wt%")         \
  X(fe3_fet, fe3_fet, 14, 13, "Fe3+/ΣFe", "Fe3_FeT", "mol/mol")

#define MELTREDOX_CONDITION_INPUTS(X)                              \
  X(temperature_k, temperature, 15, 14, "temperature", "T_K", "K") \
  X(pressure_kbar, pressure, 16, 15, "pressure", "P_kbar", "kbar")

/* log10 fO2 above the row's buffer. */
#define MELTREDOX_OFFSET_INPUTS(X) X(offset, offset, 17, 16, "offset", "offset", "log units")

#define MELTREDOX_INPUTS(X)     \
  MELTREDOX_MELT_CONTENTS(X)    \
  MELTREDOX_IRON_INPUTS(X)      \
  MELTREDOX_CONDITION_INPUTS(X) \
  MELTREDOX_OFFSET_INPUTS(X)

/* A number of a result: X(member, column, position, group, label, unit, meaning)
 *   member    its field in meltredox_result, meltredox_result_columns, Result and ResultColumns
 *   column    the table's column of it ("" where a table writes none)
 *   position  that column's place among the tables' first columns (-1: none). Fixed once given:
 *             stored tables rely on the order; a new column takes the next free place.
 *   group     where a one-melt report shows it
 *   label     how a report names it
 *   unit      of its value, as a report writes it
 *   meaning   a few words on what it is, for the help
 * In the order of the records' fields (the C layout). */
#define MELTREDOX_RESULT_NUMBERS(X)                                                               \
  X(fe2o3_wt, "Fe2O3_calc", 0, "Iron", "Fe₂O₃", "wt%", "Fe2O3 of the iron split, or as read")     \
  X(feo_wt, "FeO_calc", 1, "Iron", "FeO", "wt%", "FeO of the iron split, or as read")             \
  X(fe3_fet, "Fe3_FeT_calc", 2, "Iron", "Fe³⁺/ΣFe", "molar",                                      \
    "molar Fe3+/(Fe2+ + Fe3+) as the model forms it")                                             \
  X(ferrous_ferric_ratio, "", -1, "Iron", "Fe²⁺/Fe³⁺", "molar", "molar Fe2+/Fe3+")                \
  X(log_fo2, "logfO2", 5, "Oxygen fugacity", "log fO₂", "log₁₀ bar",                              \
    "log10 of the oxygen fugacity (bar)")                                                         \
  X(log_fo2_nno, "", -1, "Oxygen fugacity", "log fO₂ of this model's NNO", "log₁₀ bar",           \
    "log10 fO2 of the model's NNO buffer")                                                        \
  X(log_fo2_fmq, "", -1, "Oxygen fugacity", "log fO₂ of this model's FMQ", "log₁₀ bar",           \
    "log10 fO2 of the model's FMQ buffer")                                                        \
  X(delta_nno, "DNNO_calc", 3, "Oxygen fugacity", "ΔNNO (this model's NNO)", "log units",         \
    "log10 fO2 above the model's NNO buffer")                                                     \
  X(delta_fmq, "DFMQ_calc", 4, "Oxygen fugacity", "ΔFMQ (this model's FMQ)", "log units",         \
    "log10 fO2 above the model's FMQ buffer")                                                     \
  X(k_pol, "k_pol", 8, "Melt structure", "K_pol", "Toop–Samis constant",                          \
    "polymerisation constant O0·O2-/(O-)² of the Toop-Samis equilibrium")                         \
  X(o_bridging, "O_bridging", 9, "Melt structure", "O⁰ (bridging)", "mol / mol melt",             \
    "bridging oxygen O0")                                                                         \
  X(o_non_bridging, "O_nonbridging", 10, "Melt structure", "O⁻ (non-bridging)", "mol / mol melt", \
    "non-bridging oxygen O-")                                                                     \
  X(o_free, "O_free", 11, "Melt structure", "O²⁻ (free)", "mol / mol melt", "free oxygen O2-")    \
  X(hydroxyl, "OH", 12, "Melt structure", "OH⁻", "mol / mol melt",                                \
    "hydroxyl formed from the dissolved water")                                                   \
  X(structural_term, "structural_term", 13, "Melt structure", "structural term", "dimensionless", \
    "the structural term of the anion total")                                                     \
  X(k18, "K18", 14, "Equilibrium constants", "K18", "dimensionless", "equilibrium constant K18")  \
  X(k19, "K19", 15, "Equilibrium constants", "K19", "dimensionless", "equilibrium constant K19")  \
  X(k20, "K20", 16, "Equilibrium constants", "K20", "dimensionless", "equilibrium constant K20")  \
  X(k21, "K21", 17, "Equilibrium constants", "K21", "dimensionless", "equilibrium constant K21")

/* Why an input is refused: X(kind, code), the codes of meltredox::ProblemKind. Fixed once
 * given, as the quantities' codes are. */
#define MELTREDOX_PROBLEM_KINDS(X)                                                               \
  X(none, 0)                                                                                     \
  X(not_finite, 1)               /* NaN or infinite */                                           \
  X(negative, 2)                 /* a content or a pressure below 0 */                           \
  X(temperature_not_positive, 3) /* T <= 0 K */                                                  \
  X(pressure_below_minimum, 4)   /* 0 < P < 0.001 kbar, refused as the console refuses it */     \
  X(empty_composition, 5)        /* every oxide and the water are 0 */                           \
  X(offset_out_of_range, 6)      /* |offset| > 15 log units: no melt is so far from a buffer */  \
  X(fraction_out_of_range, 7)    /* Fe3+/ΣFe not strictly between 0 and 1 */                    \
  X(zero_ferric_iron, 8)         /* Fe2O3 = 0: the fugacity would be -infinity */                \
  X(zero_ferrous_iron, 9)        /* FeO = 0: the fugacity would be +infinity */                  \
  X(needs_total_iron, 10)        /* the split at an imposed fO2 reads FeOT, not Fe2O3 and FeO */ \
  X(needs_iron_state, 11)        /* the fugacity needs Fe2O3 and FeO, or FeOT and Fe3+/ΣFe */   \
  X(no_iron, 12)                 /* FeOT = 0 with a Fe3+/ΣFe: no iron to give a fugacity */     \
  X(missing, 13)                 /* a column the row's calculation reads is empty */             \
  X(result_not_finite, 14)       /* the inputs passed every check but a result is not finite */  \
  X(unknown_buffer, 15)          /* an offset's buffer code is neither NNO nor FMQ */

/* Helpers for the records made from the lists. */
#define MELTREDOX_DOUBLE_FIELD(member, ...) double member;
#define MELTREDOX_COLUMN_FIELD(member, ...) const double* member;
#define MELTREDOX_RESULT_COLUMN_FIELD(member, ...) double* member;
#define MELTREDOX_PLUS_ONE(...) +1

#endif
