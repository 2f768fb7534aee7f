#include "model/buffers.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "tests/composition/rounds_to.hpp"

namespace meltredox::model {
namespace {

using test::RoundsTo;

// At 1000 K log10 T is exactly 3, so only the coefficients and the order of evaluation decide
// the last bits; the values hold only with the single-precision coefficients.
TEST(Buffers, ExactAtOneThousandKelvinWithoutPressure) {
  EXPECT_EQ(log_fo2_nno(1000.0, 0.0), -15.593000338554383);
  EXPECT_EQ(log_fo2_fmq(1000.0, 0.0), -16.441002221912143);
}

TEST(Buffers, PublishedValuesAtMagmaticTemperature) {
  struct Case {
    double pressure_kbar;
    const char* nno;
    const char* fmq;
  };
  for (const Case& c : {Case{0.0, "-7.725063", "-8.410394"}, Case{1.0, "-7.692016", "-8.348586"},
                        Case{10.0, "-7.394595", "-7.792306"}}) {
    SCOPED_TRACE(c.pressure_kbar);
    EXPECT_TRUE(RoundsTo(c.nno, log_fo2_nno(1473.15, c.pressure_kbar)));
    EXPECT_TRUE(RoundsTo(c.fmq, log_fo2_fmq(1473.15, c.pressure_kbar)));
  }
  EXPECT_TRUE(RoundsTo("0.685", log_fo2_nno(1473.15, 0.0) - log_fo2_fmq(1473.15, 0.0)));
  EXPECT_TRUE(RoundsTo("0.398", log_fo2_nno(1473.15, 10.0) - log_fo2_fmq(1473.15, 10.0)));
  // The offset that turns an NNO-relative fugacity into an FMQ-relative one at 1 kbar.
  EXPECT_TRUE(RoundsTo("0.656569", log_fo2_nno(1473.15, 1.0) - log_fo2_fmq(1473.15, 1.0)));
}

// Pressure enters in GPa: per kbar NNO rises by 45/T + 0.0025 and FMQ by 94/T - 0.002.
TEST(Buffers, LinearInPressure) {
  for (const double t : {900.0, 1473.15, 2000.0}) {
    SCOPED_TRACE(t);
    for (const double p : {1.0, 5.0, 30.0}) {
      EXPECT_NEAR((log_fo2_nno(t, p) - log_fo2_nno(t, 0.0)) / p, 45.0 / t + 0.0025, 1e-9);
      EXPECT_NEAR((log_fo2_fmq(t, p) - log_fo2_fmq(t, 0.0)) / p, 94.0 / t - 0.002, 1e-9);
    }
  }
}

// The paired evaluation shares log10 T only; every other operation is the single buffer's.
TEST(Buffers, BothAtOnceGiveTheBitsOfEach) {
  for (const double t : {0.0, 1.0, 900.0, 1000.0, 1473.15, 2000.0}) {
    for (const double p : {-1.0, 0.0, 0.001, 1.0, 30.0}) {
      const OxygenBuffers both = oxygen_buffers(t, p);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(both.log_fo2_nno),
                std::bit_cast<std::uint64_t>(log_fo2_nno(t, p)))
          << t << " K, " << p << " kbar";
      EXPECT_EQ(std::bit_cast<std::uint64_t>(both.log_fo2_fmq),
                std::bit_cast<std::uint64_t>(log_fo2_fmq(t, p)))
          << t << " K, " << p << " kbar";
    }
  }
}

}  // namespace
}  // namespace meltredox::model
