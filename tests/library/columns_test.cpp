// The column call: every row as the one-melt call gives it, whatever the thread count, with
// each row choosing its calculation from what it gives.

#include <gtest/gtest.h>
#include <meltredox/meltredox.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <meltredox/meltredox.hpp>
#include <random>
#include <vector>

#include "tests/library/melts.hpp"

namespace {

using namespace meltredox;

// Runs generated and hand-written tables through the column calls and compares the rows with a
// reference: the one-melt calls, calculate_row or a list of expected problems. Table and Output
// own the vectors, and their columns() only lend pointers, so both must outlive the call that uses
// them. The one-thread output is checked against the one-melt calls first and then serves as the
// reference for other thread counts. Doubles are compared by bit pattern, because == would call a
// refused row's NaN different from itself and would take 0.0 and -0.0 as equal.
std::uint64_t bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

// A table of generated rows in every direction, with some refused ones among them.
struct Table {
  // Every vector gets one entry per row, with NaN for a value not given; columns() takes the row
  // count from t alone, so a vector left shorter would be read past its end.
  std::vector<double> sio2, tio2, al2o3, mno, mgo, cao, na2o, k2o, p2o5, h2o;
  std::vector<double> feot, fe2o3, feo, fe3, t, p, offset;
  std::vector<Buffer> buffer;

  explicit Table(std::size_t n) {
    // The fixed seed repeats the same rows in every run. Each u(random) call advances the
    // generator, so adding or moving a draw changes all the values after it.
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
      sio2.push_back(40.0 + 35.0 * u(random));
      tio2.push_back(3.0 * u(random));
      al2o3.push_back(10.0 + 10.0 * u(random));
      mno.push_back(0.3 * u(random));
      mgo.push_back(15.0 * u(random));
      cao.push_back(14.0 * u(random));
      na2o.push_back(5.0 * u(random));
      k2o.push_back(5.0 * u(random));
      p2o5.push_back(u(random));
      h2o.push_back(i % 17 == 0 ? -1.0 : 6.0 * u(random));  // some refused rows
      t.push_back(1000.0 + 700.0 * u(random));
      p.push_back(i % 23 == 0 ? NAN : 20.0 * u(random));  // some without pressure
      const double nan = NAN;
      // The calculation cycles with period 3 and the buffer below with period 2, so offset rows
      // meet both buffers: rows 0 and 6 use NNO, rows 3 and 9 FMQ.
      switch (i % 3) {
        case 0:  // the split at an offset
          feot.push_back(2.0 + 12.0 * u(random));
          fe2o3.push_back(nan);
          feo.push_back(nan);
          fe3.push_back(nan);
          offset.push_back(-4.0 + 8.0 * u(random));
          break;
        case 1:  // the fugacity of Fe2O3 and FeO
          feot.push_back(nan);
          fe2o3.push_back(0.2 + 3.0 * u(random));
          feo.push_back(2.0 + 10.0 * u(random));
          fe3.push_back(nan);
          offset.push_back(nan);
          break;
        default:  // the fugacity of a measured Fe3+/ΣFe
          feot.push_back(2.0 + 12.0 * u(random));
          fe2o3.push_back(nan);
          feo.push_back(nan);
          fe3.push_back(0.02 + 0.6 * u(random));
          offset.push_back(nan);
      }
      buffer.push_back(i % 2 == 0 ? Buffer::NNO : Buffer::FMQ);
    }
  }

  // The pointers stay valid only while the table lives and its vectors do not grow.
  InputColumns columns() const {
    InputColumns in;
    in.rows = t.size();
    in.sio2_wt = sio2.data();
    in.tio2_wt = tio2.data();
    in.al2o3_wt = al2o3.data();
    in.mno_wt = mno.data();
    in.mgo_wt = mgo.data();
    in.cao_wt = cao.data();
    in.na2o_wt = na2o.data();
    in.k2o_wt = k2o.data();
    in.p2o5_wt = p2o5.data();
    in.h2o_wt = h2o.data();
    in.feot_wt = feot.data();
    in.fe2o3_wt = fe2o3.data();
    in.feo_wt = feo.data();
    in.fe3_fet = fe3.data();
    in.temperature_k = t.data();
    in.pressure_kbar = p.data();
    in.offset = offset.data();
    in.buffers = buffer.data();
    return in;
  }

  // The same row through the one-melt calls.
  Result one_melt(std::size_t i) const {
    // The values go in by position, so this order must follow Melt's fields, with MnO before MgO.
    const Melt melt{sio2[i], tio2[i], al2o3[i], mno[i],  mgo[i],
                    cao[i],  na2o[i], k2o[i],   p2o5[i], h2o[i]};
    const Conditions at{t[i], p[i]};
    // The choice goes by what is not NaN. FeOT cannot decide it, since both the offset rows and
    // the Fe3+/ΣFe rows give it.
    if (!std::isnan(offset[i])) {
      return iron_split(melt, feot[i], at, {buffer[i], offset[i]});
    }
    if (!std::isnan(fe3[i])) {
      return oxygen_fugacity(melt, Iron::ferric_fraction(feot[i], fe3[i]), at);
    }
    return oxygen_fugacity(melt, Iron::split(fe2o3[i], feo[i]), at);
  }
};

struct Output {
  std::vector<Status> status;
  std::vector<ProblemKind> kind;
  std::vector<double> fe2o3, fe3, log_fo2, dfmq, o_free, k21;

  // The vectors get their full length here because the column call writes through bare pointers
  // and cannot grow them.
  explicit Output(std::size_t n)
      : status(n), kind(n), fe2o3(n), fe3(n), log_fo2(n), dfmq(n), o_free(n), k21(n) {}

  // Not const, since the call writes through these pointers. Result columns not named here are
  // simply not asked for.
  ResultColumns columns() {
    ResultColumns out;
    out.status = status.data();
    out.problem_kind = kind.data();
    out.fe2o3_wt = fe2o3.data();
    out.fe3_fet = fe3.data();
    out.log_fo2 = log_fo2.data();
    out.delta_fmq = dfmq.data();
    out.o_free = o_free.data();
    out.k21 = k21.data();
    return out;
  }
};

TEST(Columns, EveryRowAsTheOneMeltCallForAnyThreadCount) {
  const Table table(20000);
  Output single(table.t.size());
  calculate_columns(table.columns(), single.columns(), 1);
  std::size_t refused = 0;
  for (std::size_t i = 0; i < table.t.size(); ++i) {
    // For a row without pressure r is only a placeholder: the branch below continues before
    // reading it.
    const Result r = std::isnan(table.p[i]) ? Result{} : table.one_melt(i);
    if (std::isnan(table.p[i])) {
      ASSERT_EQ(single.status[i], Status::invalid_input);
      // Rows whose index is a multiple of 391 (17 × 23), such as row 0, have negative water as
      // well as no pressure; this requires the missing pressure to be the problem reported.
      ASSERT_EQ(single.kind[i], ProblemKind::missing);
      ++refused;
      continue;
    }
    ASSERT_EQ(single.status[i], r.status) << i;
    ASSERT_EQ(single.kind[i], r.problem.kind) << i;
    ASSERT_EQ(bits(single.fe2o3[i]), bits(r.fe2o3_wt)) << i;
    ASSERT_EQ(bits(single.log_fo2[i]), bits(r.log_fo2)) << i;
    ASSERT_EQ(bits(single.k21[i]), bits(r.k21)) << i;
    refused += r.status == Status::invalid_input;
  }
  // The planted rows alone make 1995: 1177 with negative water plus 870 without pressure, less 52
  // that have both. The bounds make sure that refusals are present yet leave most rows computed.
  EXPECT_GT(refused, 1000u);
  EXPECT_LT(refused, 3000u);

  // 7 does not divide 20000 (7 × 2857 = 19999), so the rows cannot be shared out evenly; 0 names
  // no particular thread count and must still give the same bits.
  for (const unsigned threads : {2u, 7u, 0u}) {
    Output many(table.t.size());
    calculate_columns(table.columns(), many.columns(), threads);
    EXPECT_EQ(many.status, single.status) << threads;
    for (std::size_t i = 0; i < table.t.size(); ++i) {
      ASSERT_EQ(bits(many.dfmq[i]), bits(single.dfmq[i])) << threads << " threads, row " << i;
      ASSERT_EQ(bits(many.o_free[i]), bits(single.o_free[i])) << threads << " threads, row " << i;
    }
  }
}

TEST(Columns, RowsSayWhatTheyLack) {
  const double nan = NAN;
  const double t[] = {1473.15, 1473.15, 1473.15, 1473.15, 1473.15, nan};
  const double p[] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  const double feot[] = {nan, nan, nan, nan, 10.0, 10.0};
  const double fe2o3[] = {1.6, nan, 1.6, nan, nan, nan};
  const double fe3[] = {nan, nan, nan, 0.2, nan, nan};
  const double offset[] = {0.0, 0.0, nan, nan, nan, 0.0};
  // No oxide column is set, yet the problems expected below concern iron and temperature, so these
  // must be reported ahead of an empty composition.
  InputColumns in;
  in.rows = 6;
  in.temperature_k = t;
  in.pressure_kbar = p;
  in.feot_wt = feot;
  in.fe2o3_wt = fe2o3;
  in.fe3_fet = fe3;
  in.offset = offset;
  // Entry i belongs to row i. Rows 0 and 1 both lack FeOT for their offset, but row 0 gives Fe2O3,
  // so it is told that the split needs total iron, not merely that a value is missing.
  const Problem expected[] = {
      {Quantity::feot, ProblemKind::needs_total_iron},  // an offset with Fe2O3 only
      {Quantity::feot, ProblemKind::missing},           // an offset without any iron
      {Quantity::feo, ProblemKind::missing},            // Fe2O3 without FeO
      {Quantity::feot, ProblemKind::missing},           // Fe3+/ΣFe without FeOT
      {Quantity::none, ProblemKind::needs_iron_state},  // FeOT alone
      {Quantity::temperature, ProblemKind::missing},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    const Result r = calculate_row(in, i);
    EXPECT_EQ(r.status, Status::invalid_input) << i;
    EXPECT_EQ(r.problem, expected[i]) << i;
  }
}

// A byte that is no buffer refuses the rows that read it, in the per-row codes and the single
// buffer alike; a row without an offset does not read it.
TEST(Columns, CodesThatAreNoBufferRefuseTheirRows) {
  const double nan = NAN;
  const double sio2[] = {50.0, 50.0, 50.0, 50.0, 50.0, 50.0};
  const double mgo[] = {8.0, 8.0, 8.0, 8.0, 8.0, 8.0};
  const double t[] = {1473.15, 1473.15, 1473.15, 1473.15, 1473.15, 1473.15};
  const double p[] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  const double feot[] = {10.0, 10.0, 10.0, 10.0, 10.0, nan};
  const double fe2o3[] = {nan, nan, nan, nan, nan, 1.6};
  const double feo[] = {nan, nan, nan, nan, nan, 8.4};
  const double offset[] = {0.5, 0.5, 0.5, 0.5, 0.5, nan};
  // Plain bytes, so that values without an enumerator can be placed in the column; row 5 has such
  // a code too, but no offset.
  const std::uint8_t codes[] = {0, 1, 2, 7, 255, 9};
  InputColumns in;
  in.rows = 6;
  in.sio2_wt = sio2;
  in.mgo_wt = mgo;
  in.feot_wt = feot;
  in.fe2o3_wt = fe2o3;
  in.feo_wt = feo;
  in.temperature_k = t;
  in.pressure_kbar = p;
  in.offset = offset;
  // This needs Buffer to be one byte wide; with a wider type the rows would read each other's
  // codes and run past the array.
  in.buffers = reinterpret_cast<const Buffer*>(codes);
  Output out(6);
  calculate_columns(in, out.columns(), 1);
  // Only the two oxides that have columns are given. The equal bits below require absent columns
  // to count the same as the fields left at Melt's defaults.
  const Melt b{.sio2_wt = 50.0, .mgo_wt = 8.0};
  // These must be the 1473.15 K and 1 kbar of the arrays above, or the bits would not agree.
  const Conditions at = test::basalt_conditions();
  const Result nno = iron_split(b, 10.0, at, {Buffer::NNO, 0.5});
  const Result fmq = iron_split(b, 10.0, at, {Buffer::FMQ, 0.5});
  EXPECT_EQ(out.status[0], Status::converged);
  EXPECT_EQ(bits(out.fe2o3[0]), bits(nno.fe2o3_wt));
  EXPECT_EQ(bits(out.fe2o3[1]), bits(fmq.fe2o3_wt));
  for (std::size_t i = 2; i < 5; ++i) {
    EXPECT_EQ(out.status[i], Status::invalid_input) << i;
    EXPECT_EQ(out.kind[i], ProblemKind::unknown_buffer) << i;
    EXPECT_TRUE(std::isnan(out.fe2o3[i])) << i;
  }
  EXPECT_EQ(out.status[5], Status::converged);

  // With no per-row codes, each row with an offset falls back on the single buffer.
  in.buffers = nullptr;
  for (const std::uint8_t code : {std::uint8_t{2}, std::uint8_t{255}}) {
    in.buffer = static_cast<Buffer>(code);
    // A fresh Output for each code, so no result of an earlier call can satisfy the checks.
    Output single(6);
    calculate_columns(in, single.columns(), 1);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(single.kind[i], ProblemKind::unknown_buffer) << int{code} << ", row " << i;
    }
    EXPECT_EQ(single.status[5], Status::converged) << int{code};
  }
}

// The C interface: the same bits, and the same refusals, as the C++ calls.
TEST(CInterface, SameBitsAsTheCppCalls) {
  const Melt b = test::basalt();
  // Filled by position: the C record has the same field order as Melt.
  const meltredox_melt melt{b.sio2_wt, b.tio2_wt, b.al2o3_wt, b.mno_wt,  b.mgo_wt,
                            b.cao_wt,  b.na2o_wt, b.k2o_wt,   b.p2o5_wt, b.h2o_wt};
  const meltredox_conditions at{1473.15, 1.0};
  meltredox_result r;
  EXPECT_EQ(meltredox_iron_split(&melt, 10.0, &at, MELTREDOX_FMQ, 0.5, &r), MELTREDOX_CONVERGED);
  const Result cpp = iron_split(b, 10.0, test::basalt_conditions(), {Buffer::FMQ, 0.5});
  EXPECT_EQ(bits(r.fe2o3_wt), bits(cpp.fe2o3_wt));
  EXPECT_EQ(bits(r.o_non_bridging), bits(cpp.o_non_bridging));
  EXPECT_EQ(bits(r.k20), bits(cpp.k20));

  EXPECT_EQ(meltredox_oxygen_fugacity_from_ferric_fraction(&melt, 10.0, 0.2, &at, &r),
            MELTREDOX_CONVERGED);
  EXPECT_EQ(bits(r.delta_nno),
            bits(oxygen_fugacity(b, Iron::ferric_fraction(10.0, 0.2), test::basalt_conditions())
                     .delta_nno));

  // FeO is given but Fe2O3 is 0, which leaves no ratio of the two to compute a fugacity from.
  EXPECT_EQ(meltredox_oxygen_fugacity(&melt, 0.0, 8.4, &at, &r), MELTREDOX_INVALID_INPUT);
  // Deliberately too short: 16 bytes hold the 15 characters of "Fe2O3 is zero: " and the
  // terminator.
  char why[16];
  const std::size_t length =
      meltredox_describe_problem(r.problem_quantity, r.problem_kind, why, sizeof why);
  // The returned length is that of the whole sentence, not of the part that fitted, so a caller
  // can tell that the text was cut and how much room it needs.
  EXPECT_EQ(length, describe({Quantity::fe2o3, ProblemKind::zero_ferric_iron}).size());
  EXPECT_STREQ(why, "Fe2O3 is zero: ");  // cut to the buffer, terminated
  EXPECT_TRUE(std::isnan(r.delta_nno));

  EXPECT_STREQ(meltredox_status_name(MELTREDOX_STEP_LIMIT), "step_limit");
  EXPECT_STREQ(meltredox_status_name(42), "unknown");
  // A null melt is reported through the ordinary status, whereas the column call below answers
  // null records with its own return code, -1.
  EXPECT_EQ(meltredox_iron_split(nullptr, 10.0, &at, MELTREDOX_NNO, 0.0, &r),
            MELTREDOX_INVALID_INPUT);
  EXPECT_EQ(meltredox_calculate_columns(nullptr, nullptr, 1), -1);
}

TEST(CInterface, ColumnCall) {
  const Table table(3000);
  const InputColumns cpp_in = table.columns();
  std::vector<std::uint8_t> buffers(table.buffer.size());
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    // Each code is translated by name, so the test does not assume that Buffer and the C constants
    // have the same numbers.
    buffers[i] = table.buffer[i] == Buffer::NNO ? MELTREDOX_NNO : MELTREDOX_FMQ;
  }
  // The empty braces zero the record, so whatever is not assigned below is null or 0.
  meltredox_input_columns in{};
  in.rows = cpp_in.rows;
  // The C call reads the very arrays behind cpp_in, so a difference in results can only come from
  // the interface or the call, not from the data.
  in.sio2_wt = cpp_in.sio2_wt;
  in.tio2_wt = cpp_in.tio2_wt;
  in.al2o3_wt = cpp_in.al2o3_wt;
  in.mno_wt = cpp_in.mno_wt;
  in.mgo_wt = cpp_in.mgo_wt;
  in.cao_wt = cpp_in.cao_wt;
  in.na2o_wt = cpp_in.na2o_wt;
  in.k2o_wt = cpp_in.k2o_wt;
  in.p2o5_wt = cpp_in.p2o5_wt;
  in.h2o_wt = cpp_in.h2o_wt;
  in.feot_wt = cpp_in.feot_wt;
  in.fe2o3_wt = cpp_in.fe2o3_wt;
  in.feo_wt = cpp_in.feo_wt;
  in.fe3_fet = cpp_in.fe3_fet;
  in.temperature_k = cpp_in.temperature_k;
  in.pressure_kbar = cpp_in.pressure_kbar;
  in.offset = cpp_in.offset;
  in.buffers = buffers.data();
  std::vector<std::uint8_t> status(in.rows);
  std::vector<double> log_fo2(in.rows);
  // Only two result columns are requested; the others stay null and are skipped.
  meltredox_result_columns out{};
  out.status = status.data();
  out.log_fo2 = log_fo2.data();
  ASSERT_EQ(meltredox_calculate_columns(&in, &out, 4), 0);
  for (std::size_t i = 0; i < in.rows; ++i) {
    // calculate_row also covers the rows without pressure, so here, unlike in the comparison with
    // one_melt, no row needs separate treatment.
    const Result r = calculate_row(cpp_in, i);
    // The cast compares raw numbers, so the C++ statuses must keep the same codes as the bytes
    // that C callers read.
    ASSERT_EQ(status[i], static_cast<std::uint8_t>(r.status)) << i;
    ASSERT_EQ(bits(log_fo2[i]), bits(r.log_fo2)) << i;
  }
}

}  // namespace
