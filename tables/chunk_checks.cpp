// The checks of a row beyond the library's: the conventions of the Python petrology tools
// (a Fe3+/ΣFe of 0 for "not measured", a percentage for a fraction), and the warnings of a row
// that is computed from values which are possible but doubtful.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "tables/chunk.hpp"
#include "tables/number_text.hpp"
#include "tables/plausibility.hpp"

namespace meltredox::tables {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A missing column and an empty cell count the same here.
bool given(const double* column, std::size_t row) {
  return column != nullptr && !std::isnan(column[row]);
}

}  // namespace

std::string zero_fraction_notice(std::uint64_t rows) {
  return std::to_string(rows) + (rows == 1 ? " row has" : " rows have") +
         " a Fe3+/ΣFe of 0, read as not given (the Python tools write 0 where a table has no "
         "value)";
}

// Hides the zeros from the library: they become NaN in a copy of the column, and input_.fe3_fet is
// pointed at that copy, while the caller's array stays as it was. With 0.2, 0, empty, 0 and the
// last row refused by the caller, the copy holds 0.2 and three NaN, the marks are 0, 1, 0, 0 and
// the count is 1. A column without a zero is not copied.
void ChunkCalculator::prepare_fraction(const ChunkInput& in) {
  zero_fraction_rows_ = 0;
  // Emptied before the early return: explain_refusal() takes an empty list to mean no zeros in
  // this chunk, so marks of the chunk before must not remain.
  zero_fraction_.clear();
  const double* source = in.column[index(Field::fe3_fet)];
  if (source == nullptr || std::find(source, source + in.rows, 0.0) == source + in.rows) {
    return;
  }
  fraction_.assign(source, source + in.rows);
  zero_fraction_.assign(in.rows, 0);
  for (std::size_t i = 0; i < in.rows; ++i) {
    if (source[i] != 0.0) {
      continue;
    }
    fraction_[i] = nan;
    if (in.refused == nullptr || in.refused[i] == 0) {
      zero_fraction_[i] = 1;
      ++zero_fraction_rows_;
    }
  }
  input_.fe3_fet = fraction_.data();
}

// `reason` comes in with a text and leaves replaced, extended or unchanged; `field` changes only
// when a zero Fe3+/ΣFe is the cause.
void ChunkCalculator::explain_refusal(const ChunkInput& in, std::size_t row, Field& field,
                                      std::string& reason) const {
  const Problem problem{problem_quantity_[row], problem_kind_[row]};
  if (problem.kind == ProblemKind::fraction_out_of_range) {
    const double fraction = in.column[index(Field::fe3_fet)][row];
    // 36 is explained as "36 % is 0.36"; a negative value or one above 100 cannot be such a
    // percentage and keeps its text.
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
  if (nothing_else && !zero_fraction_.empty() && zero_fraction_[row] != 0) {
    field = Field::fe3_fet;
    reason =
        "Fe3+/ΣFe is 0, which is read as not given (the Python tools write 0 where there is no "
        "value), and the row has nothing else to compute from: an offset, or Fe2O3 and FeO";
    return;
  }
  if (problem.kind == ProblemKind::result_not_finite && input_.pressure_kbar != nullptr) {
    // A pressure typed in the wrong unit is a likely cause.
    const std::string pressure =
        pressure_warning(in.column[index(Field::pressure)][row],
                         layout_.unit_of[index(Field::pressure)], input_.pressure_kbar[row]);
    if (!pressure.empty()) {
      reason += " (" + pressure + ")";
    }
    return;
  }
  // The library judged an offset converted from the typed value, so the reason speaks of the typed
  // quantity instead; rows whose offset comes from the dnno or dfmq column keep their text.
  if (problem.kind == ProblemKind::offset_out_of_range && converts_offsets()) {
    const Field column = offset_field(row);
    if (column == Field::log_fo2) {
      reason = "log fO2 is more than 15 log units from the model's FMQ buffer at the row's T and P";
    } else if (column != Field::dnno && column != Field::dfmq) {
      reason =
          "the oxygen fugacity is more than 15 log units from the model's buffer at the "
          "row's T and P";
    }
  }
}

// Collects the doubts about a row in one text, joined by "; ". A check with nothing to say gives
// an empty string, which adds nothing.
void ChunkCalculator::plausibility_warnings(const ChunkInput& in, std::size_t row, bool offset_row,
                                            std::string& warning) const {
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
  const double t = input_.temperature_k[row];
  const double p = input_.pressure_kbar[row];
  const double typed_p = in.column[index(Field::pressure)][row];
  const Unit p_unit = layout_.unit_of[index(Field::pressure)];
  // The limit is tested in kbar, while the message is also given the number and unit as typed.
  if (p > highest_model_pressure_kbar) {
    add(pressure_warning(typed_p, p_unit, p));
  }
  if (input_.h2o_wt != nullptr) {
    const TypedConditions typed{in.column[index(Field::temperature)][row],
                                layout_.unit_of[index(Field::temperature)], typed_p, p_unit};
    add(water_warning(input_.h2o_wt[row], t, p, typed));
  }

  const bool total = given(input_.feot_wt, row);
  const bool split = given(input_.fe2o3_wt, row) && given(input_.feo_wt, row);
  if (total && split) {
    const bool fraction_row = !offset_row && given(input_.fe3_fet, row);
    // An offset outranks a Fe3+/ΣFe, which outranks the Fe2O3 and FeO split. FeOt 10, Fe2O3 2, FeO
    // 8 and Fe3+/ΣFe 0.2 give total_and_fraction and both checks below; the same row with an
    // offset gives offset_split and the first check alone.
    const IronUsed used = offset_row     ? IronUsed::offset_split
                          : fraction_row ? IronUsed::total_and_fraction
                                         : IronUsed::split;
    add(total_iron_warning(input_.feot_wt[row], input_.fe2o3_wt[row], input_.feo_wt[row], used));
    if (fraction_row) {
      add(fraction_warning(input_.fe3_fet[row], input_.fe2o3_wt[row], input_.feo_wt[row]));
    }
  }
}

}  // namespace meltredox::tables
