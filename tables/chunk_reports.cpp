// Each row of a chunk in words: why a row was not computed, in the table's terms (the column,
// the Python tools' conventions such as a Fe3+/ΣFe of 0 for "not measured" or a percentage for a
// fraction), and why a computed row is doubtful.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "tables/chunk.hpp"
#include "tables/number_text.hpp"
#include "tables/plausibility.hpp"

namespace meltredox::tables {

namespace {

// Below this a temperature is more likely degrees Celsius in a kelvin column than a melt.
constexpr double lowest_melt_temperature_k = 873.0;
// An analysis whose oxides and water add up outside this range is probably mistyped.
constexpr double lowest_total_wt = 90.0;
constexpr double highest_total_wt = 102.0;

// A column the table lacks is a null pointer and an empty cell is NaN; both count as not given.
bool given(const double* column, std::size_t row) {
  return column != nullptr && !std::isnan(column[row]);
}

void append(std::string& text, std::string_view part) {
  if (!text.empty()) {
    text += "; ";
  }
  text += part;
}

// Words that explain a refusal better than the library's, where the table knows more.
void explain_refusal(const ChunkContext& context, const ChunkInput& in, const PreparedChunk& chunk,
                     std::size_t row, Field& field, std::string& reason) {
  const TableLayout& layout = context.layout;
  const InputColumns& library = chunk.input();
  const Problem problem{chunk.problem_quantity[row], chunk.problem_kind[row]};
  if (problem.kind == ProblemKind::fraction_out_of_range) {
    const double fraction = in.column[index(Field::fe3_fet)][row];
    // A cell of 45 gets the hint that 45 % is 0.45. A negative value, or one above 100, is no
    // plausible percentage and keeps the reason already in place.
    if (fraction > 1.0 && fraction <= 100.0) {
      reason = "Fe3+/ΣFe is " + number_text(fraction, 6) +
               ": a percentage? Fe3+/ΣFe is a fraction (" + number_text(fraction, 6) + " % is " +
               number_text(fraction / 100.0, 6) + ")";
    }
    return;
  }
  const bool nothing_else =
      problem.kind == ProblemKind::needs_iron_state ||
      (problem.kind == ProblemKind::missing &&
       (problem.quantity == Quantity::fe2o3 || problem.quantity == Quantity::feo));
  // The refusal may name Fe2O3 or FeO, or no column at all, while the cell the user has to look at
  // is the 0. Field is therefore moved to Fe3+/ΣFe, which also makes describe_rows put that
  // column's label in front.
  if (nothing_else && chunk.zero_fraction(row)) {
    field = Field::fe3_fet;
    reason =
        "Fe3+/ΣFe is 0, which is read as not given (the Python tools write 0 where there is no "
        "value), and the row has nothing else to compute from: an offset, or Fe2O3 and FeO";
    return;
  }
  if (problem.kind == ProblemKind::result_not_finite && library.pressure_kbar != nullptr) {
    // A pressure typed in the wrong unit is a likely cause.
    const std::string pressure =
        pressure_warning(in.column[index(Field::pressure)][row],
                         layout.unit_of[index(Field::pressure)], library.pressure_kbar[row]);
    // The pressure is a guess at the cause, so it is added to the reason in place of overwriting
    // it.
    if (!pressure.empty()) {
      reason += " (" + pressure + ")";
    }
    return;
  }
  // The limit was tested on a converted offset, a number that does not stand in the table. The
  // reason is reworded for the column the user filled; rows that gave DNNO or DFMQ themselves keep
  // theirs.
  if (problem.kind == ProblemKind::offset_out_of_range && chunk.converts_offsets()) {
    const Field column = chunk.offset_field(row);
    if (column == Field::log_fo2) {
      reason = "log fO2 is more than 15 log units from the model's FMQ buffer at the row's T and P";
    } else if (column != Field::dnno && column != Field::dfmq) {
      reason =
          "the oxygen fugacity is more than 15 log units from the model's buffer at the "
          "row's T and P";
    }
  }
}

// The warnings of a computed row whose values are possible but doubtful.
void plausibility_warnings(const ChunkContext& context, const ChunkInput& in,
                           const PreparedChunk& chunk, std::size_t row, std::string& warning) {
  const TableLayout& layout = context.layout;
  const InputColumns& library = chunk.input();
  const bool offset_row = chunk.offset_row(row);
  // The warning helpers return an empty text when they find nothing doubtful, so their results can
  // be passed in untested. The others are joined with "; ".
  const auto add = [&warning](std::string text) {
    if (text.empty()) {
      return;
    }
    if (warning.empty()) {
      warning = std::move(text);
      return;
    }
    warning += "; ";
    warning += text;
  };
  // Read without a null test: describe_rows comes here only for rows with results, having read the
  // row's temperature itself.
  const double t = library.temperature_k[row];
  const double p = library.pressure_kbar[row];
  const double typed_p = in.column[index(Field::pressure)][row];
  const Unit p_unit = layout.unit_of[index(Field::pressure)];
  // The limit is tested in kbar, but the typed number and its unit go along so that the warning
  // can speak of the cell as written.
  if (p > highest_model_pressure_kbar) {
    add(pressure_warning(typed_p, p_unit, p));
  }
  if (library.h2o_wt != nullptr) {
    const TypedConditions typed{in.column[index(Field::temperature)][row],
                                layout.unit_of[index(Field::temperature)], typed_p, p_unit};
    add(water_warning(library.h2o_wt[row], t, p, typed));
  }

  const bool total = given(library.feot_wt, row);
  const bool split = given(library.fe2o3_wt, row) && given(library.feo_wt, row);
  // The iron checks compare the total with the split, so they need FeOT, Fe2O3 and FeO together;
  // with one of them empty there is nothing to compare.
  if (total && split) {
    const bool fraction_row = chunk.kind(row) == RowKind::fugacity_of_fraction;
    // The order matters: an offset decides the row even where other iron columns are filled, then
    // a fraction, and the split is what remains.
    const IronUsed used = offset_row     ? IronUsed::offset_split
                          : fraction_row ? IronUsed::total_and_fraction
                                         : IronUsed::split;
    add(total_iron_warning(library.feot_wt[row], library.fe2o3_wt[row], library.feo_wt[row], used));
    if (fraction_row) {
      add(fraction_warning(library.fe3_fet[row], library.fe2o3_wt[row], library.feo_wt[row]));
    }
  }
}

// In a column of percentages a cell below 1 is a percentage too: refused after the first
// percentage, and otherwise kept for the table to judge with the chunks before it.
void judge_fraction_column(const ChunkContext& context, const ChunkInput& in,
                           const PreparedChunk& chunk, ChunkOutput& out) {
  // NaN tells the reader of the output that this chunk has no percentage; first_percent_row is
  // written only together with a number here.
  out.first_percent = std::numeric_limits<double>::quiet_NaN();
  out.fraction_rows.clear();
  const double* fractions = in.column[index(Field::fe3_fet)];
  if (fractions == nullptr) {
    return;
  }
  const std::string label =
      column_label(context.layout, context.layout.column_of[index(Field::fe3_fet)]) + ": ";
  // Starts from the percentage seen in earlier chunks, NaN if there was none. With NaN at the
  // start, cells 0.3, 45 and 0.8 go three ways: 0.3 is kept in fraction_rows, 45 becomes the first
  // percentage, and 0.8 is refused.
  double percent = in.percent_before;
  for (std::size_t i = 0; i < out.rows; ++i) {
    if (in.refused != nullptr && in.refused[i] != 0) {
      continue;
    }
    const double value = fractions[i];
    if (value > 1.0 && value <= 100.0) {
      // Kept apart from percent, which may already hold a value from an earlier chunk:
      // first_percent reports this chunk's own.
      if (std::isnan(out.first_percent)) {
        out.first_percent = value;
        out.first_percent_row = i;
      }
      if (std::isnan(percent)) {
        percent = value;
      }
      continue;
    }
    // The negated range also drops NaN, 0 and 1. A row whose results come from an offset or the
    // split is left alone, since its fraction did not decide them.
    if (!(value > 0.0 && value < 1.0) || chunk.kind(i) != RowKind::fugacity_of_fraction ||
        !has_results(out.status[i])) {
      continue;
    }
    if (!std::isnan(percent)) {
      refuse_row(context, i, label + fraction_percent_refusal(value, percent), out);
    } else {
      // The last member records whether the row already has a warning, so this pass has to follow
      // the loop that writes the warnings.
      out.fraction_rows.push_back({i, value, !out.warning[i].empty()});
    }
  }
}

}  // namespace

std::string fraction_percent_refusal(double fraction, double first_percent) {
  return "Fe3+/ΣFe is " + number_text(fraction, 6) + " in a column that holds percentages (" +
         number_text(first_percent, 6) + " above): a percentage too? Fe3+/ΣFe is a fraction (" +
         number_text(fraction, 6) + " % is " + number_text(fraction / 100.0, 6) + ")";
}

std::string fraction_percent_notice(std::string_view column, double first_percent,
                                    std::string_view first, std::string_view rows,
                                    std::uint64_t count) {
  return std::string(column) + " holds percentages from " + std::string(first) + " on (" +
         number_text(first_percent, 6) + "), but " + std::string(rows) + " before it " +
         (count == 1 ? "was" : "were") +
         " computed from a Fe3+/ΣFe below 1, taken as a fraction: if the column is in percent, "
         "give all of it as fractions";
}

std::string line_list(const std::vector<std::uint64_t>& shown, std::uint64_t count) {
  std::string text = count == 1 ? "line " : "lines ";
  const std::uint64_t more = count - shown.size();
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const bool last = k + 1 == shown.size() && more == 0;
    text += k == 0 ? "" : (last ? " and " : ", ");
    text += std::to_string(shown[k]);
  }
  if (more > 0) {
    text += " and " + std::to_string(more) + " more";
  }
  return text;
}

std::string zero_fraction_notice(std::uint64_t rows) {
  return std::to_string(rows) + (rows == 1 ? " row has" : " rows have") +
         " a Fe3+/ΣFe of 0, read as not given (the Python tools write 0 where a table has no "
         "value)";
}

// Runs after the computation, as it reads each row's status. The checks go from refusals to
// warnings, and the first refusal ends the row, so the warnings below are written just for rows
// that still have results.
void describe_rows(const ChunkContext& context, const ChunkInput& in, const PreparedChunk& chunk,
                   ChunkOutput& out) {
  const TableLayout& layout = context.layout;
  const InputColumns& library = chunk.input();
  const auto label = [&](Field field) {
    const std::size_t column = layout.column_of[index(field)];
    return column == TableLayout::absent ? std::string() : column_label(layout, column) + ": ";
  };
  const auto refuse = [&](std::size_t row, std::string reason) {
    refuse_row(context, row, std::move(reason), out);
  };

  // The contents a row's total adds up, and the required oxides whose empty cells are 0.
  std::array<const double*, field_count> contents{};
  std::size_t content_count = 0;
  for (const Field content : melt_fields()) {
    if (in.column[index(content)] != nullptr) {
      // The table decides which contents count, but the numbers come from the chunk, as the sum
      // below needs values without NaN for empty cells.
      contents[content_count++] = chunk.content_column(content);
    }
  }
  std::array<std::pair<Field, const double*>, field_count> required{};
  std::size_t required_count = 0;
  for (const Field oxide : fields_of(Role::required_oxide)) {
    if (in.column[index(oxide)] != nullptr) {
      // The table's own column is kept here, because its NaN still marks an empty cell.
      required[required_count++] = {oxide, in.column[index(oxide)]};
    }
  }
  const bool offsets_may_clash = chunk.offset_fields().size() >= 2;
  const double hottest_calibration = hottest_calibration_k();

  for (std::size_t i = 0; i < out.rows; ++i) {
    // The output's texts may hold words from an earlier use, and append adds to what it finds.
    out.warning[i].clear();
    out.error[i].clear();
    if (in.refused != nullptr && in.refused[i] != 0) {
      refuse(i, {});
      continue;
    }
    // Tested before the status: prepare_offsets settles on one of the filled offsets, so a
    // clashing row can have results that rest on an arbitrary pick.
    if (std::string clash = offsets_may_clash ? chunk.offset_clash(in, i) : std::string();
        !clash.empty()) {
      refuse(i, std::move(clash));
      continue;
    }
    const bool offset_row = chunk.offset_row(i);
    if (!has_results(out.status[i])) {
      const Problem problem{chunk.problem_quantity[i], chunk.problem_kind[i]};
      // An offset problem does not say which column it came from; offset_field supplies the one
      // this row used.
      Field field = field_of(problem.quantity, chunk.offset_field(i));
      std::string reason;
      if (problem.kind == ProblemKind::missing) {
        if (problem.quantity == Quantity::temperature) {
          reason = "the temperature is empty";
        } else if (problem.quantity == Quantity::pressure) {
          reason = "the pressure is empty";
        } else if (problem.quantity == Quantity::feot) {
          reason = offset_row ? "FeOT is empty: a row with an offset takes its iron from FeOT"
                              : "FeOT is empty: Fe3+/ΣFe needs the total iron";
        } else {
          reason =
              std::string(field_name(field)) + " is empty: the oxygen fugacity needs Fe2O3 and FeO";
        }
      } else {
        reason = describe(problem);
      }
      // Has to come before the label is added, since it may change both the field and the reason.
      explain_refusal(context, in, chunk, i, field, reason);
      if (problem.kind == ProblemKind::result_not_finite) {
        // The usual cause: a content no melt can have.
        for (const Field content : melt_fields()) {
          if (in.column[index(content)] != nullptr && chunk.content(content, i) > 100.0) {
            reason += " (" + std::string(field_name(content)) + " is " +
                      number_text(chunk.content(content, i)) + " wt%, above 100)";
            break;
          }
        }
      }
      // A problem without a quantity has no column to name, unless explain_refusal has pointed the
      // field at Fe3+/ΣFe.
      const bool names_column = problem.quantity != Quantity::none || field == Field::fe3_fet;
      refuse(i, (names_column ? label(field) : std::string()) + reason);
      continue;
    }

    const double t = library.temperature_k[i];
    const double typed_t = in.column[index(Field::temperature)][i];
    const Unit t_unit = layout.unit_of[index(Field::temperature)];
    // The row was computed, but its temperature is beyond what a melt can have, so it is refused
    // in spite of its results.
    if (t > hottest_melt_temperature_k) {
      refuse(i, label(Field::temperature) + temperature_refusal(typed_t, t_unit, t));
      continue;
    }
    std::string& warning = out.warning[i];
    if (out.status[i] == Status::step_limit) {
      append(warning,
             "the polymerisation solve stopped at its step limit: the results are doubtful");
    } else if (out.status[i] == Status::vanishing_derivative) {
      append(warning,
             "the polymerisation solve met a vanishing derivative: the results are doubtful");
    }
    if (t < lowest_melt_temperature_k) {
      // The hint fits a kelvin column alone: 800 typed there is 800 K, below 873 K, and may have
      // been meant as °C. In another unit the value was already converted.
      const bool kelvin_column = t_unit == Unit::kelvin;
      append(warning, "T = " + number_text(t, 6) + " K is below " +
                          number_text(lowest_melt_temperature_k) + " K" +
                          (kelvin_column ? ": typed in °C in a kelvin column?" : ""));
    }
    if (t > hottest_calibration) {
      append(warning, temperature_warning(typed_t, t_unit, t));
    }
    double total = 0.0;  // an absent content adds 0, which changes no sum
    for (std::size_t k = 0; k < content_count; ++k) {
      total += contents[k][i];
    }
    // Iron enters the total once, in the form the row was computed from; adding FeOT to Fe2O3 and
    // FeO would count it twice.
    if (chunk.kind(i) != RowKind::fugacity_of_split) {
      total += library.feot_wt[i];
    } else {
      total += library.fe2o3_wt[i] + library.feo_wt[i];
    }
    // Written as a negated range so that a NaN total is reported too.
    if (!(total >= lowest_total_wt && total <= highest_total_wt)) {
      append(warning, "the oxides and water add up to " + number_text(total, 4) + " wt%, outside " +
                          number_text(lowest_total_wt) + "-" + number_text(highest_total_wt));
    }
    for (std::size_t k = 0; k < required_count; ++k) {
      if (std::isnan(required[k].second[i])) {
        append(warning, std::string(field_name(required[k].first)) + " is empty: taken as 0");
      }
    }
    if (offset_row && given(library.fe3_fet, i)) {
      append(warning, "Fe3_FeT is not used: the row's offset decides its oxygen fugacity");
    }
    plausibility_warnings(context, in, chunk, i, warning);
  }
  // Comes last because it needs the final status and warnings of the rows, and may still refuse
  // some that were computed.
  judge_fraction_column(context, in, chunk, out);
}

}  // namespace meltredox::tables
