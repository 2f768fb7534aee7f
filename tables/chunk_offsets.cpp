// The oxygen fugacity of a row as the library takes it: an offset above the model's own NNO or
// FMQ. A table may give it so (DNNO, DFMQ), against Frost's (1991) buffers as the Python tools
// report them (DQFM_Frost91, DNNO_Frost91), or as log10 fO2 itself (an experiment's imposed
// fugacity); the last three become the same fugacity above the model's buffer at the row's T and P.

#include <cmath>
#include <limits>

#include "tables/chunk.hpp"
#include "tables/fugacity_offsets.hpp"

namespace meltredox::tables {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::string list_names(const std::vector<Field>& fields) {
  std::string text = fields.size() == 2 ? "both " : "";
  for (std::size_t k = 0; k < fields.size(); ++k) {
    text += k == 0 ? "" : (k + 1 == fields.size() ? " and " : ", ");
    text += field_name(fields[k]);
  }
  return text;
}

}  // namespace

void ChunkCalculator::prepare_offsets(const ChunkInput& in) {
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

Field ChunkCalculator::offset_field(std::size_t row) const {
  if (converts_offsets()) {
    const std::uint8_t k = row_offset_[row];
    return k != no_offset ? offset_fields_[k] : offset_fields_.front();
  }
  const bool nno_row = input_.offset != nullptr && !std::isnan(input_.offset[row]) &&
                       (input_.buffers != nullptr ? input_.buffers[row] == Buffer::NNO
                                                  : input_.buffer == Buffer::NNO);
  return nno_row ? Field::dnno : Field::dfmq;
}

std::string ChunkCalculator::offset_clash(const ChunkInput& in, std::size_t row) const {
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
