// The C interface: thin conversions onto the C++ calls, so both give the same bits.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>

#include "meltredox/meltredox.h"
#include "meltredox/meltredox.hpp"

namespace {

using namespace meltredox;

Melt melt_of(const meltredox_melt& m) {
  return {m.sio2_wt, m.tio2_wt, m.al2o3_wt, m.mno_wt,  m.mgo_wt,
          m.cao_wt,  m.na2o_wt, m.k2o_wt,   m.p2o5_wt, m.h2o_wt};
}

Conditions conditions_of(const meltredox_conditions& c) {
  return {c.temperature_k, c.pressure_kbar};
}

meltredox_status store(const Result& r, meltredox_result* out) {
  out->status = static_cast<int>(r.status);
  out->problem_quantity = static_cast<int>(r.problem.quantity);
  out->problem_kind = static_cast<int>(r.problem.kind);
  out->newton_steps = r.newton_steps;
  out->fe2o3_wt = r.fe2o3_wt;
  out->feo_wt = r.feo_wt;
  out->fe3_fet = r.fe3_fet;
  out->ferrous_ferric_ratio = r.ferrous_ferric_ratio;
  out->log_fo2 = r.log_fo2;
  out->log_fo2_nno = r.log_fo2_nno;
  out->log_fo2_fmq = r.log_fo2_fmq;
  out->delta_nno = r.delta_nno;
  out->delta_fmq = r.delta_fmq;
  out->k_pol = r.k_pol;
  out->o_bridging = r.o_bridging;
  out->o_non_bridging = r.o_non_bridging;
  out->o_free = r.o_free;
  out->hydroxyl = r.hydroxyl;
  out->structural_term = r.structural_term;
  out->k18 = r.k18;
  out->k19 = r.k19;
  out->k20 = r.k20;
  out->k21 = r.k21;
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
  in.sio2_wt = input->sio2_wt;
  in.tio2_wt = input->tio2_wt;
  in.al2o3_wt = input->al2o3_wt;
  in.mno_wt = input->mno_wt;
  in.mgo_wt = input->mgo_wt;
  in.cao_wt = input->cao_wt;
  in.na2o_wt = input->na2o_wt;
  in.k2o_wt = input->k2o_wt;
  in.p2o5_wt = input->p2o5_wt;
  in.h2o_wt = input->h2o_wt;
  in.feot_wt = input->feot_wt;
  in.fe2o3_wt = input->fe2o3_wt;
  in.feo_wt = input->feo_wt;
  in.fe3_fet = input->fe3_fet;
  in.temperature_k = input->temperature_k;
  in.pressure_kbar = input->pressure_kbar;
  in.offset = input->offset;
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
  out.fe2o3_wt = output->fe2o3_wt;
  out.feo_wt = output->feo_wt;
  out.fe3_fet = output->fe3_fet;
  out.ferrous_ferric_ratio = output->ferrous_ferric_ratio;
  out.log_fo2 = output->log_fo2;
  out.log_fo2_nno = output->log_fo2_nno;
  out.log_fo2_fmq = output->log_fo2_fmq;
  out.delta_nno = output->delta_nno;
  out.delta_fmq = output->delta_fmq;
  out.k_pol = output->k_pol;
  out.o_bridging = output->o_bridging;
  out.o_non_bridging = output->o_non_bridging;
  out.o_free = output->o_free;
  out.hydroxyl = output->hydroxyl;
  out.structural_term = output->structural_term;
  out.k18 = output->k18;
  out.k19 = output->k19;
  out.k20 = output->k20;
  out.k21 = output->k21;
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
  if (quantity >= 0 && quantity <= static_cast<int>(Quantity::offset) && kind >= 0 &&
      kind <= static_cast<int>(ProblemKind::unknown_buffer)) {
    text = describe({static_cast<Quantity>(quantity), static_cast<ProblemKind>(kind)});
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
