// The worked examples to the last bit. The expected bits come from the independent Python
// implementation in tests/oracle (written from the model's equations alone), so a wrong order of
// evaluation or an unwidened single-precision coefficient shows here even without Python.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>

#include "app/record_calculations.hpp"
#include "tests/redox/model_state.hpp"
#include "tests/redox/worked_example_input.hpp"

namespace meltredox::console {
namespace {

using test::worked_example_input;

// One row of a test's table. Its numbers are copies taken from a finished state, and `quantity`
// points to a string literal, which outlives the row.
struct Bits {
  const char* quantity;
  double computed;
  // Written as hexadecimal literals, which give a double exactly, where a decimal one could be
  // rounded on reading: 0x1.1b609f6fe89c0p-1 is about 1.106943 / 2 = 0.5534715.
  double expected;
};

// Compares with == and no tolerance, so one differing last bit fails, and so does a NaN on either
// side. A failure doesn't end the test: the table's remaining rows are still checked.
void expect_bits(const Bits& b) {
  // The %a text of a double needs a sign, "0x1.", 13 hex digits and an exponent such as p-1022,
  // about 25 characters with the terminator, so 40 hold it whole.
  char computed[40];
  std::snprintf(computed, sizeof computed, "%a", b.computed);
  char expected[40];
  std::snprintf(expected, sizeof expected, "%a", b.expected);
  EXPECT_EQ(b.computed, b.expected) << b.quantity << ": " << computed << " instead of " << expected;
}

// The split takes the oxygen fugacity from the buffer and finds the iron from it. The input sets
// no NNO offset, and log_fo2 is expected to have the very bits of log_fo2_nno. The expected
// delta_fmq is exactly log_fo2 - log_fo2_fmq, about -7.692016 + 8.348586 = 0.65657.
TEST(ReferenceBits, IronSplitWorkedExample) {
  const redox::RedoxState s = test::iron_redox_state(worked_example_input(), Buffer::NNO);
  const redox::RedoxEvaluation& e = s.evaluation;
  // The element type is spelled out because a range-for can't deduce it from nested braces. The
  // rows run from the oxygen species to the results, so the first mismatch reported helps to find
  // the step that changed.
  for (const Bits& b : std::initializer_list<Bits>{
           {"k_pol", e.k_pol, 0x1.4cfaf7da91706p-7},
           {"initial_o_bridging", e.species_before_hydroxyl.o_bridging, 0x1.15549b8e331f8p-1},
           {"initial_o_non_bridging", e.species_before_hydroxyl.o_non_bridging,
            0x1.e63ab9b506497p-1},
           {"initial_o_free", e.species_before_hydroxyl.o_free, 0x1.1534de2437250p-6},
           {"gross_cation_total", e.gross_cation_total, 0x1.270bb14facf68p+0},
           {"hydroxyl", e.hydroxyl, 0x1.8826819e989cep-7},
           {"o_bridging", e.species.o_bridging, 0x1.1864e8917050cp-1},
           {"o_non_bridging", e.species.o_non_bridging, 0x1.e01a1fae8be70p-1},
           {"o_free", e.species.o_free, 0x1.773e7e8bdd4c0p-6},
           {"structural_term", e.structural_term, 0x1.bacdc19987477p-8},
           {"anion_total", e.anion_total, 0x1.550297e0c5b62p-5},
           {"cation_total", e.cation_total, 0x1.23fb644c6fc54p+0},
           {"free_oxygen_fraction", e.free_oxygen_fraction, 0x1.19b327ce1bb14p-1},
           {"k18", e.k18, 0x1.9118dd7dc96c4p+4},
           {"k19", e.k19, 0x1.06d96a73c568ap+7},
           {"k20", e.k20, 0x1.075ef80c6a48fp-3},
           {"k21", e.k21, 0x1.204c3a5d3aa6ep+0},
           {"redox_denominator", e.redox_denominator, 0x1.1b609f6fe89c0p-1},
           {"log_fo2_nno", s.log_fo2_nno, -0x1.ec49ff24e745ap+2},
           {"log_fo2_fmq", s.log_fo2_fmq, -0x1.0b279d00f1d9dp+3},
           {"log_fo2", s.log_fo2, -0x1.ec49ff24e745ap+2},
           {"ferrous_ferric_ratio", s.ferrous_ferric_ratio, 0x1.7012e62b31bf5p+2},
           {"fe2o3_wt", s.fe2o3_wt, 0x1.9e8155821d865p+0},
           {"feo_wt", s.feo_wt, 0x1.0c2fd54fbc4f4p+3},
           {"delta_fmq", s.delta_fmq, 0x1.5029d6e7e3700p-1},
       }) {
    expect_bits(b);
  }
}

// Here the iron is typed and the fugacity is found. With molar masses of about 71.84 and 159.69,
// the ratio is (8.4 / 71.84) / (2 * 1.6 / 159.69), about 5.83. This iron differs a little from the
// split at NNO, and the melt terms move with it, while k18 to k21 and both buffers keep the bits
// of the test above: temperature and pressure are the same.
TEST(ReferenceBits, FugacityWorkedExample) {
  const redox::RedoxState s = test::oxygen_fugacity_state(worked_example_input());
  const redox::RedoxEvaluation& e = s.evaluation;
  for (const Bits& b : std::initializer_list<Bits>{
           {"k_pol", e.k_pol, 0x1.07df09ccf82b0p-7},
           {"initial_o_bridging", e.species_before_hydroxyl.o_bridging, 0x1.19511d75ce77dp-1},
           {"initial_o_non_bridging", e.species_before_hydroxyl.o_non_bridging,
            0x1.e61a7a2a1ba3ap-1},
           {"initial_o_free", e.species_before_hydroxyl.o_free, 0x1.b0e5696102580p-7},
           {"gross_cation_total", e.gross_cation_total, 0x1.28eb1d10b3b33p+0},
           {"hydroxyl", e.hydroxyl, 0x1.88f54e2dc4d3dp-7},
           {"o_bridging", e.species.o_bridging, 0x1.1c6308122a018p-1},
           {"o_non_bridging", e.species.o_non_bridging, 0x1.dff6a4f164905p-1},
           {"o_free", e.species.o_free, 0x1.3ab0083bf2610p-6},
           {"structural_term", e.structural_term, 0x1.b53c7a6fb22a2p-8},
           {"anion_total", e.anion_total, 0x1.363ce6f760aabp-5},
           {"cation_total", e.cation_total, 0x1.25d9327458299p+0},
           {"free_oxygen_fraction", e.free_oxygen_fraction, 0x1.03abfac105ab8p-1},
           {"k18", e.k18, 0x1.9118dd7dc96c4p+4},
           {"k19", e.k19, 0x1.06d96a73c568ap+7},
           {"k20", e.k20, 0x1.075ef80c6a48fp-3},
           {"k21", e.k21, 0x1.204c3a5d3aa6ep+0},
           {"redox_denominator", e.redox_denominator, 0x1.0bedf4809b2fap-1},
           {"log_fo2_nno", s.log_fo2_nno, -0x1.ec49ff24e745ap+2},
           {"log_fo2_fmq", s.log_fo2_fmq, -0x1.0b279d00f1d9dp+3},
           {"log_fo2", s.log_fo2, -0x1.eb797c545cf8dp+2},
           {"ferrous_ferric_ratio", s.ferrous_ferric_ratio, 0x1.75689f3b32d8bp+2},
           {"delta_nno", s.delta_nno, 0x1.a105a11499a00p-7},
           {"delta_fmq", s.delta_fmq, 0x1.56aded6c35d68p-1},
       }) {
    expect_bits(b);
  }
}

// A wet andesite at another temperature and pressure, split at an FMQ offset: a second melt
// shows orders of evaluation that happen to round alike in the basalt.
TEST(ReferenceBits, IronSplitOfAWetAndesiteAtFmq) {
  // Built from a default MeltInput, not from the worked basalt, so no value of that melt carries
  // over. fe2o3_wt and feo_wt stay unset because the split derives them from feo_total_wt.
  MeltInput m;
  m.pressure_kbar = 2.5;
  m.temperature_k = 1323.15;
  m.h2o_total_wt = 4.0;
  m.sio2_wt = 60.0;
  m.tio2_wt = 0.9;
  m.al2o3_wt = 17.0;
  m.feo_total_wt = 6.5;
  m.mno_wt = 0.12;
  m.mgo_wt = 3.0;
  m.cao_wt = 6.0;
  m.na2o_wt = 3.8;
  m.k2o_wt = 1.5;
  m.p2o5_wt = 0.25;
  m.delta_fmq = 0.7;
  // Buffer::FMQ makes delta_fmq the offset that counts: the expected log_fo2 of about -9.4845 lies
  // 0.7 above a buffer at about -10.1845. The expected iron weights add up to the typed total,
  // 0.9014 + 5.5986 = 6.5.
  const redox::RedoxState s = test::iron_redox_state(m, Buffer::FMQ);
  const redox::RedoxEvaluation& e = s.evaluation;
  for (const Bits& b : std::initializer_list<Bits>{
           {"hydroxyl", e.hydroxyl, 0x1.24bb411f7fb58p-5},
           {"structural_term", e.structural_term, 0x1.505ff7657d103p-8},
           {"free_oxygen_fraction", e.free_oxygen_fraction, 0x1.da214a267aa13p-2},
           {"redox_denominator", e.redox_denominator, 0x1.7b3c8ec1b4b4bp-2},
           {"log_fo2", s.log_fo2, -0x1.2f8158045ee93p+3},
           {"ferrous_ferric_ratio", s.ferrous_ferric_ratio, 0x1.b9a8b7ee1e5c2p+2},
           {"fe2o3_wt", s.fe2o3_wt, 0x1.cd872974159d6p-1},
           {"feo_wt", s.feo_wt, 0x1.664f1ad17d4c5p+2},
       }) {
    expect_bits(b);
  }
}

}  // namespace
}  // namespace meltredox::console
