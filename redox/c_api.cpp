// The C interface: thin conversions onto the C++ calls, so both give the same bits.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>

#include "meltredox/meltredox.h"
#include "meltredox/meltredox.hpp"
#include "redox/column_ranges.hpp"

namespace {

using namespace meltredox;

Melt melt_of(const meltredox_melt& m) {
  Melt melt;
#define MELTREDOX_COPY(member, ...) melt.member = m.member;
  MELTREDOX_MELT_CONTENTS(MELTREDOX_COPY)
#undef MELTREDOX_COPY
  return melt;
}

Conditions conditions_of(const meltredox_conditions& c) {
  return {c.temperature_k, c.pressure_kbar};
}

meltredox_status store(const Result& r, meltredox_result* out) {
  out->status = static_cast<int>(r.status);
  out->problem_quantity = static_cast<int>(r.problem.quantity);
  out->problem_kind = static_cast<int>(r.problem.kind);
  out->newton_steps = r.newton_steps;
#define MELTREDOX_COPY(member, ...) out->member = r.member;
  MELTREDOX_RESULT_NUMBERS(MELTREDOX_COPY)
#undef MELTREDOX_COPY
  return static_cast<meltredox_status>(r.status);
}

// A C caller may pass any integer for a buffer. Every code that is no buffer stays one that the
// validation refuses (the byte 255 for those beyond a byte), never taken for FMQ.
Buffer buffer_of(long long code) {
  return static_cast<Buffer>(code >= 0 && code <= UINT8_MAX ? code : UINT8_MAX);
}

meltredox_status null_argument(meltredox_result* out) {
  if (out != nullptr) {
    Result refused;
    refused.status = Status::invalid_input;
    return store(refused, out);
  }
  return MELTREDOX_INVALID_INPUT;
}

}  // namespace

extern "C" {

meltredox_status meltredox_iron_split(const meltredox_melt* melt, double feot_wt,
                                      const meltredox_conditions* conditions,
                                      meltredox_buffer buffer, double offset,
                                      meltredox_result* result) {
  if (melt == nullptr || conditions == nullptr || result == nullptr) {
    return null_argument(result);
  }
  // Read as its bytes: the C side may pass any value of the enum's underlying type, which C++
  // may not even load as the enum (its range is that of its enumerators).
  std::underlying_type_t<meltredox_buffer> code;
  static_assert(sizeof code == sizeof buffer);
  std::memcpy(&code, &buffer, sizeof code);
  return store(iron_split(melt_of(*melt), feot_wt, conditions_of(*conditions),
                          {buffer_of(static_cast<long long>(code)), offset}),
               result);
}

meltredox_status meltredox_oxygen_fugacity(const meltredox_melt* melt, double fe2o3_wt,
                                           double feo_wt, const meltredox_conditions* conditions,
                                           meltredox_result* result) {
  if (melt == nullptr || conditions == nullptr || result == nullptr) {
    return null_argument(result);
  }
  return store(
      oxygen_fugacity(melt_of(*melt), Iron::split(fe2o3_wt, feo_wt), conditions_of(*conditions)),
      result);
}

meltredox_status meltredox_oxygen_fugacity_from_ferric_fraction(
    const meltredox_melt* melt, double feot_wt, double fe3_fet,
    const meltredox_conditions* conditions, meltredox_result* result) {
  if (melt == nullptr || conditions == nullptr || result == nullptr) {
    return null_argument(result);
  }
  return store(oxygen_fugacity(melt_of(*melt), Iron::ferric_fraction(feot_wt, fe3_fet),
                               conditions_of(*conditions)),
               result);
}

int meltredox_calculate_columns(const meltredox_input_columns* input,
                                const meltredox_result_columns* output, unsigned threads) {
  if (input == nullptr || output == nullptr) {
    return -1;
  }
  if (input->rows > 0 && (input->temperature_k == nullptr || input->pressure_kbar == nullptr)) {
    return -1;
  }
  InputColumns in;
  in.rows = input->rows;
#define MELTREDOX_COPY(member, ...) in.member = input->member;
  MELTREDOX_INPUTS(MELTREDOX_COPY)
#undef MELTREDOX_COPY
  // Buffer is a one-byte enum with NNO = 0 and FMQ = 1, as meltredox_buffer; a byte that is
  // neither is refused in the rows that read it.
  static_assert(sizeof(Buffer) == sizeof(std::uint8_t));
  in.buffers = reinterpret_cast<const Buffer*>(input->buffers);
  in.buffer = buffer_of(input->buffer);

  ResultColumns out;
  static_assert(sizeof(Status) == 1 && sizeof(Quantity) == 1 && sizeof(ProblemKind) == 1);
  out.status = reinterpret_cast<Status*>(output->status);
  out.problem_quantity = reinterpret_cast<Quantity*>(output->problem_quantity);
  out.problem_kind = reinterpret_cast<ProblemKind*>(output->problem_kind);
  out.newton_steps = output->newton_steps;
#define MELTREDOX_COPY(member, ...) out.member = output->member;
  MELTREDOX_RESULT_NUMBERS(MELTREDOX_COPY)
#undef MELTREDOX_COPY
  switch (redox::column_ranges(in, out)) {
    case redox::ColumnRanges::apart:
      break;
    case redox::ColumnRanges::overlapping:
      return -3;
    case redox::ColumnRanges::beyond_memory:
      return -1;
  }
  try {
    calculate_columns(in, out, threads);
  } catch (const std::exception&) {
    return -2;  // a thread could not be started
  }
  return 0;
}

const char* meltredox_status_name(int status) {
  if (status < 0 || status > static_cast<int>(Status::invalid_input)) {
    return "unknown";
  }
  // Every name is a literal, so its view is terminated.
  return to_string(static_cast<Status>(status)).data();
}

size_t meltredox_describe_problem(int quantity, int kind, char* buffer, size_t size) {
  std::string text;
  // Codes beyond a byte would wrap onto known ones.
  if (quantity >= 0 && quantity <= UINT8_MAX && kind >= 0 && kind <= UINT8_MAX) {
    const auto q = static_cast<Quantity>(quantity);
    const auto k = static_cast<ProblemKind>(kind);
    if (is_known(q) && is_known(k)) {
      text = describe({q, k});
    }
  }
  if (buffer != nullptr && size > 0) {
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return text.size();
}

const char* meltredox_version(void) {
  return version.data();
}

}  // extern "C"
