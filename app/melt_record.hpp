#pragma once

namespace meltredox::console {

// The interactive program's record of one melt, as the user types it: pressure, temperature,
// water and oxides in wt%, and the oxygen fugacity as log10 offsets from the NNO and FMQ buffers.
// Which fields are inputs and which results depends on the calculation: the iron split reads
// `feo_total_wt` and one offset and yields `fe2o3_wt` and `feo_wt`; the fugacity reads `fe2o3_wt`
// and `feo_wt` and yields both offsets.
struct MeltInput {
  double pressure_kbar = 0.0;
  double temperature_k = 0.0;
  double h2o_total_wt = 0.0;
  double sio2_wt = 0.0;
  double tio2_wt = 0.0;
  double al2o3_wt = 0.0;
  double feo_total_wt = 0.0;  // all iron as FeO
  double fe2o3_wt = 0.0;
  double feo_wt = 0.0;
  double mno_wt = 0.0;
  double mgo_wt = 0.0;
  double cao_wt = 0.0;
  double na2o_wt = 0.0;
  double k2o_wt = 0.0;
  double p2o5_wt = 0.0;
  double delta_nno = 0.0;
  double delta_fmq = 0.0;
};

}  // namespace meltredox::console
