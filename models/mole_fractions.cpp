/*
 * Converts a melt's oxide weights to moles, then divides by their sum, so that the fractions add
 * up to 1. The bases differ only in what is changed between these two steps: nothing, MnO set to
 * zero, or oxides counted by cation.
 */
#include "models/mole_fractions.hpp"

#include "models/molar_masses.hpp"

namespace meltredox::models {

namespace {

// Moles per 100 g of the melt, oxide by oxide.
OxideMoleFractions oxide_moles(const AnhydrousMelt& m) {
  return {m.sio2 / molar_mass::sio2, m.tio2 / molar_mass::tio2, m.al2o3 / molar_mass::al2o3,
          m.feot / molar_mass::feo,  m.mno / molar_mass::mno,   m.mgo / molar_mass::mgo,
          m.cao / molar_mass::cao,   m.na2o / molar_mass::na2o, m.k2o / molar_mass::k2o,
          m.p2o5 / molar_mass::p2o5};
}

OxideMoleFractions normalised(const OxideMoleFractions& n) {
  const double total =
      n.sio2 + n.tio2 + n.al2o3 + n.feot + n.mno + n.mgo + n.cao + n.na2o + n.k2o + n.p2o5;
  return {n.sio2 / total, n.tio2 / total, n.al2o3 / total, n.feot / total, n.mno / total,
          n.mgo / total,  n.cao / total,  n.na2o / total,  n.k2o / total,  n.p2o5 / total};
}

}  // namespace

OxideMoleFractions oxide_mole_fractions(const AnhydrousMelt& melt) {
  return normalised(oxide_moles(melt));
}

OxideMoleFractions oxide_mole_fractions_without_mno(const AnhydrousMelt& melt) {
  OxideMoleFractions moles = oxide_moles(melt);
  // MnO must go before the sum is taken; zeroing it afterwards would leave the other nine adding
  // up to less than 1.
  moles.mno = 0.0;
  return normalised(moles);
}

CationFractions cation_fractions(const AnhydrousMelt& melt) {
  const OxideMoleFractions n = oxide_moles(melt);
  // Oxides with two cations per formula count twice: 2 mol SiO2 with 1 mol Al2O3 gives Si 0.5 and
  // Al 0.5, where the oxide fractions are 2/3 and 1/3.
  const CationFractions c{n.sio2, n.tio2, 2.0 * n.al2o3, n.feot,      n.mno,
                          n.mgo,  n.cao,  2.0 * n.na2o,  2.0 * n.k2o, 2.0 * n.p2o5};
  const double total = c.si + c.ti + c.al + c.fe + c.mn + c.mg + c.ca + c.na + c.k + c.p;
  return {c.si / total, c.ti / total, c.al / total, c.fe / total, c.mn / total,
          c.mg / total, c.ca / total, c.na / total, c.k / total,  c.p / total};
}

}  // namespace meltredox::models
