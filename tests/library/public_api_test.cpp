// The public API as a user of the installed package calls it: the same bits as the calculations
// the console runs, honest statuses, and the problems of an input in words.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <meltredox/meltredox.hpp>
#include <string>

#include "app/record_calculations.hpp"
#include "tests/library/melts.hpp"
#include "tests/redox/model_state.hpp"
#include "tests/redox/worked_example_input.hpp"

namespace {

using namespace meltredox;

// Without a precision argument to_chars writes the fewest digits that read back as the same
// double, so comparing its text with a literal is a test of the bits. Such text takes at most 24
// characters, as in -2.2250738585072014e-308, so 32 are enough. No terminating zero is written;
// the returned pointer marks the end.
std::string shortest(double x) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

// Every number of a result against the console's calculation of the same melt, to the bit.
void expect_same_bits(const Result& r, const redox::RedoxState& s) {
  const redox::RedoxEvaluation& e = s.evaluation;
  // The position in this list is the number printed on a mismatch: 0 to 8 are the iron, fugacity
  // and buffer values of the state, 9 (k_pol) to 18 (k21) the intermediate values of its
  // evaluation. Inserting a pair shifts the numbers of those after it.
  const std::pair<double, double> pairs[] = {{r.fe2o3_wt, s.fe2o3_wt},
                                             {r.feo_wt, s.feo_wt},
                                             {r.fe3_fet, s.ferric_fraction},
                                             {r.ferrous_ferric_ratio, s.ferrous_ferric_ratio},
                                             {r.log_fo2, s.log_fo2},
                                             {r.log_fo2_nno, s.log_fo2_nno},
                                             {r.log_fo2_fmq, s.log_fo2_fmq},
                                             {r.delta_nno, s.delta_nno},
                                             {r.delta_fmq, s.delta_fmq},
                                             {r.k_pol, e.k_pol},
                                             {r.o_bridging, e.species.o_bridging},
                                             {r.o_non_bridging, e.species.o_non_bridging},
                                             {r.o_free, e.species.o_free},
                                             {r.hydroxyl, e.hydroxyl},
                                             {r.structural_term, e.structural_term},
                                             {r.k18, e.k18},
                                             {r.k19, e.k19},
                                             {r.k20, e.k20},
                                             {r.k21, e.k21}};
  int field = 0;
  for (const auto& [a, b] : pairs) {
    // Comparing as integers is stricter than == on doubles, since 0.0 and -0.0 differ, and it also
    // lets two NaNs with the same bits match, which == would reject. EXPECT rather than ASSERT
    // lets one run report every field that differs.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b))
        << "field " << field;
    ++field;
  }
  EXPECT_EQ(r.newton_steps, e.newton.steps);
}

TEST(PublicApi, WorkedExampleToTheBit) {
  // The iron goes in as FeOT with an offset of 0 from NNO, so the fugacity is the buffer's own
  // value and the calculation has to find Fe2O3 and FeO.
  const Result split =
      iron_split(test::basalt(), 10.0, test::basalt_conditions(), {Buffer::NNO, 0.0});
  EXPECT_EQ(split.status, Status::converged);
  // The literal ties the result to a fixed number. The comparison with the console below would
  // still pass if a change moved both calculations by the same amount.
  EXPECT_EQ(shortest(split.fe2o3_wt), "1.6191609804787046");
  EXPECT_EQ(split.problem, Problem{});
  expect_same_bits(split,
                   test::iron_redox_state(meltredox::test::worked_example_input(), Buffer::NNO));

  // The opposite direction: the iron is already divided and the fugacity is the unknown, so no
  // offset is passed.
  const Result fugacity =
      oxygen_fugacity(test::basalt(), Iron::split(1.6, 8.4), test::basalt_conditions());
  EXPECT_EQ(fugacity.status, Status::converged);
  expect_same_bits(fugacity, test::oxygen_fugacity_state(meltredox::test::worked_example_input()));
  // Given oxides must come back exactly as entered, which is why == is used; a detour through
  // moles or a fraction could change the last bit.
  EXPECT_EQ(fugacity.fe2o3_wt, 1.6);
  EXPECT_EQ(fugacity.feo_wt, 8.4);
}

TEST(PublicApi, BothBuffersAndBothDirectionsOverVariedMelts) {
  for (int i = 0; i < meltredox::test::varied_input_count; ++i) {
    // A copy for this round, because the offset is written into it below. The library's melt and
    // conditions are taken from the same values, so both sides start from identical doubles.
    console::MeltInput m = meltredox::test::varied_input(i);
    const Melt melt = test::melt_of(m);
    const Conditions at{m.temperature_k, m.pressure_kbar};
    // The console input carries its offset as a field while the library takes it as an argument,
    // so both must be set to the same value. -1.25 has an exact binary form.
    m.delta_fmq = -1.25;
    expect_same_bits(iron_split(melt, m.feo_total_wt, at, {Buffer::FMQ, -1.25}),
                     test::iron_redox_state(m, Buffer::FMQ));
    // With nullopt in place of an offset, calculate goes from the divided iron to the fugacity.
    // The console input still holds -1.25 here, so a match also requires that the offset has no
    // influence in this direction.
    expect_same_bits(calculate(melt, Iron::split(m.fe2o3_wt, m.feo_wt), at, std::nullopt),
                     test::oxygen_fugacity_state(m));
  }
}

// A measured Fe3+/ΣFe becomes a split that conserves the iron; the model's own fraction of that
// split is the measured one, to rounding.
TEST(PublicApi, FugacityFromAMeasuredFerricFraction) {
  const Conditions at = test::basalt_conditions();
  // The fractions reach from strongly reduced to strongly oxidised iron, all strictly inside 0 and
  // 1, because the end points leave one of the two oxides at zero and are refused.
  for (const double phi : {0.05, 0.1619, 0.5, 0.9}) {
    const Result r = oxygen_fugacity(test::basalt(), Iron::ferric_fraction(10.0, phi), at);
    ASSERT_EQ(r.status, Status::converged) << phi;
    // The fraction is turned into oxide masses and back, which rounds a few times; 1e-15 allows
    // about nine units in the last place at 0.9.
    EXPECT_NEAR(r.fe3_fet, phi, 1e-15);
    EXPECT_EQ(r.feo_wt, 10.0 * (1.0 - phi));
    // One Fe2O3 holds two Fe, so its molar mass is divided by that of two FeO. For phi = 0.5 and
    // 10 wt% FeOT this gives 5 wt% FeO and about 5.557 wt% Fe2O3. The grouping matters: == holds
    // only if the library multiplies and divides in this order.
    EXPECT_EQ(r.fe2o3_wt, (10.0 * phi) * (159.69 / (2.0 * 71.846)));
    // Entering the two oxides directly must be the same as entering the fraction they came from,
    // to the bit, since the same pair of doubles reaches the model.
    const Result same = oxygen_fugacity(test::basalt(), Iron::split(r.fe2o3_wt, r.feo_wt), at);
    EXPECT_EQ(same.log_fo2, r.log_fo2);
  }
  // The split at an offset and the fugacity of its own Fe3+/ΣFe meet again, to within what the
  // model's two evaluations of the structure differ by (all iron as FeO for the split, the iron
  // as divided for the fugacity).
  const Result split = iron_split(test::basalt(), 10.0, at, {Buffer::FMQ, 1.0});
  const Result back =
      oxygen_fugacity(test::basalt(), Iron::ferric_fraction(10.0, split.fe3_fet), at);
  // Only the fraction was handed on, so the offset of 1.0 has to be recovered from the melt; a
  // value between 0.9 and 1.1 is accepted.
  EXPECT_NEAR(back.delta_fmq, 1.0, 0.1);
}

TEST(PublicApi, DefaultResultIsUnsetEverywhere) {
  const Result r;
  EXPECT_EQ(r.status, Status::not_computed);
  EXPECT_FALSE(has_results(r.status));
  for (const double x : {r.fe2o3_wt, r.feo_wt, r.fe3_fet, r.log_fo2, r.delta_nno, r.delta_fmq,
                         r.k_pol, r.o_free, r.hydroxyl, r.k18, r.k21}) {
    // A number not yet computed is NaN rather than 0, because 0 could be read as a real amount or
    // offset. It needs isnan, as a NaN is not equal even to itself.
    EXPECT_TRUE(std::isnan(x));
  }
}

// One input that must be refused, with the answer expected from validate, describe and calculate.
// The table fills it by position, so the order of the fields is part of every row.
struct Refusal {
  const char* what;
  Melt melt;
  Iron iron;
  Conditions at;
  // An offset asks for the iron split, nullopt for the fugacity. The same iron can be right for
  // one and refused for the other: Iron::total(10) is accepted with an offset but not without one.
  std::optional<Fugacity> fugacity;
  Problem first;
  const char* words;
};

TEST(PublicApi, RefusedInputsSayWhy) {
  const Melt b = test::basalt();
  const Conditions at = test::basalt_conditions();
  const Fugacity nno{Buffer::NNO, 0.0};
  // The altered melts differ from the basalt in one oxide, so the expected problem can only come
  // from that entry.
  Melt negative_sio2 = b;
  negative_sio2.sio2_wt = -1.0;
  Melt nan_water = b;
  nan_water.h2o_wt = NAN;
  // Values sit just outside a limit or well past it: 0.0005 kbar is half a bar against the minimum
  // of 1 bar (0.001 kbar), and an offset of 20 exceeds the 15 allowed. Quantity::none marks
  // refusals that no single entry explains, such as an empty composition.
  const Refusal cases[] = {
      {"zero temperature",
       b,
       Iron::total(10),
       {0.0, 1.0},
       nno,
       {Quantity::temperature, ProblemKind::temperature_not_positive},
       "the temperature must be above 0 K"},
      {"infinite temperature",
       b,
       Iron::total(10),
       {INFINITY, 1.0},
       nno,
       {Quantity::temperature, ProblemKind::not_finite},
       "temperature is not a finite number"},
      {"negative pressure",
       b,
       Iron::total(10),
       {1473.15, -1.0},
       nno,
       {Quantity::pressure, ProblemKind::negative},
       "pressure is negative"},
      {"pressure below 1 bar",
       b,
       Iron::total(10),
       {1473.15, 0.0005},
       nno,
       {Quantity::pressure, ProblemKind::pressure_below_minimum},
       "a pressure above 0 and below 0.001 kbar is refused"},
      {"negative oxide",
       negative_sio2,
       Iron::total(10),
       at,
       nno,
       {Quantity::sio2, ProblemKind::negative},
       "SiO2 is negative"},
      {"NaN water",
       nan_water,
       Iron::total(10),
       at,
       std::nullopt,
       {Quantity::h2o, ProblemKind::not_finite},
       "H2O is not a finite number"},
      {"offset far off",
       b,
       Iron::total(10),
       at,
       Fugacity{Buffer::FMQ, 20.0},
       {Quantity::offset, ProblemKind::offset_out_of_range},
       "the offset is more than 15 log units from the buffer"},
      {"split at an offset",
       b,
       Iron::split(1.6, 8.4),
       at,
       nno,
       {Quantity::feot, ProblemKind::needs_total_iron},
       "the iron split at an imposed oxygen fugacity takes its iron from FeOT, not from Fe2O3 "
       "and FeO"},
      {"fugacity of total iron",
       b,
       Iron::total(10),
       at,
       std::nullopt,
       {Quantity::none, ProblemKind::needs_iron_state},
       "nothing to compute: give an offset (with FeOT), or Fe2O3 and FeO, or FeOT and Fe3+/ΣFe"},
      {"no ferric iron",
       b,
       Iron::split(0.0, 8.4),
       at,
       std::nullopt,
       {Quantity::fe2o3, ProblemKind::zero_ferric_iron},
       "Fe2O3 is zero: the oxygen fugacity needs Fe2O3 and FeO"},
      {"no ferrous iron",
       b,
       Iron::split(1.6, 0.0),
       at,
       std::nullopt,
       {Quantity::feo, ProblemKind::zero_ferrous_iron},
       "FeO is zero: the oxygen fugacity needs Fe2O3 and FeO"},
      {"fraction of 1",
       b,
       Iron::ferric_fraction(10, 1.0),
       at,
       std::nullopt,
       {Quantity::fe3_fet, ProblemKind::fraction_out_of_range},
       "Fe3+/ΣFe must lie above 0 and below 1: a molar fraction, not a percentage (36 % is 0.36)"},
      {"fraction without iron",
       b,
       Iron::ferric_fraction(0, 0.2),
       at,
       std::nullopt,
       {Quantity::feot, ProblemKind::no_iron},
       "FeOT is zero: the oxygen fugacity needs iron"},
      {"a byte that is no buffer",
       b,
       Iron::total(10),
       at,
       Fugacity{static_cast<Buffer>(7), 0.0},
       {Quantity::offset, ProblemKind::unknown_buffer},
       "the offset's buffer is neither NNO nor FMQ"},
      {"empty melt",
       Melt{},
       Iron::total(0.0),
       at,
       nno,
       {Quantity::none, ProblemKind::empty_composition},
       "the composition is empty: every oxide and the water are 0"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Problem> problems = validate(c.melt, c.iron, c.at, c.fugacity);
    // front() on an empty vector is undefined, so the test has to stop here if nothing was
    // reported. That also leaves the later rows unrun.
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front(), c.first);
    EXPECT_EQ(describe(problems.front()), c.words);
    // calculate must refuse by itself, without validate being called first, and report the same
    // problem that validate lists first.
    const Result r = calculate(c.melt, c.iron, c.at, c.fugacity);
    EXPECT_EQ(r.status, Status::invalid_input);
    EXPECT_EQ(r.problem, c.first);
    EXPECT_TRUE(std::isnan(r.fe2o3_wt) && std::isnan(r.log_fo2) && std::isnan(r.k18));
  }
  // The counterpart to the table: the unaltered basalt with total iron and an NNO offset brings no
  // problem at all.
  EXPECT_TRUE(validate(b, Iron::total(10), at, nno).empty());
  // Every problem, not only the first.
  Melt two = negative_sio2;
  two.k2o_wt = -0.1;
  // Three independent faults, SiO2 at -1, K2O at -0.1 and a temperature of -5 K, must give exactly
  // three entries, so none hides another and none is reported twice.
  EXPECT_EQ(validate(two, Iron::total(10), {-5.0, 1.0}, nno).size(), 3u);
}

// Inputs that pass every check can still drive the arithmetic out of range: pure silica ends its
// polymerisation solve a hair below zero non-bridging oxygen. No such result is "converged".
TEST(PublicApi, NonFiniteResultIsNeverConverged) {
  const Melt silica{.sio2_wt = 100.0};
  // An FeOT of 0 is accepted for a split at an offset, so this input gets past the checks and
  // fails in the arithmetic: not_finite, not invalid_input. A ferric fraction of zero iron, by
  // contrast, is refused beforehand.
  const Result r = iron_split(silica, 0.0, test::basalt_conditions(), {Buffer::NNO, 0.0});
  EXPECT_EQ(r.status, Status::not_finite);
  EXPECT_EQ(r.problem.kind, ProblemKind::result_not_finite);
  EXPECT_TRUE(std::isnan(r.fe2o3_wt));
  const Melt huge{.sio2_wt = 1e300, .al2o3_wt = 15.0};
  const Result h = iron_split(huge, 10.0, test::basalt_conditions(), {Buffer::NNO, 0.0});
  // The status is left open on purpose of range: a finite converged result passes, and so does a
  // status other than converged. Only converged together with a non-finite Fe2O3 fails.
  EXPECT_FALSE(h.status == Status::converged && !std::isfinite(h.fe2o3_wt));
}

TEST(PublicApi, NamesOfStatusesAndQuantities) {
  EXPECT_EQ(to_string(Status::converged), "converged");
  EXPECT_EQ(to_string(Status::step_limit), "step_limit");
  EXPECT_EQ(to_string(Status::vanishing_derivative), "vanishing_derivative");
  EXPECT_EQ(to_string(Status::not_finite), "not_finite");
  EXPECT_EQ(to_string(Status::invalid_input), "invalid_input");
  // The comparison is byte by byte, so the sigma here must be encoded as it is in the library's
  // own text.
  EXPECT_EQ(to_string(Quantity::fe3_fet), "Fe3+/ΣFe");
  EXPECT_EQ(describe({Quantity::feot, ProblemKind::missing}), "FeOT is not given");
}

}  // namespace

namespace {

using namespace meltredox;

// The published models through the public header: by name, both ways, and the Frost buffers.
TEST(PublishedModels, ByNameBothWays) {
  const std::vector<std::string_view> names = published_model_names();
  // A failed count stops the test before front() is used.
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names.front(), "KC91");
  const Melt b = test::basalt();
  const Conditions at = test::basalt_conditions();
  for (const std::string_view name : names) {
    // -7.692016 is log fO2 of the NNO buffer at 1473.15 K and 1 kbar, the conditions of the
    // basalt, so the models are compared at the fugacity of the worked example.
    const double phi = published_ferric_fraction(name, b, 10.0, at, -7.692016);
    EXPECT_GT(phi, 0.1) << name;
    EXPECT_LT(phi, 0.25) << name;
    // The second function must undo the first: the fraction just obtained leads back to the
    // fugacity it was computed from, within 1e-12 log units.
    EXPECT_NEAR(published_log_fo2(name, b, 10.0, at, phi), -7.692016, 1e-12) << name;
  }
  // Names are matched without regard to case, and the spelling must not affect the number, hence
  // ==.
  EXPECT_EQ(published_ferric_fraction("kc91", b, 10.0, at, -8.0),
            published_ferric_fraction("KC91", b, 10.0, at, -8.0));
  // An unknown name gives NaN instead of falling back to a model with a similar name.
  EXPECT_TRUE(std::isnan(published_ferric_fraction("KC93", b, 10.0, at, -8.0)));
  // QFM at 1 bar: A/T + B.
  EXPECT_NEAR(log_fo2_qfm_frost91({1473.15, 0.001}), -25096.3 / 1473.15 + 8.735, 1e-12);
  // 0.001 kbar is 1 bar, where only A/T + B is left. For NNO that is -16.9229 + 9.36, about
  // -7.5629.
  EXPECT_NEAR(log_fo2_nno_frost91({1473.15, 0.001}), -24930.0 / 1473.15 + 9.36, 1e-12);
}

}  // namespace
