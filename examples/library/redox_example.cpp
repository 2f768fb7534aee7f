// The worked example of the model: a hydrous basalt at 1200 °C and 1 kbar, its iron split at
// the NNO buffer, then the oxygen fugacity of the same melt with 1.6 wt% Fe2O3 and 8.4 wt% FeO.

#include <cstdio>
#include <meltredox/meltredox.hpp>

int main() {
  meltredox::MeltInput melt;
  melt.pressure_kbar = 1.0;
  melt.temperature_k = 1473.15;
  melt.h2o_total_wt = 1.0;
  melt.sio2_wt = 50.0;
  melt.tio2_wt = 1.5;
  melt.al2o3_wt = 15.0;
  melt.feo_total_wt = 10.0;  // all iron as FeO
  melt.mno_wt = 0.2;
  melt.mgo_wt = 8.0;
  melt.cao_wt = 11.0;
  melt.na2o_wt = 2.5;
  melt.k2o_wt = 0.5;
  melt.p2o5_wt = 0.2;
  melt.delta_nno = 0.0;

  const meltredox::RedoxState split =
      meltredox::iron_redox_state(melt, meltredox::OxygenBuffer::NNO);
  std::printf("meltredox %.*s\n", static_cast<int>(meltredox::version.size()),
              meltredox::version.data());
  std::printf("at NNO: Fe2O3 %.7g wt%%, FeO %.7g wt%%, Fe3+/FeT %.7g, log fO2 %.7g\n",
              split.fe2o3_wt, split.feo_wt, split.ferric_fraction, split.log_fo2);
  const meltredox::RedoxEvaluation& e = split.evaluation;
  std::printf("k_pol %.7g, O0 %.7g, O- %.7g, O2- %.7g, OH %.7g, K18 %.7g, solver %s\n", e.k_pol,
              e.species.o_bridging, e.species.o_non_bridging, e.species.o_free, e.hydroxyl, e.k18,
              meltredox::to_string(e.newton.outcome).data());

  melt.fe2o3_wt = 1.6;
  melt.feo_wt = 8.4;
  const meltredox::RedoxState fugacity = meltredox::oxygen_fugacity(melt);
  std::printf("with Fe2O3 1.6 and FeO 8.4: DNNO %.7g, DFMQ %.7g, log fO2 %.7g\n",
              fugacity.delta_nno, fugacity.delta_fmq, fugacity.log_fo2);
}
