#!/usr/bin/env python3
"""Reference values of the published Fe redox models and the Frost (1991) buffers, computed
from the published equations with the standard library only, for the C++ tests to compare with.

Prints one case a line, fields separated by spaces, numbers as Python's shortest round-trip
decimal:
  fractions <basis> <10 wt%> <10 fractions>              basis: oxides, oxides_without_mno, cations
  <model> ferric_fraction <T K> <P kbar> <log fO2> <10 wt%> <Fe3+/sum Fe>
  <model> log_fo2 <T K> <P kbar> <Fe3+/sum Fe> <10 wt%> <log fO2>
  buffer <name> <T K> <P kbar> <log fO2>                 name: QFM_Frost91, NNO_Frost91
The ten oxides are SiO2 TiO2 Al2O3 FeO* MnO MgO CaO Na2O K2O P2O5, all iron as FeO*.
"""

import math

OXIDES = ("SiO2", "TiO2", "Al2O3", "FeOt", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5")
MOLAR_MASS = {"SiO2": 60.0843, "TiO2": 79.8658, "Al2O3": 101.9613, "FeOt": 71.8444,
              "MnO": 70.9374, "MgO": 40.3044, "CaO": 56.0774, "Na2O": 61.9789, "K2O": 94.1960,
              "P2O5": 141.9445}
CATIONS_PER_OXIDE = {"SiO2": 1, "TiO2": 1, "Al2O3": 2, "FeOt": 1, "MnO": 1, "MgO": 1, "CaO": 1,
                     "Na2O": 2, "K2O": 2, "P2O5": 2}


def fractions(wt, oxides):
    moles = {ox: wt[ox] / MOLAR_MASS[ox] for ox in oxides}
    total = math.fsum(moles.values())
    return {ox: moles.get(ox, 0.0) / total for ox in OXIDES}


def oxide_fractions(wt):
    return fractions(wt, OXIDES)


def oxide_fractions_without_mno(wt):
    return fractions(wt, [ox for ox in OXIDES if ox != "MnO"])


def cation_fractions(wt):
    """Per single-cation unit: AlO1.5 weighs half of Al2O3, and so on."""
    moles = {ox: wt[ox] / (MOLAR_MASS[ox] / CATIONS_PER_OXIDE[ox]) for ox in OXIDES}
    total = math.fsum(moles.values())
    return {ox: moles[ox] / total for ox in OXIDES}


def fraction_of(ratio):
    return ratio / (1.0 + ratio)


def ratio_of(fraction):
    return fraction / (1.0 - fraction)


# Kress & Carmichael (1991) eq. 7, P in Pa. ln(XFe2O3/XFeO); Fe3+/Fe2+ = 2 XFe2O3/XFeO.
def kc91_ln_oxide_ratio_at_unit_fo2(wt, t, p_kbar):
    x = oxide_fractions(wt)
    p = p_kbar * 1e5 * 1e3
    t0 = 1673.0
    d = (-2.243 * x["Al2O3"] - 1.828 * x["FeOt"] + 3.201 * x["CaO"] + 5.854 * x["Na2O"]
         + 6.215 * x["K2O"])
    return (11492.0 / t - 6.675 + d - 3.36 * (1.0 - t0 / t - math.log(t / t0))
            - 7.01e-7 * p / t - 1.54e-10 * (t - t0) * p / t + 3.85e-17 * p ** 2 / t)


def kc91_ferric(wt, t, p, log_fo2):
    ln_ratio = 0.196 * log_fo2 * math.log(10.0) + kc91_ln_oxide_ratio_at_unit_fo2(wt, t, p)
    return fraction_of(2.0 * math.exp(ln_ratio))


def kc91_log_fo2(wt, t, p, ferric):
    ln_fo2 = (math.log(ratio_of(ferric) / 2.0) - kc91_ln_oxide_ratio_at_unit_fo2(wt, t, p)) / 0.196
    return ln_fo2 / math.log(10.0)


# Borisov, Behrens & Holtz (2018) eq. 4: log10(XFeO1.5/XFeO) = log10(Fe3+/Fe2+), 1 atm.
def borisov18_log_ratio_at_unit_fo2(wt, t):
    x = oxide_fractions_without_mno(wt)
    return (4633.3 / t - 1.852 - 0.445 * x["SiO2"] - 0.900 * x["TiO2"] + 1.532 * x["MgO"]
            + 0.314 * x["CaO"] + 2.030 * x["Na2O"] + 3.355 * x["K2O"] - 4.851 * x["P2O5"]
            - 3.081 * x["SiO2"] * x["Al2O3"] - 4.370 * x["SiO2"] * x["MgO"])


def borisov18_ferric(wt, t, p, log_fo2):
    return fraction_of(10.0 ** (0.207 * log_fo2 + borisov18_log_ratio_at_unit_fo2(wt, t)))


def borisov18_log_fo2(wt, t, p, ferric):
    return (math.log10(ratio_of(ferric)) - borisov18_log_ratio_at_unit_fo2(wt, t)) / 0.207


# O'Neill, Berry & Mallmann (2018) eq. 9a, against their QFM: log10 fO2 = 8.58 - 25050/T, 1 atm.
def oneill_qfm(t):
    return 8.58 - 25050.0 / t


def oneill18_log_ratio_at_qfm(wt):
    x = cation_fractions(wt)
    return -1.36 + 2.4 * x["CaO"] + 2.0 * x["Na2O"] + 3.7 * x["K2O"] - 2.4 * x["P2O5"]


def oneill18_ferric(wt, t, p, log_fo2):
    return fraction_of(10.0 ** (0.25 * (log_fo2 - oneill_qfm(t)) + oneill18_log_ratio_at_qfm(wt)))


def oneill18_log_fo2(wt, t, p, ferric):
    return oneill_qfm(t) + 4.0 * (math.log10(ratio_of(ferric)) - oneill18_log_ratio_at_qfm(wt))


# Putirka (2016) eq. 6b: ln(XFe2O3/XFeO), 1 atm.
def putirka16_ln_oxide_ratio_at_unit_fo2(wt, t):
    x = oxide_fractions(wt)
    return (-6.53 + 10813.8 / t + 12.4 * (x["Na2O"] + x["K2O"])
            - 3.44 * (x["Al2O3"] / (x["Al2O3"] + x["SiO2"])) + 4.15 * x["CaO"])


def putirka16_ferric(wt, t, p, log_fo2):
    ln_ratio = 0.19 * log_fo2 * math.log(10.0) + putirka16_ln_oxide_ratio_at_unit_fo2(wt, t)
    return fraction_of(2.0 * math.exp(ln_ratio))


def putirka16_log_fo2(wt, t, p, ferric):
    ln_fo2 = (math.log(ratio_of(ferric) / 2.0) - putirka16_ln_oxide_ratio_at_unit_fo2(wt, t)) / 0.19
    return ln_fo2 / math.log(10.0)


MODELS = {
    "KC91": (kc91_ferric, kc91_log_fo2),
    "Borisov18": (borisov18_ferric, borisov18_log_fo2),
    "ONeill18": (oneill18_ferric, oneill18_log_fo2),
    "Putirka16": (putirka16_ferric, putirka16_log_fo2),
}


# Frost (1991): log10 fO2 = A/T + B + C (P - 1)/T, P in bar.
def frost(a, b, c, t, p_kbar):
    p_bar = 1000.0 * p_kbar
    return a / t + b + c * (p_bar - 1.0) / t


def qfm_frost91(t, p_kbar):
    alpha_beta_celsius = 573.0 + 0.025 * 1000.0 * p_kbar
    if t - 273.15 < alpha_beta_celsius:
        return frost(-26455.3, 10.344, 0.092, t, p_kbar)
    return frost(-25096.3, 8.735, 0.110, t, p_kbar)


def nno_frost91(t, p_kbar):
    return frost(-24930.0, 9.36, 0.046, t, p_kbar)


def composition(sio2, tio2, al2o3, feot, mno, mgo, cao, na2o, k2o, p2o5):
    return dict(zip(OXIDES, (sio2, tio2, al2o3, feot, mno, mgo, cao, na2o, k2o, p2o5)))


MELTS = [
    composition(50.0, 1.5, 15.0, 10.0, 0.2, 8.0, 11.0, 2.5, 0.5, 0.2),      # worked-example basalt
    composition(50.5, 1.6, 14.8, 10.4, 0.18, 7.6, 11.3, 2.7, 0.15, 0.16),   # MORB
    composition(76.5, 0.1, 12.8, 1.0, 0.05, 0.1, 0.6, 3.9, 4.8, 0.0),       # rhyolite, no P2O5
    composition(58.0, 0.9, 17.0, 6.5, 0.0, 3.5, 7.0, 3.6, 1.4, 0.25),       # andesite, no MnO
    composition(45.0, 0.6, 9.5, 11.5, 0.18, 22.0, 8.5, 1.2, 0.1, 0.07),     # picrite
    composition(55.2, 0.6, 20.5, 4.2, 0.2, 0.8, 2.6, 8.8, 5.4, 0.15),       # phonolite
    composition(47.0, 3.0, 14.0, 12.0, 0.2, 6.0, 10.0, 3.0, 1.5, 0.8),      # unnormalised (97.5)
]

# (T K, P kbar, offset from QFM of Frost 1991) for the fO2 -> Fe3+/sum Fe direction.
CONDITIONS = [(1473.15, 1.0, None), (1473.15, 0.001, 0.0), (1373.15, 5.0, -1.5),
              (1573.15, 20.0, 2.0), (1173.15, 0.0, 1.0)]
FERRIC_FRACTIONS = [0.02, 0.15, 0.4, 0.85]
WORKED_EXAMPLE_LOG_FO2 = -8.5


def number(x):
    return repr(float(x))


def main():
    lines = []
    for wt in MELTS:
        oxides = " ".join(number(wt[ox]) for ox in OXIDES)
        for basis, f in (("oxides", oxide_fractions),
                         ("oxides_without_mno", oxide_fractions_without_mno),
                         ("cations", cation_fractions)):
            x = f(wt)
            lines.append(f"fractions {basis} {oxides} " + " ".join(number(x[ox]) for ox in OXIDES))
        for name, (ferric_of, log_fo2_of) in MODELS.items():
            for t, p, delta_qfm in CONDITIONS:
                log_fo2 = (WORKED_EXAMPLE_LOG_FO2 if delta_qfm is None
                           else qfm_frost91(t, p) + delta_qfm)
                lines.append(f"{name} ferric_fraction {number(t)} {number(p)} {number(log_fo2)} "
                             f"{oxides} {number(ferric_of(wt, t, p, log_fo2))}")
                for ferric in FERRIC_FRACTIONS:
                    lines.append(f"{name} log_fo2 {number(t)} {number(p)} {number(ferric)} "
                                 f"{oxides} {number(log_fo2_of(wt, t, p, ferric))}")
    for t in (773.15, 846.0, 846.15, 873.15, 1073.15, 1473.15, 1673.15):
        for p in (0.001, 1.0, 10.0):
            lines.append(f"buffer QFM_Frost91 {number(t)} {number(p)} {number(qfm_frost91(t, p))}")
            lines.append(f"buffer NNO_Frost91 {number(t)} {number(p)} {number(nno_frost91(t, p))}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
