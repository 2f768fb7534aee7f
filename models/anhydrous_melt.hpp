#pragma once

namespace meltredox::models {

// An anhydrous melt for the published Fe redox models, in wt%, all iron as FeO* (total iron as
// FeO). The oxides need not add up to 100: each model works on normalised fractions. Water and
// other volatiles have no place: these models were calibrated on dry melts and ignore them.
struct AnhydrousMelt {
  double sio2;
  double tio2;
  double al2o3;
  double feot;
  double mno;
  double mgo;
  double cao;
  double na2o;
  double k2o;
  double p2o5;
};

// FeO* (wt%) of a melt analysed as Fe2O3 and FeO (wt%): FeO + Fe2O3 · 2 M(FeO) / M(Fe2O3),
// the same iron as FeO.
double total_iron_as_feo(double fe2o3_wt, double feo_wt);

}  // namespace meltredox::models
