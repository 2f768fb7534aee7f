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
# The anhydrous melt the published models take: every content of the library's list but the
# water, and FeOT, in the list's order.
OXIDES = [name for name, _, role in _core.quantities
          if (role in ("required_oxide", "oxide") and name != "H2O") or name == "FeOT"]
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


def read_experiments(path):
    """A table of experiments read as every door reads a table (CSV or workbook, by the engine's
    reader and its rules for cells: meltredox.read_table). ExperimentsError when it cannot be."""
    from ._table import read_table

    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", TableNotice)
            return read_table(path)
    except (OSError, ValueError) as error:
        raise ExperimentsError(str(error)) from None


def _number_column(table, name):
    """A column as numbers: float64 as it is; text (a column the engine does not read as a
    quantity, such as Fe3_FeT_meas) read cell by cell as every door reads a number cell, to the
    correctly rounded double (pandas' own parser may miss the last bit)."""
    column = table[name]
    if column.dtype.kind in "fiu":
        return column.astype(float)
    values = []
    for row, cell in enumerate(column.tolist()):
        if cell is None or (isinstance(cell, float) and math.isnan(cell)) or str(cell) == "":
            values.append(np.nan)
            continue
        number = _core.parse_number(str(cell))
        if number is None:
            raise ExperimentsError(f"column {name}, data row {row + 1}: {cell!r} is not a number")
        values.append(number)
    return pd.Series(values, index=table.index, dtype=float)


# The measured iron under the validation's own names, which no input column has.
_MEASURED = {"Fe3_FeT": "Fe3_FeT_meas", "Fe2O3": "Fe2O3_meas", "FeO": "FeO_meas"}


def _quantity_columns(table):
    """{field: (column name, unit)} of the columns the engine reads as quantities (SiO2_Liq as
    SiO2, T_C as T in °C, logfO2_exp as logfO2, ...); ExperimentsError for a quantity in two."""
    found = {}
    for name in table.columns:
        meaning = _core.read_header(str(name))
        if meaning is None:
            continue
        field, unit = meaning
        if field in found:
            raise ExperimentsError(f"columns {found[field][0]} and {name} both give {field}: "
                                   "keep one of them")
        found[field] = (name, unit)
    return found


def _imposed_log_fo2(table, quantities, out):
    """The imposed log10 fO2 of each experiment: a logfO2 column, or the one an offset column
    (DNNO, DFMQ, DQFM_Frost91, DNNO_Frost91) gives at the experiment's T and P, as the engine
    computes it."""
    if "logfO2" in quantities:
        return _number_column(table, quantities["logfO2"][0])
    offsets = [field for field in ("DNNO", "DFMQ", "DQFM_Frost91", "DNNO_Frost91")
               if field in quantities]
    if not offsets:
        return None
    name = quantities[offsets[0]][0]
    melts = out[OXIDES + ["H2O"]].assign(T_K=out["T_K"], P_kbar=out["P_bar"] / 1000.0)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", TableNotice)
        computed = calculate(melts.assign(**{offsets[0]: _number_column(table, name).to_numpy()}))
    return computed["logfO2_calc" if "logfO2_calc" in computed else "logfO2"].astype(float)


def experiments_from(table):
    """The experiments of a table in the form the residuals need: the ten oxides (absent ones 0),
    H2O, FeOT, the measured Fe3+/ΣFe, T_K, P_bar, logfO2_exp, and ``set``, ``sample`` and
    ``ref`` (the study's key) as text. The columns are read as the engine reads a table's: in
    every spelling and unit the doors take (``SiO2_Liq``, ``FeOt_Liq``, ``T_C``, ``P_MPa``, ...),
    the measured iron under the validation's names (``Fe3_FeT_meas``, or ``Fe2O3_meas`` and
    ``FeO_meas``) or as a table's iron columns (``Fe3Fet_Liq``, or Fe2O3 and FeO), the imposed
    fO2 as ``logfO2_exp`` (or any log fO2 column) or an offset from a buffer. Raises
    ExperimentsError naming what is missing, given twice or unreadable, before anything is
    computed."""
    table = pd.DataFrame(table).reset_index(drop=True)
    if "read_error" in table.columns:
        refused = table["read_error"].fillna("").astype(str)
        if (refused != "").any():
            row = int(np.flatnonzero((refused != "").to_numpy())[0])
            raise ExperimentsError(f"data row {row + 1}: {refused.iloc[row]}")
    quantities = _quantity_columns(table)
    measured = {field: name for field, name in _MEASURED.items() if name in table.columns}
    # The measured iron: under its own names, else the table's iron columns.
    fraction_column = measured.get("Fe3_FeT") or quantities.get("Fe3_FeT", (None,))[0]
    split = ((measured["Fe2O3"], measured["FeO"]) if {"Fe2O3", "FeO"} <= set(measured)
             else (quantities["Fe2O3"][0], quantities["FeO"][0])
             if {"Fe2O3", "FeO"} <= set(quantities) and not {"Fe2O3", "FeO"} & set(measured)
             else None)
    missing = []
    required = [name for name, _, role in _core.quantities if role == "required_oxide"]
    missing += [f"{oxide} (an experiment's melt without it would be computed as 0 wt%)"
                for oxide in required if oxide not in quantities]
    missing += [what for what, field in (("a temperature (T_K, T_C, ...)", "T"),
                                         ("a pressure (P_bar, P_kbar, P_MPa, ...)", "P"))
                if field not in quantities]
    if fraction_column is None and split is None:
        missing.append("the measured iron: Fe3_FeT_meas (or Fe2O3_meas and FeO_meas)")
    if "FeOT" not in quantities and split is None:
        missing.append("FeOT (or Fe2O3_meas and FeO_meas)")
    offsets = {"logfO2", "DNNO", "DFMQ", "DQFM_Frost91", "DNNO_Frost91"}
    if not offsets & set(quantities):
        missing.append("the imposed fO2: logfO2_exp (or an offset from a buffer, such as DNNO)")
    if missing:
        raise ExperimentsError("the experiments lack " + "; ".join(missing) +
                               f" (columns found: {', '.join(map(str, table.columns))})")
    rows = len(table)
    out = pd.DataFrame(index=table.index)
    for oxide in OXIDES + ["H2O"]:
        out[oxide] = (_number_column(table, quantities[oxide][0]).fillna(0.0)
                      if oxide in quantities else 0.0)
    fraction = (_number_column(table, fraction_column) if fraction_column is not None
                else pd.Series(np.nan, index=table.index))
    if split is not None:
        fe2o3 = _number_column(table, split[0])
        feo = _number_column(table, split[1])
        ferric = 2.0 * fe2o3 / _M_FE2O3
        from_oxides = ferric / (ferric + feo / _M_FEO)
        fraction = fraction.where(fraction.notna(), from_oxides)
        feot_from_oxides = feo + fe2o3 * (2.0 * _M_FEO / _M_FE2O3)
        if "FeOT" in quantities:
            given = _number_column(table, quantities["FeOT"][0])
            out["FeOT"] = given.where(given.notna(), feot_from_oxides)
        else:
            out["FeOT"] = feot_from_oxides
    else:
        out["FeOT"] = _number_column(table, quantities["FeOT"][0])
    out["Fe3_FeT_meas"] = fraction
    for name, field, unit_wanted in (("T_K", "T", "K"), ("P_bar", "P", "bar")):
        column, unit = quantities[field]
        values = _number_column(table, column)
        if unit != unit_wanted:  # in K and kbar as the engine converts them; kbar to bar
            values = np.asarray(_core.library_units(unit, values.tolist()), dtype=float)
            values = values * (1000.0 if field == "P" else 1.0)
        out[name] = np.asarray(values, dtype=float)
    out["logfO2_exp"] = _imposed_log_fo2(table, quantities, out).to_numpy()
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
