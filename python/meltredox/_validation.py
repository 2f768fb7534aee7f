"""Residuals of this model and of the published models against experiments: melts equilibrated
at a known T, P and fO2 whose Fe3+/Fe2+ was then measured.

Every model runs both ways through the table engine (:func:`meltredox.calculate` with
``models="all"``): the iron split at the experiment's fO2, which gives Δlog10(Fe3+/Fe2+) and
Δ(Fe3+/ΣFe), calculated − measured; and the fO2 of the measured iron, which gives ΔlogfO2,
calculated − imposed. The imposed fO2 enters as an offset from this model's NNO buffer, which
the engine itself evaluates, so that every model sees the experiment's log fO2.
"""

import math
import warnings

import numpy as np
import pandas as pd

from . import _calibration_data, _core, _run_attrs, _validation_sets
from ._table import TableNotice, calculate

MODELS = ("Moretti2005", "KC91", "Borisov18", "ONeill18", "Putirka16")
SUMMARY_COLUMNS = ["model", "set", "n", "bias_dlog", "sd_dlog", "bias_dlogfO2", "sd_dlogfO2"]
ALL_ROWS = "all"
OXIDES = ["SiO2", "TiO2", "Al2O3", "FeOT", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5"]
# The columns without which no residual can be formed (an absent oxide is 0, absent water 0).
_REQUIRED = ["T_K", "P_bar", "logfO2_exp"]
# The published models' molar masses (docs/models.md), for an iron state given as two oxides.
_M_FE2O3 = 159.6882
_M_FEO = 71.8444

inf = math.inf
# The bins of the trends, as the residuals' columns name the quantities (left-open intervals).
BINS = {
    "DNNO": [-inf, -4, -2, -1, 0, 1, 2, 3, 4, 5, inf],
    "T_K": [-inf, 1400, 1500, 1600, 1700, 1800, 1900, inf],
    "SiO2_anhydrous": [-inf, 40, 45, 50, 55, 57, 60, 65, 70, inf],
    "P_bar": [0, 1.5, 1000, 2500, 5000, 10000, 30000, inf],
    "H2O": [-inf, 0, 1, 2, 4, 6, 8, inf],
}

# The columns of residuals.csv.
RESIDUAL_COLUMNS = [
    "row", "sample", "set", "model", "DNNO", "T_K", "P_bar", "SiO2_anhydrous", "H2O",
    "Fe3_FeT_meas", "Fe3_FeT_calc", "dlog_Fe3_Fe2", "dFe3_FeT", "logfO2_exp", "logfO2_calc",
    "dlogfO2", "inside_calibration",
    "ref", "in_calibration_data",
]


class ExperimentsError(ValueError):
    """A table of experiments that cannot be validated against: what is missing, and why."""


def _number_column(table, name):
    values = pd.to_numeric(table[name], errors="coerce")
    bad = table[name].notna() & values.isna()
    if bad.any():
        row = int(np.flatnonzero(bad.to_numpy())[0])
        raise ExperimentsError(f"column {name}, data row {row + 1}: {table[name].iloc[row]!r} "
                               "is not a number")
    return values.astype(float)


def experiments_from(table):
    """The experiments of a table in the columns of validation/experiments.csv, in the form the
    residuals need: the ten oxides (absent ones 0), H2O, FeOT, the measured Fe3+/ΣFe (from
    ``Fe3_FeT_meas``, or ``Fe2O3_meas`` and ``FeO_meas`` where it is empty), T_K, P_bar,
    logfO2_exp, and ``set``, ``sample`` and ``ref`` (the study's key) as text. Raises
    ExperimentsError naming what is missing."""
    table = pd.DataFrame(table).reset_index(drop=True)
    missing = [name for name in _REQUIRED if name not in table.columns]
    has_fraction = "Fe3_FeT_meas" in table.columns
    has_oxides = {"Fe2O3_meas", "FeO_meas"} <= set(table.columns)
    if not (has_fraction or has_oxides):
        missing.append("Fe3_FeT_meas (or Fe2O3_meas and FeO_meas)")
    if "FeOT" not in table.columns and not has_oxides:
        missing.append("FeOT (or Fe2O3_meas and FeO_meas)")
    if missing:
        raise ExperimentsError("the experiments lack the columns " + ", ".join(missing) +
                               f" (columns found: {', '.join(map(str, table.columns))})")
    rows = len(table)
    out = pd.DataFrame(index=table.index)
    for oxide in OXIDES + ["H2O"]:
        out[oxide] = _number_column(table, oxide).fillna(0.0) if oxide in table.columns else 0.0
    fraction = (_number_column(table, "Fe3_FeT_meas") if has_fraction
                else pd.Series(np.nan, index=table.index))
    if has_oxides:
        fe2o3 = _number_column(table, "Fe2O3_meas")
        feo = _number_column(table, "FeO_meas")
        ferric = 2.0 * fe2o3 / _M_FE2O3
        from_oxides = ferric / (ferric + feo / _M_FEO)
        fraction = fraction.where(fraction.notna(), from_oxides)
        feot_from_oxides = feo + fe2o3 * (2.0 * _M_FEO / _M_FE2O3)
        if "FeOT" in table.columns:
            given = _number_column(table, "FeOT")
            out["FeOT"] = given.where(given.notna(), feot_from_oxides)
        else:
            out["FeOT"] = feot_from_oxides
    else:
        out["FeOT"] = _number_column(table, "FeOT")
    out["Fe3_FeT_meas"] = fraction
    for name in _REQUIRED:
        out[name] = _number_column(table, name)
    out["set"] = (table["set"].fillna("").astype(str) if "set" in table.columns
                  else pd.Series([""] * rows, index=table.index))
    out["sample"] = (table["sample"].fillna("").astype(str) if "sample" in table.columns
                     else pd.Series([str(k + 1) for k in range(rows)], index=table.index))
    out["ref"] = (table["ref"].fillna("").astype(str) if "ref" in table.columns
                  else pd.Series([""] * rows, index=table.index))
    return out


def _log_ratio(fraction):
    """log10(Fe3+/Fe2+) of a molar Fe3+/ΣFe; NaN outside (0, 1)."""
    fraction = np.asarray(fraction, dtype=float)
    with np.errstate(divide="ignore", invalid="ignore"):
        ratio = fraction / (1.0 - fraction)
        out = np.log10(ratio)
    out[~((fraction > 0.0) & (fraction < 1.0))] = np.nan
    return out


def _melt_columns(experiments):
    return experiments[OXIDES + ["H2O", "T_K", "P_bar"]]


def run_models(experiments, jobs=None):
    """The table engine on the experiments: (split, fugacity), the results of the iron split at
    the imposed fO2 and of the fugacity of the measured iron, with every published model."""
    melts = _melt_columns(experiments)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", TableNotice)
        # This model's NNO at each row's T and P, from the engine: the imposed log fO2 as an
        # offset from it reaches every model as the experiment's log fO2.
        at_nno = calculate(melts.assign(DNNO=0.0), jobs=jobs)
        offset = experiments["logfO2_exp"] - at_nno["logfO2"]
        split = calculate(melts.assign(DNNO=offset), models="all", jobs=jobs)
        fugacity = calculate(melts.assign(Fe3_FeT=experiments["Fe3_FeT_meas"]), models="all",
                             jobs=jobs)
    return split, fugacity


def residuals(experiments, jobs=None):
    """One row per experiment and model (RESIDUAL_COLUMNS): Δlog10(Fe3+/Fe2+) and Δ(Fe3+/ΣFe),
    calculated − measured at the imposed fO2, ΔlogfO2, calculated from the measured iron −
    imposed, whether the experiment lies inside the model's calibration, and whether its study
    is one the model was fitted to. A residual the model cannot give (a row the engine refuses,
    a measured Fe3+/ΣFe outside (0, 1)) is NaN."""
    split, fugacity = run_models(experiments, jobs)
    measured = experiments["Fe3_FeT_meas"].to_numpy(dtype=float)
    anhydrous = experiments[OXIDES].sum(axis=1)
    common = {
        "row": np.arange(len(experiments)),
        "sample": experiments["sample"].to_numpy(),
        "set": experiments["set"].to_numpy(),
        "DNNO": split["DNNO_calc"].to_numpy(),
        "T_K": experiments["T_K"].to_numpy(),
        "P_bar": experiments["P_bar"].to_numpy(),
        "SiO2_anhydrous": (experiments["SiO2"] * 100.0 / anhydrous).to_numpy(),
        "H2O": experiments["H2O"].to_numpy(),
        "Fe3_FeT_meas": measured,
        "logfO2_exp": experiments["logfO2_exp"].to_numpy(),
        "ref": experiments["ref"].to_numpy(),
    }
    flags = split["outside_calibration"].fillna("").astype(str).str.split(";")
    computed = split["error"].fillna("").astype(str) == ""
    frames = []
    for model in MODELS:
        ours = model == MODELS[0]
        calc = split["Fe3_FeT_calc" if ours else f"Fe3_FeT_{model}"].to_numpy(dtype=float)
        log_fo2 = fugacity["logfO2" if ours else f"logfO2_{model}"].to_numpy(dtype=float)
        inside = computed & ~flags.map(lambda names, m=model: m in names)
        frame = pd.DataFrame({
            **common,
            "model": model,
            "Fe3_FeT_calc": calc,
            "dlog_Fe3_Fe2": _log_ratio(calc) - _log_ratio(measured),
            "dFe3_FeT": calc - measured,
            "logfO2_calc": log_fo2,
            "dlogfO2": log_fo2 - common["logfO2_exp"],
            "inside_calibration": inside.to_numpy(),
            "in_calibration_data": _calibration_data.in_calibration_data(model, common["ref"]),
        })
        frames.append(frame)
    result = pd.concat(frames, ignore_index=True)[RESIDUAL_COLUMNS]
    result.attrs.update(_run_attrs.run_attrs(models="all", draws=0, seed=_core.default_seed))
    return result


def sets_of(residuals):
    """The experiments' sets in the order they first appear, the main sets before those shown
    apart (out_*), then ALL_ROWS."""
    named = [s for s in pd.unique(residuals["set"]) if s != ""]
    return ([s for s in named if not s.startswith("out_")] +
            [s for s in named if s.startswith("out_")] + [ALL_ROWS])


def _statistics(rows):
    """n, and bias and sd (n − 1) of both residuals, over the rows where the model gives both."""
    both = rows[np.isfinite(rows["dlog_Fe3_Fe2"]) & np.isfinite(rows["dlogfO2"])]
    n = len(both)

    def mean_sd(column):
        values = both[column].to_numpy(dtype=float)
        mean = float(values.mean()) if n > 0 else math.nan
        sd = float(values.std(ddof=1)) if n > 1 else math.nan
        return mean, sd

    bias_dlog, sd_dlog = mean_sd("dlog_Fe3_Fe2")
    bias_fo2, sd_fo2 = mean_sd("dlogfO2")
    return n, bias_dlog, sd_dlog, bias_fo2, sd_fo2


def summary(residuals):
    """SUMMARY_COLUMNS, one row per model and set, per model over every row (set ALL_ROWS) and
    per model over the subsets of _validation_sets (natural_fO2, outside_calibration_data): the
    bias (mean) and sd (n − 1) of Δlog10(Fe3+/Fe2+) and of ΔlogfO2 over the n experiments of
    the set for which the model gives both."""
    rows = []
    for model in MODELS:
        mine = residuals[residuals["model"] == model]
        for name in sets_of(residuals):
            subset = mine if name == ALL_ROWS else mine[mine["set"] == name]
            rows.append([model, name, *_statistics(subset)])
        for name, subset in _validation_sets.derived(mine):
            rows.append([model, name, *_statistics(subset)])
    return pd.DataFrame(rows, columns=SUMMARY_COLUMNS)


def main_sets(residuals):
    """The rows of the main sets: those whose set does not start with out_ (shown apart)."""
    return residuals[~residuals["set"].str.startswith("out_")]
