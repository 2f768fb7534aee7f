#include "batch/melt_row.hpp"

#include <array>
#include <cstdint>

#include "batch/decimal_cell.hpp"

namespace meltredox::batch {

namespace {

// The values of one row by field, with a bit for each cell that held a number.
struct RowValues {
  std::array<double, field_count> value{};
  std::uint32_t filled = 0;

  double operator[](Field field) const { return value[static_cast<std::size_t>(field)]; }
  bool has(Field field) const { return (filled >> static_cast<unsigned>(field)) & 1U; }
};

RowError at(const ColumnLayout& layout, Field field, std::string reason) {
  const std::size_t column = layout.column_of[static_cast<std::size_t>(field)];
  return {column == ColumnLayout::absent ? 0 : column + 1, std::move(reason)};
}

std::string count_mismatch(std::size_t cells, std::size_t header) {
  return "the row has " + std::to_string(cells) + " cells, the header " + std::to_string(header);
}

}  // namespace

std::string printable(std::string_view text) {
  constexpr std::size_t shown = 40;
  std::size_t end = text.size();
  if (end > shown) {
    end = shown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
      --end;  // do not cut a UTF-8 character in two
    }
  }
  std::string out;
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
  if (end < text.size()) {
    out += "...";
  }
  return out;
}

std::string quote_cell(std::string_view cell) {
  std::string quoted(1, '"');
  quoted += printable(cell);
  quoted += '"';
  return quoted;
}

std::optional<RowError> read_row(const ColumnLayout& layout,
                                 const std::vector<std::string_view>& cells, RowRequest& request) {
  if (cells.size() != layout.names.size()) {
    return RowError{0, count_mismatch(cells.size(), layout.names.size())};
  }
  RowValues row;
  for (const ReadColumn& read : layout.read) {
    const std::string_view cell = cells[read.column];
    double& value = row.value[static_cast<std::size_t>(read.field)];
    switch (parse_decimal(cell, value)) {
      case NumberFault::none:
        row.filled |= 1U << static_cast<unsigned>(read.field);
        break;
      case NumberFault::empty:
        break;
      case NumberFault::not_a_number:
        return RowError{read.column + 1, quote_cell(cell) + " is not a number"};
      case NumberFault::out_of_range:
        return RowError{read.column + 1, quote_cell(cell) + " is out of the range of a double"};
    }
  }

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
  melt.temperature_k = temperature == Field::t_k ? row[Field::t_k] : row[Field::t_c] + 273.15;
  melt.pressure_kbar = pressure == Field::p_kbar ? row[Field::p_kbar] : row[Field::p_bar] / 1000.0;
  if (melt.pressure_kbar > 0.0 && melt.pressure_kbar < 0.001) {
    return at(layout, pressure, "a pressure above 0 and below 0.001 kbar is refused");
  }
  melt.h2o_total_wt = row[Field::h2o];
  melt.sio2_wt = row[Field::sio2];
  melt.tio2_wt = row[Field::tio2];
  melt.al2o3_wt = row[Field::al2o3];
  melt.feo_total_wt = row[Field::feot];
  melt.fe2o3_wt = row[Field::fe2o3];
  melt.feo_wt = row[Field::feo];
  melt.mno_wt = row[Field::mno];
  melt.mgo_wt = row[Field::mgo];
  melt.cao_wt = row[Field::cao];
  melt.na2o_wt = row[Field::na2o];
  melt.k2o_wt = row[Field::k2o];
  melt.p2o5_wt = row[Field::p2o5];
  melt.delta_nno = row[Field::dnno];
  melt.delta_fmq = row[Field::dfmq];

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
  if (melt.fe2o3_wt == 0.0) {
    return at(layout, Field::fe2o3, "Fe2O3 is zero: the oxygen fugacity needs Fe2O3 and FeO");
  }
  if (melt.feo_wt == 0.0) {
    return at(layout, Field::feo, "FeO is zero: the oxygen fugacity needs Fe2O3 and FeO");
  }
  request.calculation = Calculation::fugacity;
  return std::nullopt;
}

RedoxState compute(const RowRequest& request) {
  switch (request.calculation) {
    case Calculation::iron_split_nno:
      return iron_redox_state(request.melt, OxygenBuffer::NNO);
    case Calculation::iron_split_fmq:
      return iron_redox_state(request.melt, OxygenBuffer::FMQ);
    case Calculation::fugacity:
      break;
  }
  return oxygen_fugacity(request.melt);
}

}  // namespace meltredox::batch
