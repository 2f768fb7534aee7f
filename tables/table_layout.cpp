/*
 * Works out from a header row which column gives which quantity and in what unit, and collects the
 * reasons why the table cannot be computed. read_layout classifies the headers one by one, then
 * checks the required quantities, and lastly looks for slips and places the uncertainty columns,
 * since both need the finished set of value columns. The helpers share one TableLayout and the
 * header readings, indexed by column, and append to its errors, so one call can report several
 * problems. layout_notices and layout_hints later turn the filled layout into messages without
 * changing it.
 */
#include "tables/table_layout.hpp"

#include <algorithm>

#include "tables/header_hints.hpp"
#include "tables/header_match.hpp"
#include "tables/number_cell.hpp"
#include "tables/output_columns.hpp"
#include "tables/output_name_index.hpp"
#include "tables/printable.hpp"

namespace meltredox::tables {

namespace {

// The unread column whose header is nearest to a spelling of `field`, when it is near enough
// to be a slip: one edit in a short name, two in a longer one.
std::optional<std::size_t> near_miss(const TableLayout& layout,
                                     const std::vector<HeaderReading>& readings, Field field) {
  std::optional<std::size_t> best;
  std::size_t best_distance = 0;
  for (const std::size_t column : layout.passed_through) {
    const std::string& key = readings[column].key;
    if (key.size() > 24) {
      continue;  // no slip of a short name
    }
    for (const std::string_view spelling : header_keys(field)) {
      const std::size_t distance = edit_distance(key, spelling);
      // A spelling of four characters such as "sio2" allows one edit, so "si02" at distance 1
      // passes; from five characters on, two edits pass.
      const std::size_t allowed = spelling.size() <= 4 ? 1 : 2;
      // Strictly smaller, so that of two columns equally near the one further left is kept.
      if (distance <= allowed && (!best || distance < best_distance)) {
        best = column;
        best_distance = distance;
      }
    }
  }
  return best;
}

// Goes over all headers, so values given for every row are listed too. A refused or duplicate
// column has no meaning set and stays out.
std::string found_columns(const TableLayout& layout) {
  std::string text;
  for (std::size_t c = 0; c < layout.headers.size(); ++c) {
    if (layout.meaning[c]) {
      text += (text.empty() ? "" : ", ") + std::string(field_name(layout.meaning[c]->field));
    }
  }
  return text.empty() ? "none" : text;
}

// `quantity` is the wording and `field` the lookup. They differ for iron: the text speaks of FeOT,
// or Fe2O3 and FeO, while the accepted spellings and the near miss are those of FeOT alone.
void missing(TableLayout& layout, const std::vector<HeaderReading>& readings, Field field,
             std::string_view quantity) {
  std::string text =
      "no " + std::string(quantity) + " column (accepted: " + accepted_headers(field) + ")";
  if (const std::optional<std::size_t> column = near_miss(layout, readings, field)) {
    text += "; did you mean " + column_label(layout, *column) + "?";
  }
  layout.errors.push_back(std::move(text));
}

std::string list_fields(const std::vector<Field>& fields) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::string(field_name(fields[i]));
  }
  return text;
}

// The unread columns that look like a slip of an absent quantity's name (`Ti02`, `TiO`), or
// like an uncertainty of a present one spelled otherwise (`SiO2_sigma`, `SiO2_2sd`).
void find_near_misses(TableLayout& layout, const std::vector<HeaderReading>& readings) {
  for (const std::size_t column : layout.passed_through) {
    const std::string& key = readings[column].key;
    // An uncertainty is tried first, and a test that matches ends the work on the column, so each
    // column gets at most one near miss. "SiO2_sigma" counts only when the table has SiO2.
    if (const std::optional<SpreadHeaderNearMiss> spread =
            near_spread_header(layout.headers[column]);
        spread && layout.has(spread->field)) {
      layout.near_misses.push_back(
          {column, spread->field,
           spread->two_sigma ? NearMiss::Kind::two_sigma : NearMiss::Kind::spread_suffix});
      continue;
    }
    // From here on the condition is the reverse: a name is taken as a slip only of a quantity the
    // table lacks, since one that is present needs no second column.
    if (const std::optional<Field> field = look_alike_field(key); field && !layout.has(*field)) {
      layout.near_misses.push_back({column, *field});
      continue;
    }
    if (key.size() < 3) {
      continue;  // "No", "Fe": too short to tell a slip
    }
    for (const Field field : all_fields) {
      // A key may be near several names; the first absent field in the order of all_fields is
      // taken.
      if (!layout.has(field) && is_slip_of(key, field)) {
        layout.near_misses.push_back({column, field});
        break;
      }
    }
  }
}

// An input column with the name of an output column is refused: the output would have two
// columns of that name. So is a look-alike of an oxide that the table then lacks (`Ti02`): it
// would silently be taken as 0 wt%.
void refuse_slips_and_output_names(TableLayout& layout, const std::vector<HeaderReading>& readings,
                                   const LayoutOptions& options) {
  const std::vector<OutputColumn> outputs =
      output_columns(layout, options.models, options.monte_carlo);
  const OutputNameIndex output_names(outputs);
  // One flag per column, so that the loop below need not search passed_through each time.
  std::vector<bool> unread_columns(layout.headers.size(), false);
  for (const std::size_t column : layout.passed_through) {
    unread_columns[column] = true;
  }
  // Columns that were read are compared with the output names too; only the look-alike test is
  // limited to unread ones. The values given for every row are not visited.
  for (std::size_t column = 0; column < layout.table_columns(); ++column) {
    const OutputColumn* output = output_names.find(layout.headers[column]);
    const bool unread = unread_columns[column];
    const std::optional<Field> look_alike =
        unread ? look_alike_field(readings[column].key) : std::nullopt;
    const bool slip = look_alike && !layout.has(*look_alike);
    const std::string meant =
        slip ? "did you mean " + std::string(field_name(*look_alike)) + ", with " +
                   look_alike_letters(readings[column].key, *look_alike) + "? Rename it"
             : std::string();
    // The clash of names is tested first and carries the "did you mean" along, so a column with
    // both problems gets one error, not two.
    if (output != nullptr) {
      layout.errors.push_back(output_name_refusal(layout, column, *output, meant));
    } else if (slip && info(*look_alike).role == Role::oxide) {
      layout.errors.push_back(column_label(layout, column) + " is not read: " + meant +
                              "; as it is, " + std::string(field_name(*look_alike)) +
                              " would be taken as 0 wt% in every row");
    }
  }
}

// A header whose name gives one unit and whose parentheses another (`T_C (K)`): which name
// each of them would have.
std::string two_units(Field field, Unit named, const std::string& written) {
  std::string text = "the name says " + std::string(unit_name(named)) + " and the unit '" +
                     written + "': name it ";
  // Reads the field's name with the written unit to learn whether that unit is accepted at all.
  // For "T_C (K)" it is, and a name is offered for each of the two units; otherwise only the name
  // for the unit already in the header is suggested.
  const HeaderReading other =
      read_header_cell(std::string(field_name(field)) + " (" + written + ")");
  if (other.meaning) {
    text += std::string(canonical_header(*other.meaning)) + " for " +
            std::string(unit_name(other.meaning->unit)) + ", or ";
  }
  return text + std::string(canonical_header({field, named})) + " for " +
         std::string(unit_name(named));
}

}  // namespace

bool is_refusal_header(std::string_view header) {
  const std::string_view name = trim_blanks(header);
  return same_ignoring_case(name, refusal_header);
}

std::string column_label(const TableLayout& layout, std::size_t column) {
  if (column >= layout.table_columns()) {
    // Extra columns follow the table's own: with 10 headers, 2 of them extra, column 9 is extra
    // number 1. It is named by extra_labels[1] if there is one, else by its header.
    const std::size_t extra = column - layout.table_columns();
    if (extra < layout.extra_labels.size()) {
      return without_controls(layout.extra_labels[extra]);
    }
    return without_controls(layout.headers[column]) + " (for every row)";
  }
  return "column " + std::to_string(column + 1) + " (" + without_controls(layout.headers[column]) +
         ")";
}

TableLayout read_layout(const std::vector<std::string>& headers, const LayoutOptions& options) {
  TableLayout layout;
  layout.headers = headers;
  // Held to the number of headers, because table_columns() subtracts it from that unsigned number
  // and would wrap round if it were larger.
  layout.extra_columns = std::min(options.extra_columns, headers.size());
  layout.extra_labels = options.extra_labels;
  layout.monte_carlo = options.monte_carlo;
  layout.model_error = options.monte_carlo && options.model_error;
  // Zero is a valid column number, so a field without a column has to be marked `absent` before
  // any header is read; has() relies on it.
  layout.column_of.fill(TableLayout::absent);
  layout.unit_of.fill(Unit::wt_percent);
  layout.meaning.resize(headers.size());
  std::vector<HeaderReading> readings;
  readings.reserve(headers.size());
  std::vector<std::pair<std::size_t, SpreadHeader>> spread_columns;
  for (std::size_t column = 0; column < headers.size(); ++column) {
    // Pushed before any `continue`, so that readings[column] belongs to headers[column] when the
    // helpers look it up after the loop.
    readings.push_back(read_header_cell(headers[column]));
    const HeaderReading& reading = readings.back();
    // Tried before the quantities, and only among the table's own columns. The column gets neither
    // a meaning nor a place in passed_through, so no notice calls it unread.
    if (column < layout.table_columns() && is_refusal_header(headers[column])) {
      if (layout.refusal_column != TableLayout::absent) {
        layout.errors.push_back(column_label(layout, layout.refusal_column) + " and " +
                                column_label(layout, column) +
                                " both give the rows' refusals: keep one of them");
      } else {
        layout.refusal_column = column;
      }
      continue;
    }
    if (reading.unit_refused) {
      // Only a temperature or a pressure can lack its unit; the others have one by default.
      const Field field = *reading.unit_refused;
      // Three cases: no unit at all ("T"), a name and parentheses that disagree ("T_C (K)"), and a
      // unit the field does not accept. Each leaves the column without a meaning, so the checks
      // after the loop count the quantity as absent unless another column gives it.
      const std::string problem =
          reading.unit.empty()
              ? std::string(field == Field::temperature ? "a temperature" : "a pressure") +
                    " needs its unit"
          : reading.name_unit ? two_units(field, *reading.name_unit, reading.unit)
                              : "the unit '" + without_controls(reading.unit) + "' is not one of " +
                                    std::string(field_name(field)) + "'s";
      layout.errors.push_back(column_label(layout, column) + ": " + problem +
                              " (accepted: " + accepted_headers(field) + ")");
      continue;
    }
    if (!reading.meaning) {
      // The uncertainty is only set aside here. Its quantity may stand further right, as in
      // "SiO2_sd, SiO2", so whether it has a value to belong to is settled after the loop.
      if (std::optional<SpreadHeader> spread = read_spread_header(headers[column])) {
        spread_columns.emplace_back(column, std::move(*spread));
      } else {
        layout.passed_through.push_back(column);
      }
      continue;
    }
    const Field field = reading.meaning->field;
    // The unit makes no difference: T_C and T_K both give the temperature, so the second is
    // refused and the first keeps its column and unit.
    if (layout.has(field)) {
      layout.errors.push_back(column_label(layout, layout.column_of[index(field)]) + " and " +
                              column_label(layout, column) + " both give " +
                              std::string(field_name(field)) + ": keep one of them");
      continue;
    }
    // These three are set together: `meaning` leads from a column to its field, column_of and
    // unit_of from a field back to its column and unit. Setting only some would make has() and the
    // messages disagree.
    layout.meaning[column] = reading.meaning;
    layout.column_of[index(field)] = column;
    layout.unit_of[index(field)] = reading.meaning->unit;
  }

  for (const Field field : fields_of(Role::required_oxide)) {
    if (!layout.has(field)) {
      if (options.missing_as_zero) {
        layout.taken_as_zero.push_back(field);
      } else {
        missing(layout, readings, field, field_name(field));
      }
    }
  }
  // FeOT alone is enough, and so are Fe2O3 and FeO together. One of the pair by itself leaves the
  // total unknown, which gets its own message in place of the general one for missing iron.
  const bool total_iron = layout.has(Field::feot);
  const bool split_iron = layout.has(Field::fe2o3) && layout.has(Field::feo);
  if (!total_iron && !split_iron) {
    if (layout.has(Field::feo) || layout.has(Field::fe2o3)) {
      const Field present = layout.has(Field::feo) ? Field::feo : Field::fe2o3;
      layout.errors.push_back(column_label(layout, layout.column_of[index(present)]) +
                              " alone does not give the iron: add " +
                              (present == Field::feo ? "Fe2O3" : "FeO") +
                              ", or name the column FeOT if it holds all the iron as FeO");
    } else {
      missing(layout, readings, Field::feot, "iron (FeOT, or Fe2O3 and FeO)");
    }
  }
  if (!layout.has(Field::temperature)) {
    missing(layout, readings, Field::temperature, "temperature");
  }
  if (!layout.has(Field::pressure)) {
    missing(layout, readings, Field::pressure, "pressure");
  }
  // Asked only while no error stands, so that a table without, say, a temperature column is told
  // of that first and not also that there is nothing to compute.
  if (layout.ok() && !layout.has_offset() && !layout.has_iron_state()) {
    layout.errors.push_back(
        "nothing to compute: the table needs DNNO or DFMQ (with FeOT) for the iron split, or "
        "Fe2O3 and FeO, or Fe3_FeT (with FeOT) for the oxygen fugacity");
  }
  // Tests total_iron and not the pair: Fe3_FeT beside Fe2O3 and FeO, but without FeOT, is still
  // refused.
  if (layout.has(Field::fe3_fet) && !total_iron) {
    layout.errors.push_back(column_label(layout, layout.column_of[index(Field::fe3_fet)]) +
                            " needs the total iron: add a FeOT column");
  }
  for (const Field field : fields_of(Role::oxide)) {
    if (!layout.has(field)) {
      layout.taken_as_zero.push_back(field);
    }
  }
  // The required oxides and the others were added in two passes, so sorting is what gives the
  // field order the layout promises.
  std::sort(layout.taken_as_zero.begin(), layout.taken_as_zero.end());
  // A table may well carry columns of no concern here, but a value given for every row that
  // nothing reads would be lost with a mere notice, so it is an error.
  for (const std::size_t column : layout.passed_through) {
    if (column >= layout.table_columns()) {
      layout.errors.push_back(column_label(layout, column) +
                              " names no input quantity nor its uncertainty");
    }
  }
  // Near misses are sought while passed_through holds only unrecognised headers.
  // record_spread_columns may add uncertainty columns that were read but cannot be used, and those
  // are not slips of a name.
  find_near_misses(layout, readings);
  refuse_slips_and_output_names(layout, readings, options);
  record_spread_columns(layout, spread_columns, options.monte_carlo);
  // The summary is an error itself, so it follows all the checks and is added only when another
  // error stands; on its own it would refuse a computable table.
  if (!layout.ok()) {
    std::string unread;
    for (const std::size_t column : layout.passed_through) {
      unread += (unread.empty() ? "" : ", ") + without_controls(layout.headers[column]);
    }
    layout.errors.push_back("columns read: " + found_columns(layout) +
                            (unread.empty() ? "" : "; not recognised: " + unread));
  }
  return layout;
}

std::vector<std::string> layout_notices(const TableLayout& layout) {
  std::vector<std::string> notices;
  std::vector<Field> zero;
  bool anhydrous = false;
  for (const Field field : layout.taken_as_zero) {
    // Kept out of the list of oxides, as missing water is told in a line of its own.
    if (field == Field::h2o) {
      anhydrous = true;
    } else {
      zero.push_back(field);
    }
  }
  if (!zero.empty()) {
    notices.push_back("no " + list_fields(zero) + " column: taken as 0 wt% in every row");
  }
  if (anhydrous) {
    notices.push_back("no H2O column: every melt is taken as anhydrous");
  }
  if (!layout.passed_through.empty()) {
    std::string text = "not read, passed through: ";
    for (std::size_t i = 0; i < layout.passed_through.size(); ++i) {
      text += (i == 0 ? "" : ", ") + column_label(layout, layout.passed_through[i]);
    }
    notices.push_back(std::move(text));
  }
  // The hints are included here, so a caller that shows these notices and calls layout_hints as
  // well would say them twice.
  const std::vector<std::string> hints = layout_hints(layout);
  notices.insert(notices.end(), hints.begin(), hints.end());
  return notices;
}

std::vector<std::string> layout_hints(const TableLayout& layout) {
  std::vector<std::string> notices;
  for (const NearMiss& miss : layout.near_misses) {
    const std::string name(field_name(miss.field));
    // The uncertainty's name as its header spells its quantity: T_C_2sd -> T_C_sd.
    const std::optional<uncertainty::SpreadNearMiss> spread =
        uncertainty::near_spread_column(layout.headers[miss.column]);
    // The base is taken from the header as written, so the suggested name keeps its unit; the
    // field's name serves when the header has no such suffix.
    const std::string sd_name = (spread ? std::string(spread->base) : name) + "_sd";
    const std::string label = column_label(layout, miss.column) + " is not read: ";
    switch (miss.kind) {
      case NearMiss::Kind::name:
        notices.push_back(label + "did you mean " + name +
                          "? (accepted: " + accepted_headers(miss.field) + ")");
        break;
      case NearMiss::Kind::spread_suffix:
        // Without draws the uncertainties are not used, so a misspelled one is not worth a hint.
        if (layout.monte_carlo) {
          notices.push_back(label + "did you mean " + sd_name +
                            ", the standard deviation (1σ) of " + name +
                            "? (accepted: X_sd, X_1sd, X_std, X_Err, X_sd_pct)");
        }
        break;
      case NearMiss::Kind::two_sigma:
        if (layout.monte_carlo) {
          // A column holding 0.6 as two standard deviations should hold 0.3 under the suggested
          // name.
          notices.push_back(label + "two standard deviations of " + name +
                            "? The draws take one: give half of it as " + sd_name);
        }
        break;
    }
  }
  if (layout.has(Field::dfmq)) {
    const std::size_t column = layout.column_of[index(Field::dfmq)];
    // DFMQ is also the reading of headers spelled with QFM, so the key is searched for the
    // spelling used. Keys are lower case, hence "qfm". A column read as dqfm_frost91 is a
    // different field and is not looked up here.
    if (read_header_cell(layout.headers[column]).key.find("qfm") != std::string::npos) {
      notices.push_back(column_label(layout, column) +
                        " is read as log10 fO2 above this model's FMQ buffer, " +
                        std::string(not_frost_qfm) +
                        ": name it DQFM_Frost91 if its offsets are from Frost's buffer");
    }
  }
  // What the draws can still show depends on model_error: with it they vary by the models' own
  // errors, without it they all repeat the row.
  if (layout.monte_carlo && !layout.has_spreads()) {
    notices.push_back(
        std::string("draws are asked for, but the table gives no uncertainty (a column X_sd, "
                    "X_Err or X_sd_pct of an input column X, such as SiO2_sd or T_C_sd): ") +
        (layout.model_error
             ? "the draws hold each model's own error alone, as measured on experiments"
             : "every draw is the row itself, and every _sd is 0"));
  }
  return notices;
}

}  // namespace meltredox::tables
