#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/redox_models.hpp"
#include "tables/quantities.hpp"
#include "tables/spread_columns.hpp"

namespace meltredox::tables {

struct LayoutOptions {
  // Let SiO2, Al2O3, MgO, CaO and Na2O be absent too (taken as 0 in every row).
  bool missing_as_zero = false;
  // The uncertainty columns are to be drawn (Monte Carlo): one that cannot be used is an error
  // rather than a column passed through.
  bool monte_carlo = false;
  // The draws add each model's own error (only with monte_carlo).
  bool model_error = false;
  // The published models set beside the model: their output columns are names an input column
  // may not have.
  std::vector<const models::RedoxModel*> models = {};
  // The last `extra_columns` headers are no columns of the table but values given for every
  // row (the batch program's --set, Python's keywords): named so in messages.
  std::size_t extra_columns = 0;
  // How messages name each extra column ("keyword T_C", "keyword offset"); without them, by its
  // header and "(for every row)", as a --set value is.
  std::vector<std::string> extra_labels = {};
};

// The header of the column that carries a row's refusal: `read_error`, where
// meltredox.read_table puts the reason of a row it could not read (a stray quote, a row of the
// wrong width, a cell that is not a number). A row whose cell there is not blank is not computed
// and has that text as its error, in every front end, so that the reason stays with its row
// however the table is cut, joined, or written out and read again. Read in any case, blanks
// around ignored.
inline constexpr std::string_view refusal_header = "read_error";
bool is_refusal_header(std::string_view header);

// A header that is not read but looks like a slip of one that would be: "did you mean".
struct NearMiss {
  std::size_t column;
  Field field;
  // For an uncertainty column: the spelling of its suffix is not one read (`SiO2_sigma`), or
  // it gives two standard deviations (`SiO2_2sd`).
  enum class Kind : std::uint8_t { name, spread_suffix, two_sigma } kind = Kind::name;
};

// Which column of a table is which, read from its header row.
struct TableLayout {
  static constexpr std::size_t absent = static_cast<std::size_t>(-1);

  std::vector<std::string> headers;                   // as written, the extra ones last
  std::size_t extra_columns = 0;                      // values given for every row
  bool monte_carlo = false;                           // read to draw the uncertainties
  bool model_error = false;                           // the draws add each model's own error
  std::vector<std::optional<ColumnMeaning>> meaning;  // per column; empty: passes through
  std::array<std::size_t, field_count> column_of{};   // from 0, or `absent`
  std::array<Unit, field_count> unit_of{};            // the unit of each present field
  std::vector<Field> taken_as_zero;         // absent contents that rows read as 0, in field order
  std::vector<std::size_t> passed_through;  // columns not recognised, from 0
  std::vector<NearMiss> near_misses;        // of those, the slips of an absent quantity
  std::size_t refusal_column = absent;      // the table's `read_error` column, if it has one
  std::vector<std::string> extra_labels;    // LayoutOptions::extra_labels
  // The uncertainty columns of each field, by kind (index(SpreadKind)): the column and the unit
  // of its numbers (of an absolute one; of the value a relative one is a percentage of).
  struct Spread {
    std::size_t column = absent;
    Unit unit = Unit::wt_percent;
  };
  std::array<std::array<Spread, spread_kind_count>, field_count> spread_of{};
  // Why no row of the table can be computed; empty when it can. Each names what it found and
  // what it accepts, with a "did you mean" where a header is a near miss.
  std::vector<std::string> errors;

  bool ok() const { return errors.empty(); }
  // The table's own columns: the headers but the extra ones.
  std::size_t table_columns() const { return headers.size() - extra_columns; }
  bool has(Field field) const { return column_of[index(field)] != absent; }
  bool has_spread(Field field, SpreadKind kind) const {
    return spread_of[index(field)][index(kind)].column != absent;
  }
  bool has_spreads() const {
    for (const auto& kinds : spread_of) {
      for (const Spread& spread : kinds) {
        if (spread.column != absent) {
          return true;
        }
      }
    }
    return false;
  }
  // Whether some row can give an oxygen fugacity (an offset) or an iron state to start from.
  bool has_offset() const {
    for (const Field field : fields_of(Role::offset)) {
      if (has(field)) {
        return true;
      }
    }
    return false;
  }
  bool has_iron_state() const {
    return has(Field::fe3_fet) || (has(Field::fe2o3) && has(Field::feo));
  }
};

// Reads a header row (the DataFrame's column names, the CSV's first line). Refused (errors)
// when a required column is missing (SiO2, Al2O3, MgO, CaO, Na2O unless missing_as_zero; an
// iron column: FeOT, or Fe2O3 and FeO; a temperature; a pressure), when two columns give the
// same quantity, when a header names a quantity in a unit that is not accepted, or when no row
// could be computed (no offset column, no Fe3+/ΣFe column and not both Fe2O3 and FeO). The
// uncertainty columns (`X_sd`, `X_Err`, `X_sd_pct`) of its input columns are recorded in
// `spread_of`, not passed through; see record_spread_columns for those that cannot be used.
TableLayout read_layout(const std::vector<std::string>& headers, const LayoutOptions& options = {});

// What a user should be told once about a computable table, one line each: the absent contents
// taken as 0 ("no TiO2, K2O column: taken as 0 wt%", "no H2O column: anhydrous"), the
// columns passed through unread, and a "did you mean" for each of them that looks like a slip of
// an absent quantity's name; with draws, that the table gives no uncertainty to draw.
std::vector<std::string> layout_notices(const TableLayout& layout);

// Of those, the ones that point at a probable mistake: the "did you mean"s, an offset column
// named QFM (DQFM, DeltaQFM), which is this model's FMQ and not the Frost (1991) QFM that the
// Python petrology tools mean by it, and, with draws, a table without uncertainties. A front end
// that keeps quiet about the rest says these.
std::vector<std::string> layout_hints(const TableLayout& layout);

// What an offset named QFM is not, for the notices that say so (of a column, and of the buffer
// of an offset given for every row: buffer_notice).
inline constexpr std::string_view not_frost_qfm =
    "not Frost's (1991) QFM, which Thermobar and PySulfSat mean by ΔQFM and which lies 0.11 to "
    "0.24 log units above it (at 1200 °C, from 1 bar to 10 kbar)";

// "column 3 (SiO2 (wt%))": a column as messages name it, from 0; "T_C (for every row)" for an
// extra one, or its label (LayoutOptions::extra_labels).
std::string column_label(const TableLayout& layout, std::size_t column);

}  // namespace meltredox::tables
