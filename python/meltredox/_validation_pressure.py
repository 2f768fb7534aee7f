"""The validation page on this model's pressure and water terms: what they do to a basalt at one
fO2 beside KC91, what they would do with the volume terms of a physical ΔV in log10 K, and the
hydrous experiments by pressure and by water."""

import math
import warnings

import numpy as np
import pandas as pd

from . import _core, _validation
from ._table import TableNotice, calculate
from ._validation import MODELS
from ._validation_format import bias_sd, listed, paired, plain, signed, stats, table

# The basalt of the pressure and water tables: the project's worked example.
_BASALT = {"SiO2": 50.0, "TiO2": 1.5, "Al2O3": 15.0, "FeOT": 10.0, "MnO": 0.2, "MgO": 8.0,
           "CaO": 11.0, "Na2O": 2.5, "K2O": 0.5, "P2O5": 0.2}
_BASALT_T_K = 1473.15
_PRESSURES_KBAR = [0.001, 0.5, 1.0, 2.0, 3.0, 5.0]
_WATER_WT = [0.0, 1.0, 3.0, 5.0]
_THREE = _PRESSURES_KBAR.index(3.0)
# The two studies whose hydrous experiments had their fO2 set through hydrogen and computed
# from fH2 and the water activity (Botcharnikov et al. 2005).
_HYDROGEN_BUFFERED = ("Bc2005", "S2008")
# A study of alkaline melts (phono-tephrites, by its title), which dissolve more water than the
# subalkaline melts the solubility warning is an approximate bound for.
_ALKALINE = ("S2008",)
# Rhyolitic: above this SiO2 (wt%, anhydrous).
_SILICIC = 70.0
# A statement about a group of experiments needs at least this many of them.
_FEW = 5


def _quiet_calculate(table, **options):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", TableNotice)
        return calculate(table, **options)


def physical_pressure_bar(p_bar):
    """The pressure at which the model's volume terms, as it writes them, equal those of its
    stated ΔV in log10 K: P' − 1 = (P − 1)/ln 10."""
    return 1.0 + (np.asarray(p_bar, dtype=float) - 1.0) / math.log(10.0)


def _fixed_fo2(jobs, scaled=False):
    """(log fO2, this model's and KC91's Fe3+/ΣFe [water, pressure]) of the basalt at one log
    fO2, FMQ+1 of this model at 1 bar; with ``scaled`` the pressure enters as P' (KC91 then
    sees P' too, and is not read)."""
    melts = pd.DataFrame([dict(_BASALT, H2O=h, T_K=_BASALT_T_K, P_kbar=p)
                          for h in _WATER_WT for p in _PRESSURES_KBAR])
    at_fmq = _quiet_calculate(melts.assign(DFMQ=0.0), jobs=jobs)["logfO2"]
    log_fo2 = at_fmq.iloc[0] + 1.0
    if scaled:
        melts["P_kbar"] = physical_pressure_bar(melts["P_kbar"] * 1000.0) / 1000.0
        at_fmq = _quiet_calculate(melts.assign(DFMQ=0.0), jobs=jobs)["logfO2"]
    done = _quiet_calculate(melts.assign(DFMQ=log_fo2 - at_fmq), models="KC91", jobs=jobs)
    shape = (len(_WATER_WT), len(_PRESSURES_KBAR))
    return (log_fo2, done["Fe3_FeT_calc"].to_numpy().reshape(shape),
            done["Fe3_FeT_KC91"].to_numpy().reshape(shape))


def _log_ratio(fraction):
    return math.log10(fraction / (1.0 - fraction))


def _drop(fractions, water):
    """Δlog10(Fe3+/Fe2+) from 1 bar to 3 kbar at one water content."""
    return _log_ratio(fractions[water][_THREE]) - _log_ratio(fractions[water][0])


def hydrous(residuals):
    """The experiments of the main sets that hold water."""
    main = residuals[~residuals["set"].astype(str).str.startswith("out_")]
    return main[main["H2O"] > 0.0]


def _scaled_bias(experiments, residuals, jobs):
    """This model's Δlog10(Fe3+/Fe2+) over the hydrous experiments with the pressure entered as
    P' at each experiment's own log fO2."""
    rows = np.unique(hydrous(residuals)["row"].to_numpy())
    if len(rows) == 0:
        return stats([])
    chosen = experiments.iloc[rows].reset_index(drop=True)
    chosen["P_bar"] = physical_pressure_bar(chosen["P_bar"])
    scaled = _validation.residuals(chosen, jobs=jobs)
    return stats(scaled[scaled["model"] == MODELS[0]]["dlog_Fe3_Fe2"])


def own_terms(page, residuals):
    log_fo2, ours, kc91 = _fixed_fo2(page.jobs)
    _, scaled, _ = _fixed_fo2(page.jobs, scaled=True)
    header = ["H2O (wt%)", *[("1 bar" if p < 0.01 else f"{p:g} kbar") for p in _PRESSURES_KBAR]]
    rows = [[f"{h:g}", *[f"{a:.3f} ({b:.3f})" for a, b in zip(ours[k], kc91[k])]]
            for k, h in enumerate(_WATER_WT)]
    ratio_rows = [[f"{h:g}", signed(_drop(ours, k)), signed(_drop(kc91, k)),
                   f"{_drop(ours, k) / _drop(kc91, k):.0f}"] for k, h in enumerate(_WATER_WT)]
    water_per_wt = (_log_ratio(ours[1][0]) - _log_ratio(ours[0][0])) / _WATER_WT[1]
    wet = _WATER_WT.index(3.0)
    wet_rows = hydrous(residuals)
    as_is = stats(wet_rows[wet_rows["model"] == MODELS[0]]["dlog_Fe3_Fe2"])
    kc91_wet = stats(wet_rows[wet_rows["model"] == "KC91"]["dlog_Fe3_Fe2"])
    emulated = [
        ["the dry basalt, 1 bar → 3 kbar", signed(_drop(ours, 0)), signed(_drop(scaled, 0)),
         signed(_drop(kc91, 0))],
        [f"the basalt with {_WATER_WT[wet]:g} wt% H2O, 1 bar → 3 kbar", signed(_drop(ours, wet)),
         signed(_drop(scaled, wet)), signed(_drop(kc91, wet))],
    ]
    if as_is[2]:
        scaled_bias = _scaled_bias(page.experiments, residuals, page.jobs)
        emulated.append(["the hydrous experiments, bias ± sd (n)", bias_sd(*as_is),
                         bias_sd(*scaled_bias), bias_sd(*kc91_wet)])
    return "\n".join([
        "### The model's own terms",
        "",
        f"Fe3+/ΣFe of the project's basalt (SiO2 50, FeO* 10 wt%, [model.md](model.md)) at "
        f"{_BASALT_T_K:g} K and one log fO2, {plain(log_fo2, 3)} (FMQ+1 of this model at 1 bar), "
        "from this model and, in brackets, from KC91:",
        "",
        table(header, rows),
        "",
        f"At one fO2 KC91's Fe3+/ΣFe falls by {plain(kc91[0][0] - kc91[0][_THREE], 3)} from 1 bar "
        "to 3 kbar whatever the water, which it ignores. This model's falls faster, and the "
        "faster the wetter the melt. The change of log10(Fe3+/Fe2+) from 1 bar to 3 kbar, and its "
        "ratio to KC91's:",
        "",
        table(["H2O (wt%)", MODELS[0], "KC91", "ratio"], ratio_rows),
        "",
        "Water and pressure act through one term: K19, whose reaction volume (about 115 cm³/mol) "
        "is by far the largest, enters the redox relation weighted by a quantity that water "
        "raises, so that a wet melt at low pressure leans on it most "
        "([model.md](model.md#pressure-and-water)). Its pressure term, as the model writes it, "
        "is also ln 10 = 2.303 times what thermodynamics gives for that volume in log10 K "
        "(∂ln K/∂P = −ΔV/RT); the model is computed as it is written, and whether the paper meant "
        "ln K cannot be checked here. With the volume terms divided by ln 10 (emulated by "
        "entering the pressure as P′ = 1 + (P − 1)/ln 10 bar at the same log fO2, which leaves "
        "the buffers out of it), Δlog10(Fe3+/Fe2+):",
        "",
        table(["", "as the model is", "volume terms ÷ ln 10", "KC91"], emulated),
        "",
        f"At 1 bar each wt% of water raises this model's log10(Fe3+/Fe2+) by "
        f"{plain(water_per_wt)} (0 to 1 wt%), in melts that could not hold that water: the tables "
        "warn that it is far above its solubility at 1 bar ([model.md](model.md#range-and-what-"
        "the-tables-check)). Experiments at a fixed fO2 find no direct effect of dissolved water "
        "on Fe3+/ΣFe (Moore et al. 1995; Botcharnikov et al. 2005): the water term has no "
        "experimental support. A melt holding several wt% of water at a few kbar, as the hydrous "
        "experiments do, has a strong water term largely cancelled by a strong pressure term.",
    ])


def _above_solubility(experiments, rows, jobs):
    """The rows among ``rows`` whose water the tables warn is above its solubility, with the
    bound each warning names (NaN where it names none)."""
    chosen = experiments.iloc[rows]
    melts = chosen[_validation.OXIDES + ["H2O", "T_K", "P_bar"]].assign(
        logfO2=chosen["logfO2_exp"])
    said = _quiet_calculate(melts.reset_index(drop=True), jobs=jobs)["warning"].fillna("")
    above = said.str.contains("solubility").to_numpy()
    bound = said.str.extract(r"solubility at [^(]*\(([0-9.]+) wt%")[0].astype(float).to_numpy()
    return above, bound


def _by_pressure(ours, kc91):
    rows = []
    for low, high in [(0, 750), (750, 1500), (1500, 2500), (2500, 6000), (6000, math.inf)]:
        here = ((ours["P_bar"] > low) & (ours["P_bar"] <= high)).to_numpy()
        if here.any():
            label = (f"{low / 1000:g}–{high / 1000:g} kbar" if math.isfinite(high)
                     else f"above {low / 1000:g} kbar")
            rows.append([label, f"{ours['H2O'].to_numpy()[here].mean():.1f}",
                         bias_sd(*stats(ours["dlog_Fe3_Fe2"].to_numpy()[here])),
                         bias_sd(*stats(kc91["dlog_Fe3_Fe2"].to_numpy()[here]))])
    return rows


def _at_two_kbar(ours, kc91):
    at_two = ((ours["P_bar"] > 1500) & (ours["P_bar"] <= 2500)).to_numpy()
    rows, biases = [], []
    for low, high in [(0, 2), (2, 4), (4, 6), (6, math.inf)]:
        here = at_two & (ours["H2O"] > low).to_numpy() & (ours["H2O"] <= high).to_numpy()
        if here.any():
            label = f"{low:g}–{high:g}" if math.isfinite(high) else f"above {low:g}"
            biases.append((stats(ours["dlog_Fe3_Fe2"].to_numpy()[here])[0],
                           stats(kc91["dlog_Fe3_Fe2"].to_numpy()[here])[0]))
            rows.append([label, bias_sd(*stats(ours["dlog_Fe3_Fe2"].to_numpy()[here])),
                         bias_sd(*stats(kc91["dlog_Fe3_Fe2"].to_numpy()[here]))])
    return rows, biases, int(at_two.sum())


def _caveats(page, ours, residuals):
    """What the shipped hydrous experiments are, before they are read as a test."""
    n = len(ours)
    rows = ours["row"].to_numpy()
    said = []
    if "H2O_basis" in page.table.columns:
        basis = page.table["H2O_basis"].astype(str).iloc[rows]
        by_difference = int(basis.str.contains("difference").sum())
        if by_difference:
            count = f"all {n}" if by_difference == n else f"{by_difference} of {n}"
            said.append(f"{count} water contents are estimated by difference from the oxide "
                        f"total (`H2O_basis`, [README]({page.readme})), not analysed")
    above, bound = _above_solubility(page.experiments, rows, page.jobs)
    if above.any():
        worst = int(np.flatnonzero(above)[np.argmin(ours["P_bar"].to_numpy()[above])])
        example = (f"{ours['sample'].iloc[worst].split(':')[0]}'s "
                   f"{plain(ours['H2O'].iloc[worst])} wt% at {ours['P_bar'].iloc[worst]:g} bar")
        if np.isfinite(bound[worst]):
            example += f" against a bound of {bound[worst]:g}"
        alkaline = above & np.isin(ours["ref"].astype(str).to_numpy(), _ALKALINE)
        if alkaline.any():
            example += (f"; {int(alkaline.sum())} of them from {listed(_ALKALINE)}'s alkaline "
                        "melts, for which the bound is least certain")
        said.append(f"{int(above.sum())} of {n} hold more water than the tables' solubility "
                    f"bound at their P and T ({example}; [model.md](model.md#range-and-what-the-"
                    "tables-check))")
    refs = ours["ref"].astype(str).to_numpy()
    buffered = np.isin(refs, _HYDROGEN_BUFFERED)
    if buffered.any():
        at_two = buffered & (np.abs(ours["P_bar"].to_numpy() - 2000.0) <= 500.0)
        said.append(f"{int(buffered.sum())} of {n} come from two studies "
                    f"({listed(_HYDROGEN_BUFFERED)}), {int(at_two.sum())} of them at 2 kbar, whose "
                    "fO2 was set through hydrogen and is computed from its fugacity and the water "
                    "activity (Botcharnikov et al. 2005), not read from a solid buffer")
    silicic = (ours["SiO2_anhydrous"] > _SILICIC).to_numpy()
    if silicic.any():
        misses = [stats(residuals[(residuals["model"] == m) &
                                  residuals["row"].isin(rows[silicic])]["dlog_Fe3_Fe2"])[0]
                  for m in MODELS]
        said.append(f"the {int(silicic.sum())} rhyolitic melts (SiO2 above {_SILICIC:g} wt%, at "
                    f"{listed(sorted({f'{p / 1000:g} kbar' for p in ours['P_bar'][silicic]}))}) "
                    f"are missed by every model, by {signed(max(misses))} to {signed(min(misses))} "
                    "on average")
    if not said:
        return ""
    return ("Before these are read as a test: " + "; ".join(said) + ".")


def against_experiments(page, residuals):
    wet = hydrous(residuals)
    if not len(wet):
        return ""
    ours, kc91 = paired(wet)
    water_rows, biases, at_two = _at_two_kbar(ours, kc91)
    low = int((ours["P_bar"] <= 1500).sum())
    text = [
        "### Against the experiments",
        "",
        "The hydrous experiments by pressure, Δlog10(Fe3+/Fe2+) at their fO2, bias ± sd (n):",
        "",
        table(["P", "mean H2O (wt%)", MODELS[0], "KC91"], _by_pressure(ours, kc91)),
    ]
    if water_rows:
        text += ["", "and those between 1.5 and 2.5 kbar by their water:", "",
                 table(["H2O (wt%)", MODELS[0], "KC91"], water_rows)]
    if not page.compilation:
        return "\n".join(text)
    domain = _core.calibration_limits()[0]
    caveats = _caveats(page, ours, residuals)
    words = ["", caveats] if caveats else []
    if low < _FEW:
        words += ["", f"{low} of them lie at or below 1.5 kbar: too few to say how this model "
                  "does at low pressure, where its water term is strongest."]
    if len(biases) > 1 and at_two >= _FEW:
        words += ["", f"Between 1.5 and 2.5 kbar ({at_two} experiments), where only the water "
                  "changes, this "
                  f"model's residual changes by {signed(biases[-1][0] - biases[0][0])} from the "
                  f"driest to the wettest, KC91's, without a water term, by "
                  f"{signed(biases[-1][1] - biases[0][1])}. The experiments do not test the water "
                  "term apart from the pressure term, and the near-zero bias of the whole set is "
                  "the two cancelling (above). This model's domain in `outside_calibration` ends "
                  f"at {plain(domain['max_P_kbar'], 1)} kbar and {plain(domain['max_H2O'])} wt% "
                  "H2O, bounds chosen from these same experiments "
                  "([models.md](models.md#calibration-limits)): a measured limit, not an "
                  "independent test."]
    return "\n".join(text + words)


def section(page, residuals):
    """The page's section; ``page`` gives the experiments as read (``experiments``), their
    table as the file has it (``table``), whether it is the shipped compilation
    (``compilation``), the link to its README (``readme``) and the threads (``jobs``)."""
    parts = [own_terms(page, residuals), against_experiments(page, residuals)]
    return "\n\n".join(part for part in parts if part)
