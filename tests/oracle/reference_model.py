"""Independent reference implementation of the melt redox model.

Written from the model's description alone, with the standard library only, so that it can
check the C++ layers bit for bit. Python floats are IEEE doubles and math.exp, math.pow,
math.log10 and math.sqrt call the same C library as the C++ code. Python raises where IEEE
arithmetic returns an infinity or a NaN (division by zero, pow and log10 outside their domain,
overflow); the helpers below give back the IEEE result instead, because the model carries such
values on without a check.
"""

import math
import struct

INF = math.inf
NAN = math.nan


def single(x):
    """A coefficient stored in single precision, widened back to double."""
    return struct.unpack("f", struct.pack("f", x))[0]


# --- IEEE arithmetic where Python would raise -------------------------------------------------


def div(a, b):
    if b != 0.0 or math.isnan(b):
        return a / b
    if a == 0.0 or math.isnan(a):
        return NAN
    negative = (math.copysign(1.0, a) < 0) != (math.copysign(1.0, b) < 0)
    return -INF if negative else INF


def exp(x):
    try:
        return math.exp(x)
    except OverflowError:
        return INF


def sqrt(x):
    try:
        return math.sqrt(x)
    except ValueError:
        return NAN


def log10(x):
    try:
        return math.log10(x)
    except ValueError:
        return -INF if x == 0.0 else NAN


def _is_odd_integer(y):
    return math.isfinite(y) and y == math.floor(y) and math.fmod(y, 2.0) != 0.0


def pow(x, y):  # noqa: A001 - the C library's general real power
    try:
        return math.pow(x, y)
    except OverflowError:
        if x < 0.0 and _is_odd_integer(y):
            return -INF
        return INF
    except ValueError:
        if x == 0.0 and y < 0.0:
            if _is_odd_integer(y):
                return math.copysign(INF, x)
            return INF
        return NAN


# --- Oxide table and weight-to-mole conversion ------------------------------------------------

CO2, H2O, SIO2, TIO2, AL2O3, FE2O3, FEO, MNO, MGO, CAO, NA2O, K2O, P2O5 = range(13)

OXIDE_NAMES = ("CO2", "H2O", "SiO2", "TiO2", "Al2O3", "Fe2O3", "FeO", "MnO", "MgO", "CaO",
               "Na2O", "K2O", "P2O5")

MOLAR_MASS = (44.01, 18.0, 60.085, 79.899, 101.96, 159.69, 71.846, 70.937, 40.304, 56.079,
              61.979, 94.195, 142.0)


def wt_mol(weight_percent):
    x = [0.0] * 13
    n_total = 0.0
    for i in range(13):
        x[i] = div(weight_percent[i], MOLAR_MASS[i])
        n_total = n_total + x[i]
    for i in range(13):
        x[i] = div(x[i], n_total)
    return x


# --- Oxygen buffers (T in K, P in kbar) --------------------------------------------------------


def log_fo2_nno(t, p):
    a = div(div(p * 450.0, 10.0), t)
    b = single(1.1) * log10(t)
    c = ((single(12.78) - div(25073.0, t)) - b) + a
    return c + div(p * single(0.025), 10.0)


def log_fo2_fmq(t, p):
    a = single(24.45) * log10(t)
    b = t * single(0.00484) + 82.75
    c = (b - div(30681.0, t)) - a
    d = div(div(p * 940.0, 10.0), t) + c
    return d - div(p * single(0.02), 10.0)


# --- Newton iteration -------------------------------------------------------------------------

STEP_LIMIT = 60
TOLERANCE = 1e-8


def dnewt(function, x):
    """Returns (root, outcome, steps, estimates); outcome is 'converged', 'step_limit' or
    'vanishing_derivative'. `function(x)` returns (value, derivative)."""
    estimates = []
    remaining = STEP_LIMIT
    f, d = function(x)
    while True:
        if 1.0 + abs(d) == 1.0:
            return x, "vanishing_derivative", len(estimates), estimates
        x_new = x - div(f, d)
        f, d = function(x_new)
        estimates.append(x_new)
        # A NaN fails both comparisons, so it counts as converged.
        if not (abs(f) >= TOLERANCE or abs(x_new - x) >= TOLERANCE):
            return x_new, "converged", len(estimates), estimates
        remaining = remaining - 1
        x = x_new
        if remaining == 0:
            return x, "step_limit", len(estimates), estimates


# --- Melt polymerisation ----------------------------------------------------------------------


def modifier_sum(x):
    s = single(1.354) * x[FEO]
    s = s + 2.0 * x[H2O] * 2.5
    s = s + single(1.69) * x[MNO]
    s = s + single(1.28) * x[MGO]
    s = s + 1.0 * x[CAO]
    s = s + 2.0 * x[NA2O] * single(0.87)
    s = s + 2.0 * x[K2O] * single(0.71)
    s = s + single(1.54) * x[TIO2]
    return s


def former_sum(x):
    s = 2.0 * x[AL2O3] * single(1.67)
    s = s + single(2.09) * x[SIO2]
    s = s + 2.0 * x[FE2O3] * single(2.09)
    s = s + 2.0 * x[P2O5] * 2.5
    return s


def polymerisation_constant(x):
    return exp((modifier_sum(x) - former_sum(x)) * single(4.662) - single(1.1445))


def f_o_v(x, o_minus, k_pol):
    n = x[SIO2]
    value = ((o_minus * o_minus) * (4.0 * k_pol - 1.0) + (2.0 * n + 2.0) * o_minus) + \
        (8.0 * n) * (n - 1.0)
    derivative = ((4.0 * k_pol - 1.0) * 2.0) * o_minus + (2.0 * n + 2.0)
    return value, derivative


def species_from_non_bridging(n, o_minus):
    """(O0, O-, O2-) on the two Toop-Samis balances."""
    return ((4.0 * n - o_minus) / 2.0, o_minus, (1.0 - n) - o_minus / 2.0)


def cal_oxygen(x):
    k_pol = polymerisation_constant(x)
    root, outcome, steps, estimates = dnewt(lambda o: f_o_v(x, o, k_pol), 1.0)
    return k_pol, species_from_non_bridging(x[SIO2], root), (root, outcome, steps, estimates)


# --- Water speciation -------------------------------------------------------------------------

K_OH = math.exp(single(-1.335) * 2.0)
K_OH_ROOT = math.sqrt(K_OH)


def cal_hydroxyl(cation_total, species, x):
    s = K_OH_ROOT
    w = x[H2O] * 2.0
    o_minus = species[1]
    b = (s * w + s * o_minus) + cation_total
    q = b * b - ((K_OH * 4.0) * w) * o_minus
    return div((b - sqrt(q)) / 2.0, s)


def cal_oxygen_2(x, hydroxyl, species):
    return species_from_non_bridging(x[SIO2], species[1] - hydroxyl)


# --- Structural term --------------------------------------------------------------------------


def cal_structure(x, species):
    network_cations = 2.0 * x[FE2O3] + (2.0 * x[AL2O3] + x[SIO2])
    r = div(species[1], (species[0] + species[1]) + network_cations)
    p = pow(r, single(-1.7165))
    return div(x[SIO2], p * single(17.77157))


# --- Equilibrium constants (P in bar, T in K) -------------------------------------------------

VOLUME_FACTOR = 0.012027221933034352

DV_K18 = 0.5 * single(29.63) - single(9.64)
DV_K19 = (2.0 * single(75.99) - single(6.92)) - single(29.63)
DV_K20 = (3.0 * single(6.92) + 2.0 * single(0.51)) - single(29.63)
DV_K21 = (single(0.9) + single(6.92)) - single(9.64)


def _volume(t, dv):
    return div(VOLUME_FACTOR, t) * dv


def cal_k18(p, t):
    log_k = div(single(6364.8), t) - single(2.8792)
    log_k = log_k - (p - 1.0) * _volume(t, DV_K18)
    return pow(10.0, log_k)


def cal_k19(p, t):
    log_k = single(5.3392) - div(single(3357.4), t)
    log_k = log_k - (p - 1.0) * _volume(t, DV_K19)
    return pow(10.0, log_k)


def cal_k20(p, t):
    log_k = single(1.8285) - div(single(4100.2), t)
    log_k = log_k - (p - 1.0) * _volume(t, DV_K20)
    return pow(10.0, log_k)


def cal_k21(p, t):
    log_k = single(1.1529) - div(single(1622.4), t)
    log_k = log_k - _volume(t, DV_K21)
    return pow(10.0, log_k)


# --- Redox evaluation -------------------------------------------------------------------------


def cation_sum(x):
    return (2.0 * x[H2O] + x[SIO2] + x[TIO2] + 2.0 * x[AL2O3] + 2.0 * x[FE2O3] + x[FEO] +
            x[MNO] + x[MGO] + x[CAO] + 2.0 * x[NA2O] + 2.0 * x[K2O] + 2.0 * x[P2O5])


def redox_evaluation(oxide_wt, t, p_bar):
    e = {}
    x = wt_mol(oxide_wt)
    e["oxide_mole"] = x
    gross = cation_sum(x)
    e["gross_cation_total"] = gross
    k_pol, species, newton = cal_oxygen(x)
    e["k_pol"] = k_pol
    e["modifier_sum"] = modifier_sum(x)
    e["former_sum"] = former_sum(x)
    e["newton"] = newton
    e["species_before_hydroxyl"] = species
    hydroxyl = cal_hydroxyl(gross, species, x)
    e["hydroxyl"] = hydroxyl
    species = cal_oxygen_2(x, hydroxyl, species)
    e["species"] = species
    structural_term = cal_structure(x, species)
    e["structural_term"] = structural_term
    anion_total = (structural_term + species[2]) + hydroxyl
    e["anion_total"] = anion_total
    cation_total = gross - hydroxyl
    e["cation_total"] = cation_total
    f = div(species[2], anion_total)
    e["free_oxygen_fraction"] = f
    k18, k19, k20, k21 = (cal_k18(p_bar, t), cal_k19(p_bar, t), cal_k20(p_bar, t),
                          cal_k21(p_bar, t))
    e.update(k18=k18, k19=k19, k20=k20, k21=k21)
    a = sqrt(k20) * cation_total
    b = f * f
    e["redox_denominator"] = (sqrt(k19) * b) * anion_total + a
    return e


# --- The three calculations -------------------------------------------------------------------

MELT_FIELDS = ("pressure_kbar", "temperature_k", "h2o_total_wt", "sio2_wt", "tio2_wt", "al2o3_wt",
               "feo_total_wt", "fe2o3_wt", "feo_wt", "mno_wt", "mgo_wt", "cao_wt", "na2o_wt",
               "k2o_wt", "p2o5_wt", "delta_nno", "delta_fmq")


def _oxide_wt(m, fe2o3, feo):
    return [0.0, m["h2o_total_wt"], m["sio2_wt"], m["tio2_wt"], m["al2o3_wt"], fe2o3, feo,
            m["mno_wt"], m["mgo_wt"], m["cao_wt"], m["na2o_wt"], m["k2o_wt"], m["p2o5_wt"]]


def iron_redox_state(m, buffer):
    """Modes 1 (buffer 'NNO') and 2 ('FMQ'): Fe2O3 and FeO from total iron at a given offset."""
    oxide_wt = _oxide_wt(m, 0.0, m["feo_total_wt"])
    t = m["temperature_k"]
    p_kbar = m["pressure_kbar"]
    r = {"log_fo2_nno": log_fo2_nno(t, p_kbar), "log_fo2_fmq": log_fo2_fmq(t, p_kbar)}
    if buffer == "NNO":
        log_fo2 = r["log_fo2_nno"] + m["delta_nno"]
    else:
        log_fo2 = r["log_fo2_fmq"] + m["delta_fmq"]
    r["log_fo2"] = log_fo2
    total_iron_wt = oxide_wt[FE2O3] + oxide_wt[FEO]
    fo2 = pow(10.0, log_fo2)
    e = redox_evaluation(oxide_wt, t, p_kbar * 1000.0)
    c = pow(fo2, 0.25)
    d = div(div(1.0, e["k18"]), c)
    ratio = div(((sqrt(e["free_oxygen_fraction"]) * d) * e["k21"]) * e["cation_total"],
                e["redox_denominator"])
    r["ferrous_ferric_ratio"] = ratio
    ferrous_weight = ratio * 72.0
    r["fe2o3_wt"] = div(80.0, ferrous_weight + 80.0) * total_iron_wt
    r["feo_wt"] = div(ferrous_weight, ferrous_weight + 80.0) * total_iron_wt
    r["delta_nno"] = log_fo2 - r["log_fo2_nno"]
    r["delta_fmq"] = log_fo2 - r["log_fo2_fmq"]
    r["evaluation"] = e
    return r


def oxygen_fugacity(m):
    """Mode 3: the oxygen fugacity at which the typed Fe2O3 and FeO are in equilibrium."""
    oxide_wt = _oxide_wt(m, m["fe2o3_wt"], m["feo_wt"])
    t = m["temperature_k"]
    p_kbar = m["pressure_kbar"]
    r = {"log_fo2_fmq": log_fo2_fmq(t, p_kbar), "log_fo2_nno": log_fo2_nno(t, p_kbar)}
    e = redox_evaluation(oxide_wt, t, p_kbar * 1000.0)
    x = e["oxide_mole"]
    ratio = div(x[FEO], x[FE2O3] * 2.0)
    r["ferrous_ferric_ratio"] = ratio
    g = div((sqrt(e["free_oxygen_fraction"]) * e["k21"]) * e["cation_total"],
            e["redox_denominator"])
    r["g"] = g
    fourth_root = div(div(1.0, e["k18"]) * g, ratio)
    r["fo2_fourth_root"] = fourth_root
    s = fourth_root * fourth_root
    r["log_fo2"] = log10(s * s)
    r["delta_nno"] = r["log_fo2"] - r["log_fo2_nno"]
    r["delta_fmq"] = r["log_fo2"] - r["log_fo2_fmq"]
    r["fe2o3_wt"] = m["fe2o3_wt"]
    r["feo_wt"] = m["feo_wt"]
    r["evaluation"] = e
    return r
