// The worked example of the model: a hydrous basalt at 1200 °C and 1 kbar, its iron split at
// the NNO buffer, then the oxygen fugacity of the same melt with 1.6 wt% Fe2O3 and 8.4 wt% FeO,
// and both again for three melts at once through the column call.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <meltredox/meltredox.hpp>
#include <string>

namespace {

// Shortest text that reads back as the same double.
std::string shortest(double x) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, x).ptr;
  return std::string(text, end);
}

}  // namespace

int main() {
  const meltredox::Melt basalt{.sio2_wt = 50.0,
                               .tio2_wt = 1.5,
                               .al2o3_wt = 15.0,
                               .mno_wt = 0.2,
                               .mgo_wt = 8.0,
                               .cao_wt = 11.0,
                               .na2o_wt = 2.5,
                               .k2o_wt = 0.5,
                               .p2o5_wt = 0.2,
                               .h2o_wt = 1.0};
  const meltredox::Conditions at{.temperature_k = 1473.15, .pressure_kbar = 1.0};

  const meltredox::Result split =
      meltredox::iron_split(basalt, 10.0, at, {meltredox::Buffer::NNO, 0.0});
  std::printf("meltredox %s\n", std::string(meltredox::version).c_str());
  std::printf("at NNO: Fe2O3 = %s wt%%, FeO = %s wt%%, Fe3+/FeT = %s, status %s\n",
              shortest(split.fe2o3_wt).c_str(), shortest(split.feo_wt).c_str(),
              shortest(split.fe3_fet).c_str(), std::string(to_string(split.status)).c_str());
  std::printf("k_pol %.7g, O0 %.7g, O- %.7g, O2- %.7g, OH %.7g, K18 %.7g\n", split.k_pol,
              split.o_bridging, split.o_non_bridging, split.o_free, split.hydroxyl, split.k18);

  const meltredox::Result fugacity =
      meltredox::oxygen_fugacity(basalt, meltredox::Iron::split(1.6, 8.4), at);
  std::printf("with Fe2O3 1.6 and FeO 8.4: DNNO = %s, DFMQ = %s, status %s\n",
              shortest(fugacity.delta_nno).c_str(), shortest(fugacity.delta_fmq).c_str(),
              std::string(to_string(fugacity.status)).c_str());

  // Three rows of the basalt as columns: the split at NNO, the fugacity of a split, and a row
  // whose water is negative, which is refused.
  const double sio2[] = {50.0, 50.0, 50.0};
  const double tio2[] = {1.5, 1.5, 1.5};
  const double al2o3[] = {15.0, 15.0, 15.0};
  const double mno[] = {0.2, 0.2, 0.2};
  const double mgo[] = {8.0, 8.0, 8.0};
  const double cao[] = {11.0, 11.0, 11.0};
  const double na2o[] = {2.5, 2.5, 2.5};
  const double k2o[] = {0.5, 0.5, 0.5};
  const double p2o5[] = {0.2, 0.2, 0.2};
  const double h2o[] = {1.0, 1.0, -1.0};
  const double feot[] = {10.0, NAN, 10.0};
  const double fe2o3[] = {NAN, 1.6, NAN};
  const double feo[] = {NAN, 8.4, NAN};
  const double t[] = {1473.15, 1473.15, 1473.15};
  const double p[] = {1.0, 1.0, 1.0};
  const double offset[] = {0.0, NAN, 0.0};
  meltredox::InputColumns in;
  in.rows = 3;
  in.sio2_wt = sio2;
  in.tio2_wt = tio2;
  in.al2o3_wt = al2o3;
  in.mno_wt = mno;
  in.mgo_wt = mgo;
  in.cao_wt = cao;
  in.na2o_wt = na2o;
  in.k2o_wt = k2o;
  in.p2o5_wt = p2o5;
  in.h2o_wt = h2o;
  in.feot_wt = feot;
  in.fe2o3_wt = fe2o3;
  in.feo_wt = feo;
  in.temperature_k = t;
  in.pressure_kbar = p;
  in.offset = offset;
  in.buffer = meltredox::Buffer::NNO;
  meltredox::Status status[3];
  meltredox::ProblemKind kind[3];
  meltredox::Quantity quantity[3];
  double fe2o3_out[3];
  double dnno[3];
  meltredox::ResultColumns out;
  out.status = status;
  out.problem_kind = kind;
  out.problem_quantity = quantity;
  out.fe2o3_wt = fe2o3_out;
  out.delta_nno = dnno;
  meltredox::calculate_columns(in, out);
  for (int i = 0; i < 3; ++i) {
    std::printf("row %d: %s, Fe2O3 %s, DNNO %s %s\n", i + 1,
                std::string(to_string(status[i])).c_str(), shortest(fe2o3_out[i]).c_str(),
                shortest(dnno[i]).c_str(), meltredox::describe({quantity[i], kind[i]}).c_str());
  }
}
