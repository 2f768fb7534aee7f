"""The validation page's study-by-study view: each study's residuals, the models scored apart from
the studies they were fitted to and at natural fO2, and the pressure series within a study."""

import math

import numpy as np
import pandas as pd

from . import _validation_sets
from ._validation import MODELS, sets_of
from ._validation_format import (bias_sd, dry_one_bar, in_air, listed, of_model, plain, signed,
                                 stats, table)

PUBLISHED = MODELS[1:]
FITTED_MARK = "†"
# A study's mean enters the scatter of study means from this many experiments on.
_STUDY_MINIMUM = 3


def has_studies(residuals):
    return bool((residuals["ref"].astype(str) != "").any())


def _main(residuals):
    return residuals[~residuals["set"].astype(str).str.startswith("out_")]


def fitted_by_none(residuals):
    """The rows (of every model) whose experiment no published model was fitted to."""
    published = residuals[residuals["model"].isin(PUBLISHED)]
    fitted = published.groupby("row")["in_calibration_data"].any()
    rows = set(fitted.index[~fitted.to_numpy()])
    return residuals[residuals["row"].isin(rows)]


def ranking(residuals):
    """{model: {what: (bias, sd, n)}} over the anhydrous 1-bar experiments: every one, those of
    the studies the model was fitted to and the others, those at natural fO2, and those that no
    published model was fitted to (the same experiments for every model), at natural fO2 too."""
    dry = dry_one_bar(residuals)
    none = fitted_by_none(dry)
    out = {}
    for model in MODELS:
        mine, free = of_model(dry, model), of_model(none, model)
        fitted = mine["in_calibration_data"].astype(bool)
        out[model] = {
            "all": stats(mine["dlog_Fe3_Fe2"]),
            "fitted": stats(mine[fitted]["dlog_Fe3_Fe2"]),
            "other": stats(mine[~fitted]["dlog_Fe3_Fe2"]),
            "natural": stats(mine[_validation_sets.natural(mine)]["dlog_Fe3_Fe2"]),
            "none": stats(free["dlog_Fe3_Fe2"]),
            "none_natural": stats(free[_validation_sets.natural(free)]["dlog_Fe3_Fe2"]),
        }
    return out


def ranking_table(ranked):
    low, high = _validation_sets.NATURAL_DNNO
    natural = f"{signed(low, 0)} < ΔNNO ≤ {signed(high, 0)}"
    header = ["model", "every one", "its calibration data", "the other studies", natural,
              "studies no published model was fitted to", f"the same, {natural}"]
    rows = [[model, *[bias_sd(*ranked[model][what]) for what in
                      ("all", "fitted", "other", "natural", "none", "none_natural")]]
            for model in MODELS]
    return table(header, rows)


def study_rows(residuals):
    """[(set, ref, {model: rows})] of the main sets, the sets in the page's order and the studies
    in alphabetical order within each."""
    main = _main(residuals)
    present = set(main["set"])
    out = []
    for name in [s for s in sets_of(main) if s in present] + ([""] if "" in present else []):
        here = main[main["set"] == name]
        for ref in sorted(r for r in pd.unique(here["ref"].astype(str)) if r != ""):
            mine = here[here["ref"].astype(str) == ref]
            out.append((name, ref, {model: of_model(mine, model) for model in MODELS}))
    return out


def study_table(residuals):
    rows = []
    found = study_rows(residuals)
    named = any(name for name, _, _ in found)
    for name, ref, by_model in found:
        cells = []
        for model in MODELS:
            mine = by_model[model]
            mean, sd, n = stats(mine["dlog_Fe3_Fe2"])
            cell = "—" if n == 0 else signed(mean) if n == 1 else f"{signed(mean)} ± {plain(sd)}"
            if mine["in_calibration_data"].astype(bool).any():
                cell += " " + FITTED_MARK
            cells.append(cell)
        rows.append(([f"`{name}`" if name else ""] if named else []) +
                    [ref, len(by_model[MODELS[0]]), *cells])
    return table((["set"] if named else []) + ["study", "n", *MODELS], rows)


def study_scatter(residuals):
    """{model: (sd of the study means, studies)} over the anhydrous 1-bar experiments, for the
    studies with at least _STUDY_MINIMUM of them."""
    dry = dry_one_bar(residuals)
    out = {}
    for model in MODELS:
        mine = of_model(dry, model)
        groups = mine.groupby(mine["ref"].astype(str))["dlog_Fe3_Fe2"]
        means = groups.mean()[groups.size() >= _STUDY_MINIMUM]
        means = means[means.index != ""]
        out[model] = (float(means.std(ddof=1)) if len(means) > 1 else math.nan, len(means))
    return out


def pressure_series(residuals):
    """[(ref, n, (lowest, highest) P in kbar, mean ΔNNO, {model: (at lowest, at highest)})] of
    the anhydrous studies of the main sets above 1 bar that span two pressures or more: each
    model's mean residual at the study's lowest and at its highest pressure."""
    main = _main(residuals)
    high = main[(main["P_bar"] > 1.5) & (main["H2O"] <= 0.0) & (main["ref"].astype(str) != "")]
    out = []
    for ref in sorted(pd.unique(high["ref"].astype(str))):
        ours = of_model(high[high["ref"].astype(str) == ref])
        pressures = np.unique(ours["P_bar"].to_numpy())
        if len(ours) < 3 or len(pressures) < 2:
            continue
        ends = {}
        for model in MODELS:
            mine = of_model(high[high["ref"].astype(str) == ref], model)
            at = [mine[mine["P_bar"] == p]["dlog_Fe3_Fe2"].mean() for p in pressures[[0, -1]]]
            ends[model] = (float(at[0]), float(at[1]))
        out.append((ref, len(ours), (pressures[0] / 1000.0, pressures[-1] / 1000.0),
                    float(ours["DNNO"].mean()), ends))
    return out


def pressure_series_table(series):
    rows = [[ref, n, f"{low:g}–{high:g}", signed(dnno, 1),
             *[f"{signed(a)} → {signed(b)}" for a, b in (ends[m] for m in MODELS)]]
            for ref, n, (low, high), dnno, ends in series]
    return table(["study", "n", "P (kbar)", "mean ΔNNO", *MODELS], rows)


# A study's scatter is read as a model's fit from this many experiments on, and as close to
# fitted at this sd or below.
_TIGHT_MINIMUM = 10
_TIGHT = 0.05


def _tight(residuals):
    """{model: [(ref, sd, (least, most))]} of the anhydrous 1-bar studies of at least
    _TIGHT_MINIMUM experiments that the model was fitted to and reproduces within _TIGHT, with
    the least and the most sd of the published models not fitted to the same study."""
    dry = dry_one_bar(residuals)
    out = {}
    for ref, rows in dry.groupby(dry["ref"].astype(str)):
        if ref == "" or len(of_model(rows)) < _TIGHT_MINIMUM:
            continue
        sds = {m: stats(of_model(rows, m)["dlog_Fe3_Fe2"])[1] for m in PUBLISHED}
        fitted = {m: bool(of_model(rows, m)["in_calibration_data"].astype(bool).all())
                  for m in PUBLISHED}
        others = [sds[m] for m in PUBLISHED if not fitted[m]]
        for model in PUBLISHED:
            if fitted[model] and sds[model] <= _TIGHT and others:
                out.setdefault(model, []).append((ref, sds[model], (min(others), max(others))))
    return out


def section(residuals, compilation):
    if not has_studies(residuals):
        return ""
    dry = dry_one_bar(residuals)
    ours = of_model(dry)
    text = [
        "`in_calibration_data` in residuals.csv is true where an experiment's study is one the "
        "model was fitted to (the studies, and how they were chosen where a paper's data set is "
        "not held here, in [models.md](models.md#calibration-data)); no study is marked for this "
        "model, whose calibration experiments are not listed in anything held here. The "
        f"{len(ours)} anhydrous 1-bar experiments, Δlog10(Fe3+/Fe2+), bias ± sd (n):",
        "",
        ranking_table(ranking(residuals)),
    ]
    if compilation:
        said = []
        for model, found in _tight(residuals).items():
            spread = listed(f"±{plain(sd)} on {ref}" for ref, sd, _ in found)
            low = min(low for _, _, (low, _) in found)
            high = max(high for _, _, (_, high) in found)
            said.append(f"{model} scatters by {spread}, where the published models not fitted to "
                        f"{'it' if len(found) == 1 else 'them'} scatter by ±{plain(low)} to "
                        f"±{plain(high)}")
        if said:
            text += ["", "On its own calibration data a model can show its fit rather than a "
                     f"prediction: {'; '.join(said)}."]
        oxidised = ours[ours["DNNO"] > 4]
        scatter = study_scatter(residuals)
        published = ", ".join(f"{m} {plain(scatter[m][0])}" for m in PUBLISHED)
        text += ["", f"{len(oxidised)} of the {len(ours)} are above ΔNNO +4, "
                 f"{int(in_air(oxidised).sum())} of them in air: an average over them all is "
                 "mostly one of oxidised melts, hence the set "
                 "`natural_fO2` in summary.csv. And each study has its own offset: the study means "
                 f"(of {scatter[MODELS[1]][1]} studies with {_STUDY_MINIMUM} or more experiments) "
                 f"scatter with an sd of {published} (this model "
                 f"{plain(scatter[MODELS[0]][0])}), comparable to a model's scatter within a "
                 "study: a bias over the whole compilation is an average over laboratories and "
                 "Fe3+/ΣFe scales as much as a property of the model."]
    text += ["", f"Each study of the main sets, bias ± sd of Δlog10(Fe3+/Fe2+) ({FITTED_MARK}: "
             "a study the model was fitted to):", "", study_table(residuals)]
    series = pressure_series(residuals)
    if series:
        text += ["", "### Dry melts under pressure", "",
                 "Within each study of anhydrous experiments above 1 bar, each model's mean "
                 "residual at the study's lowest and at its highest pressure:", "",
                 pressure_series_table(series)]
    return "\n".join(text)
