/*
 * Turns the text of one row into a melt and a calculation, and runs it. The cells become
 * RowValues, through read_cells when they are already split or through read_unquoted straight from
 * the text; make_request checks these and fills a RowRequest, which compute passes to the library.
 * One RowValues may serve many rows, because the parsers clear only its bit mask and make_request
 * consults the mask before it uses a number. Errors are returned with a column counted from 1,
 * except by read_unquoted, whose false only means that the general way must be tried.
 */
#include "batch/melt_row.hpp"

#include <cstring>

#include "batch/decimal_cell.hpp"
#include "batch/printable.hpp"

namespace meltredox::batch {

namespace {

// Layout columns count from 0 and error columns from 1, so index 4 is reported as 5. A field the
// table has no column for gives 0, the row as a whole.
RowError at(const ColumnLayout& layout, Field field, std::string reason) {
  const std::size_t column = layout.column_of[static_cast<std::size_t>(field)];
  return {column == ColumnLayout::absent ? 0 : column + 1, std::move(reason)};
}

std::string count_mismatch(std::size_t cells, std::size_t header) {
  return "the row has " + std::to_string(cells) + " cells, the header " + std::to_string(header);
}

}  // namespace

std::optional<RowError> read_cells(const ColumnLayout& layout,
                                   const std::vector<std::string_view>& cells, RowValues& values) {
  // Must come first: the loop indexes cells with columns of the header, which a shorter row would
  // not have.
  if (cells.size() != layout.names.size()) {
    return RowError{0, count_mismatch(cells.size(), layout.names.size())};
  }
  values.filled = 0;
  for (const ReadColumn& read : layout.read) {
    const std::string_view cell = cells[read.column];
    double number;
    switch (parse_decimal(cell, number)) {
      case NumberFault::none:
        values.set(read.field, number);
        break;
      // Not an error here: the field's bit stays clear, and make_request decides whether the value
      // was needed.
      case NumberFault::empty:
        break;
      case NumberFault::not_a_number:
        return RowError{read.column + 1, quote_cell(cell) + " is not a number"};
      case NumberFault::out_of_range:
        return RowError{read.column + 1, quote_cell(cell) + " is out of the range of a double"};
    }
  }
  return std::nullopt;
}

// Expects comma-separated text without quotes. When it returns false, values may hold the cells
// read so far, so the caller must fill it again and not use it.
bool read_unquoted(const ColumnLayout& layout, std::string_view text, RowValues& values) {
  values.filled = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  const std::size_t columns = layout.field_at.size();
  bool any_text = false;
  for (std::size_t column = 0; column < columns; ++column) {
    const std::uint8_t field = layout.field_at[column];
    const char* cell_end;
    // No field is read from this column, so its text is skipped to the next comma and may hold
    // anything.
    if (field == ColumnLayout::passes_through) {
      const void* comma = std::memchr(p, ',', static_cast<std::size_t>(end - p));
      cell_end = comma != nullptr ? static_cast<const char*>(comma) : end;
    } else if (p == end || *p == ',') {
      cell_end = p;  // empty: no value
    } else {
      double number;
      cell_end = parse_plain_decimal(p, end, number);
      // The number has to fill its cell: if parsing stops before a comma or the end, what is left
      // makes the row unfit for this path.
      if (cell_end == nullptr || (cell_end != end && *cell_end != ',')) {
        return false;
      }
      values.set(static_cast<Field>(field), number);
    }
    any_text = any_text || cell_end != p;
    const bool last = column + 1 == columns;
    // With three columns, "1,2" reaches the end at the second, which is not the last, and
    // "1,2,3,4" still has a comma after the third; both return false.
    if (last ? cell_end != end : cell_end == end) {
      return false;  // more or fewer cells than the header
    }
    p = cell_end + 1;
  }
  return any_text;
}

// The first failed check gives the message. The melt is overwritten on the way, so after an error
// the request must not be computed.
std::optional<RowError> make_request(const ColumnLayout& layout, const RowValues& row,
                                     RowRequest& request) {
  // The table's columns decide, not the row: where there is a T_K column, an empty cell in it is
  // an error even if T_C is filled.
  const Field temperature = layout.has(Field::t_k) ? Field::t_k : Field::t_c;
  const Field pressure = layout.has(Field::p_kbar) ? Field::p_kbar : Field::p_bar;
  if (!row.has(temperature)) {
    return at(layout, temperature, "the temperature is empty");
  }
  if (!row.has(pressure)) {
    return at(layout, pressure, "the pressure is empty");
  }

  MeltInput& melt = request.melt;
  melt = MeltInput{};
  // 1200 in T_C becomes 1473.15 K, and 2000 in P_bar becomes 2 kbar.
  melt.temperature_k = temperature == Field::t_k ? row[Field::t_k] : row[Field::t_c] + 273.15;
  melt.pressure_kbar = pressure == Field::p_kbar ? row[Field::p_kbar] : row[Field::p_bar] / 1000.0;
  // Zero itself passes. 0.5 bar is 0.0005 kbar and is refused, while 1 bar is exactly the limit
  // and is accepted.
  if (melt.pressure_kbar > 0.0 && melt.pressure_kbar < 0.001) {
    return at(layout, pressure, "a pressure above 0 and below 0.001 kbar is refused");
  }
  // Every value is read whether its cell was filled or not: RowValues keeps the numbers of the
  // previous row, so the empty ones are masked to 0 here.
  const auto wt = [&row](Field field) { return row.has(field) ? row[field] : 0.0; };
  melt.h2o_total_wt = wt(Field::h2o);
  melt.sio2_wt = wt(Field::sio2);
  melt.tio2_wt = wt(Field::tio2);
  melt.al2o3_wt = wt(Field::al2o3);
  melt.feo_total_wt = wt(Field::feot);
  melt.fe2o3_wt = wt(Field::fe2o3);
  melt.feo_wt = wt(Field::feo);
  melt.mno_wt = wt(Field::mno);
  melt.mgo_wt = wt(Field::mgo);
  melt.cao_wt = wt(Field::cao);
  melt.na2o_wt = wt(Field::na2o);
  melt.k2o_wt = wt(Field::k2o);
  melt.p2o5_wt = wt(Field::p2o5);
  melt.delta_nno = wt(Field::dnno);
  melt.delta_fmq = wt(Field::dfmq);

  const bool nno = row.has(Field::dnno);
  const bool fmq = row.has(Field::dfmq);
  if (nno && fmq) {
    return RowError{0, "both DNNO and DFMQ are filled: give one offset"};
  }
  if (nno || fmq) {
    // The iron split reads FeOT alone; a row that gives its iron only as Fe2O3 and FeO would
    // silently be computed as iron-free.
    if (!row.has(Field::feot) && (row.has(Field::fe2o3) || row.has(Field::feo))) {
      return at(layout, Field::feot,
                "FeOT is empty: a row with an offset takes its iron from FeOT, not from Fe2O3 "
                "and FeO");
    }
    request.calculation = nno ? Calculation::iron_split_nno : Calculation::iron_split_fmq;
    return std::nullopt;
  }
  if (!row.has(Field::fe2o3) || !row.has(Field::feo)) {
    return RowError{0, "nothing to compute: give DNNO or DFMQ (with FeOT), or both Fe2O3 and FeO"};
  }
  // Both cells are known to be filled by now, so a zero was written in the table and is not the
  // mask's substitute for an empty cell.
  if (melt.fe2o3_wt == 0.0) {
    return at(layout, Field::fe2o3, "Fe2O3 is zero: the oxygen fugacity needs Fe2O3 and FeO");
  }
  if (melt.feo_wt == 0.0) {
    return at(layout, Field::feo, "FeO is zero: the oxygen fugacity needs Fe2O3 and FeO");
  }
  request.calculation = Calculation::fugacity;
  return std::nullopt;
}

std::optional<RowError> read_row(const ColumnLayout& layout,
                                 const std::vector<std::string_view>& cells, RowRequest& request) {
  RowValues values;
  if (std::optional<RowError> error = read_cells(layout, cells, values)) {
    return error;
  }
  return make_request(layout, values, request);
}

RedoxState compute(const RowRequest& request) {
  switch (request.calculation) {
    case Calculation::iron_split_nno:
      return iron_redox_state(request.melt, OxygenBuffer::NNO);
    case Calculation::iron_split_fmq:
      return iron_redox_state(request.melt, OxygenBuffer::FMQ);
    // Leaves the switch for the return below, so that every path returns a value.
    case Calculation::fugacity:
      break;
  }
  return oxygen_fugacity(request.melt);
}

}  // namespace meltredox::batch
