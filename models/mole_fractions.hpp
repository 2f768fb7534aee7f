#pragma once

#include "models/anhydrous_melt.hpp"

namespace meltredox::models {

// Oxide mole fractions, all iron as FeO*.
struct OxideMoleFractions {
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

// Single-cation fractions (SiO2, TiO2, AlO1.5, FeO*, MnO, MgO, CaO, NaO0.5, KO0.5, PO2.5).
struct CationFractions {
  double si;
  double ti;
  double al;
  double fe;
  double mn;
  double mg;
  double ca;
  double na;
  double k;
  double p;
};

// The three composition bases of the published models. An all-zero melt gives NaN (0/0).

// Normalised over the ten oxides (Kress & Carmichael 1991, Putirka 2016).
OxideMoleFractions oxide_mole_fractions(const AnhydrousMelt& melt);

// Normalised over nine oxides, MnO left out (its fraction is 0): Borisov et al. (2018).
OxideMoleFractions oxide_mole_fractions_without_mno(const AnhydrousMelt& melt);

// One cation per formula unit, normalised to 1: O'Neill et al. (2018).
CationFractions cation_fractions(const AnhydrousMelt& melt);

}  // namespace meltredox::models
