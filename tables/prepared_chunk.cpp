// A chunk read once for every stage: units, empty cells, offsets, the Python tools' Fe3+/ΣFe of
// 0, and each row's kind, iron and melt.

#include "tables/prepared_chunk.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "models/molar_masses.hpp"
#include "tables/chunk.hpp"
#include "tables/fugacity_offsets.hpp"

namespace meltredox::tables {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool given(const double* column, std::size_t row) {
  return column != nullptr && !std::isnan(column[row]);
}

std::string list_names(const std::vector<Field>& fields) {
  std::string text = fields.size() == 2 ? "both " : "";
  for (std::size_t k = 0; k < fields.size(); ++k) {
    text += k == 0 ? "" : (k + 1 == fields.size() ? " and " : ", ");
    text += field_name(fields[k]);
  }
  return text;
}

}  // namespace

void PreparedChunk::prepare(const TableLayout& layout, const ChunkInput& in) {
  rows_ = in.rows;
  input_ = InputColumns{};
  input_.rows = in.rows;
  prepare_contents(layout, in);
  prepare_offsets(in);
  prepare_fraction(in);
  prepare_rows();
}

void PreparedChunk::prepare_contents(const TableLayout& layout, const ChunkInput& in) {
  const std::size_t n = in.rows;
  // An empty content cell is 0 wt%, as an absent column is; the library takes NaN as an error.
  for (const Field field : melt_fields()) {
    const double* source = in.column[index(field)];
    const double*& taken = content_[index(field)];
    taken = source;
    if (source != nullptr && std::any_of(source, source + n, [](double x) { return x != x; })) {
      std::vector<double>& out = converted_[index(field)];
      out.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        out[i] = std::isnan(source[i]) ? 0.0 : source[i];
      }
      taken = out.data();
    }
    input_.*info(field).library_input().column = taken;  // most: read where they are
  }
  // The iron and the offsets: NaN is "not given in this row", which chooses the calculation.
  for (const Field field : fields_of(Role::iron)) {
    input_.*info(field).library_input().column = in.column[index(field)];
  }

  const auto converted = [&](Field field, double (*convert)(double, Unit),
                             Unit library_unit) -> const double* {
    const double* source = in.column[index(field)];
    const Unit unit = layout.unit_of[index(field)];
    if (source == nullptr || unit == library_unit) {
      return source;
    }
    std::vector<double>& out = converted_[index(field)];
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = convert(source[i], unit);
    }
    return out.data();
  };
  input_.temperature_k = converted(Field::temperature, to_kelvin, Unit::kelvin);
  input_.pressure_kbar = converted(Field::pressure, to_kbar, Unit::kbar);
}

// The oxygen fugacity of a row as the library takes it: an offset above the model's own NNO or
// FMQ. A table may give it so (DNNO, DFMQ), against Frost's (1991) buffers as the Python tools
// report them (DQFM_Frost91, DNNO_Frost91), or as log10 fO2 itself (an experiment's imposed
// fugacity); the last three become the same fugacity above the model's buffer at the row's T and
// P.
void PreparedChunk::prepare_offsets(const ChunkInput& in) {
  const std::size_t n = in.rows;
  offset_fields_.clear();
  bool converted = false;
  for (const Field field : fields_of(Role::offset)) {
    if (in.column[index(field)] != nullptr) {
      offset_fields_.push_back(field);
      converted = converted || (field != Field::dnno && field != Field::dfmq);
    }
  }
  row_offset_.clear();
  const double* nno = in.column[index(Field::dnno)];
  const double* fmq = in.column[index(Field::dfmq)];
  if (!converted) {
    // DNNO and DFMQ are the library's own offsets: handed over as they are.
    if (nno != nullptr && fmq != nullptr) {
      offset_.resize(n);
      buffers_.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const bool use_nno = !std::isnan(nno[i]);
        offset_[i] = use_nno ? nno[i] : fmq[i];
        buffers_[i] = use_nno ? Buffer::NNO : Buffer::FMQ;
      }
      input_.offset = offset_.data();
      input_.buffers = buffers_.data();
    } else {
      input_.offset = nno != nullptr ? nno : fmq;
      input_.buffer = nno != nullptr ? Buffer::NNO : Buffer::FMQ;
    }
    return;
  }
  offset_.assign(n, nan);
  buffers_.assign(n, Buffer::FMQ);
  row_offset_.assign(n, no_offset);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < offset_fields_.size(); ++k) {
      const Field field = offset_fields_[k];
      const double value = in.column[index(field)][i];
      if (std::isnan(value)) {
        continue;
      }
      const double t = input_.temperature_k != nullptr ? input_.temperature_k[i] : nan;
      const double p = input_.pressure_kbar != nullptr ? input_.pressure_kbar[i] : nan;
      const LibraryOffset converted_offset = library_offset(field, value, t, p);
      // Without a temperature or pressure there is no buffer: the row stays an offset row and
      // is refused for what it lacks.
      offset_[i] = std::isfinite(converted_offset.offset) || !std::isfinite(value)
                       ? converted_offset.offset
                       : value;
      buffers_[i] = converted_offset.buffer;
      row_offset_[i] = static_cast<std::uint8_t>(k);
      break;
    }
  }
  input_.offset = offset_.data();
  input_.buffers = buffers_.data();
}

// The Python tools write a Fe3+/ΣFe of 0 where a table has no value: it is read as not given.
void PreparedChunk::prepare_fraction(const ChunkInput& in) {
  zero_fraction_rows_ = 0;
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

void PreparedChunk::prepare_rows() {
  const std::size_t n = rows_;
  kind_.resize(n);
  total_iron_.resize(n);
  melts_.resize(n);
  model_fraction_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const RowKind kind = given(input_.offset, i)    ? RowKind::iron_split
                         : given(input_.fe3_fet, i) ? RowKind::fugacity_of_fraction
                                                    : RowKind::fugacity_of_split;
    kind_[i] = kind;
    // A row that lacks the columns of its kind is refused by the library; its iron is then
    // never read.
    double feot = nan;
    double fraction = nan;
    if (kind != RowKind::fugacity_of_split) {
      feot = input_.feot_wt != nullptr ? input_.feot_wt[i] : nan;
      fraction = kind == RowKind::fugacity_of_fraction ? input_.fe3_fet[i] : nan;
    } else if (input_.fe2o3_wt != nullptr && input_.feo_wt != nullptr) {
      feot = models::total_iron_as_feo(input_.fe2o3_wt[i], input_.feo_wt[i]);
      const double ferric = input_.fe2o3_wt[i] * 2.0 / models::molar_mass::fe2o3;
      const double ferrous = input_.feo_wt[i] / models::molar_mass::feo;
      fraction = ferric / (ferric + ferrous);
    }
    model_fraction_[i] = fraction;
    total_iron_[i] = feot;
    melts_[i] = {content(Field::sio2, i),  content(Field::tio2, i),
                 content(Field::al2o3, i), feot,
                 content(Field::mno, i),   content(Field::mgo, i),
                 content(Field::cao, i),   content(Field::na2o, i),
                 content(Field::k2o, i),   content(Field::p2o5, i)};
  }
}

Field PreparedChunk::offset_field(std::size_t row) const {
  if (converts_offsets()) {
    const std::uint8_t k = row_offset_[row];
    return k != no_offset ? offset_fields_[k] : offset_fields_.front();
  }
  const bool nno_row =
      given(input_.offset, row) && (input_.buffers != nullptr ? input_.buffers[row] == Buffer::NNO
                                                              : input_.buffer == Buffer::NNO);
  return nno_row ? Field::dnno : Field::dfmq;
}

std::string PreparedChunk::offset_clash(const ChunkInput& in, std::size_t row) const {
  if (offset_fields_.size() < 2) {
    return {};
  }
  std::vector<Field> filled;
  for (const Field field : offset_fields_) {
    if (!std::isnan(in.column[index(field)][row])) {
      filled.push_back(field);
    }
  }
  if (filled.size() < 2) {
    return {};
  }
  return list_names(filled) + " are filled: give one offset";
}

}  // namespace meltredox::tables
