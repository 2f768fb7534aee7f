"""The validation as a Markdown page (docs/validation.md is this made from
validation/experiments.csv): the residuals by set, inside and outside each model's calibration,
the trends, where this model holds, its pressure and water terms against the experiments and
against KC91, the figures, and which model to use where."""

import math
import os
import textwrap
import warnings

import numpy as np
import pandas as pd

from . import _core
from ._table import TableNotice, calculate
from ._validation import ALL_ROWS, BINS, MODELS, main_sets, sets_of

MINUS = "\u2212"
_MAIN = ("dry_1bar", "dry_highP", "hydrous")
_BIN_TITLES = {
    "DNNO": "ΔNNO (log units, this model's NNO buffer)",
    "T_K": "T (K)",
    "SiO2_anhydrous": "SiO2 (wt%, anhydrous)",
    "P_bar": "P (bar)",
    "H2O": "H2O (wt%)",
}
# The basalt of the pressure and water tables: the project's worked example.
_BASALT = {"SiO2": 50.0, "TiO2": 1.5, "Al2O3": 15.0, "FeOT": 10.0, "MnO": 0.2, "MgO": 8.0,
           "CaO": 11.0, "Na2O": 2.5, "K2O": 0.5, "P2O5": 0.2}
_BASALT_T_K = 1473.15
_PRESSURES_KBAR = [0.001, 0.5, 1.0, 2.0, 3.0, 5.0]
_WATER_WT = [0.0, 1.0, 3.0, 5.0]


def signed(value, digits=2):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "—"
    text = f"{value:+.{digits}f}"
    if float(text) == 0.0:
        text = f"+{0:.{digits}f}"
    return text.replace("-", MINUS)


def plain(value, digits=2):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "—"
    return f"{value:.{digits}f}".replace("-", MINUS)


def bias_sd(bias, sd, n):
    """+0.24 ± 0.39 (616); the sd is left out for one experiment, everything for none."""
    if n == 0:
        return "—"
    if n == 1 or math.isnan(sd):
        return f"{signed(bias)} ({n})"
    return f"{signed(bias)} ± {plain(sd)} ({n})"


def _stats(values):
    values = np.asarray(values, dtype=float)
    values = values[np.isfinite(values)]
    n = len(values)
    return (float(values.mean()) if n else math.nan,
            float(values.std(ddof=1)) if n > 1 else math.nan, n)


def _table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return "\n".join(lines)


def _cell(summary, model, name, kind):
    row = summary[(summary["model"] == model) & (summary["set"] == name)].iloc[0]
    return bias_sd(row[f"bias_{kind}"], row[f"sd_{kind}"], int(row["n"]))


def _by_set(summary, kind):
    rows = []
    for name in pd.unique(summary["set"]):
        counts = summary[summary["set"] == name]["n"]
        rows.append([f"`{name}`", int(counts.max())] +
                    [_cell(summary, model, name, kind) for model in MODELS])
    return _table(["set", "n", *MODELS], rows)


def _ours(residuals, model=MODELS[0]):
    return residuals[residuals["model"] == model]


def _paired(rows, other="KC91"):
    """This model's rows and the other model's, for the same experiments in the same order."""
    ours, theirs = _ours(rows).set_index("row"), _ours(rows, other).set_index("row")
    common = ours.index.intersection(theirs.index)
    return ours.loc[common].reset_index(), theirs.loc[common].reset_index()


def _usable(residuals):
    """The rows that enter the statistics, as in summary.csv: both residuals given."""
    return residuals[np.isfinite(residuals["dlog_Fe3_Fe2"]) & np.isfinite(residuals["dlogfO2"])]


def _inside_section(residuals):
    rows = []
    for model in MODELS:
        mine = _ours(residuals, model)
        main = main_sets(mine)
        rows.append([model,
                     bias_sd(*_stats(main[main["inside_calibration"]]["dlog_Fe3_Fe2"])),
                     bias_sd(*_stats(main[~main["inside_calibration"]]["dlog_Fe3_Fe2"])),
                     bias_sd(*_stats(mine[mine["inside_calibration"]]["dlog_Fe3_Fe2"])),
                     bias_sd(*_stats(mine["dlog_Fe3_Fe2"]))])
    return _table(["model", "main sets, inside", "main sets, outside", "every row, inside",
                   "every row"], rows)


def _trend_tables(residuals):
    main = main_sets(residuals)
    parts = []
    for variable, edges in BINS.items():
        rows = []
        labels = [f"{_edge(a)} to {_edge(b)}" for a, b in zip(edges[:-1], edges[1:])]
        for label, low, high in zip(labels, edges[:-1], edges[1:]):
            cells = []
            for model in MODELS:
                mine = _ours(main, model)
                values = mine[(mine[variable] > low) & (mine[variable] <= high)]["dlog_Fe3_Fe2"]
                cells.append(bias_sd(*_stats(values)))
            if any(cell != "—" for cell in cells):
                rows.append([label, *cells])
        parts.append(f"**{_BIN_TITLES[variable]}**\n\n" + _table(["bin", *MODELS], rows))
    return "\n\n".join(parts)


def _edge(value):
    if math.isinf(value):
        return f"{MINUS}∞" if value < 0 else "∞"
    return f"{value:g}".replace("-", MINUS)


def _domain():
    return _core.calibration_limits()[0]


def _domain_section(residuals):
    """This model's domain measured on the dry one-bar experiments: inside it, and along each of
    its bounds with the other two applied."""
    domain = _domain()
    t_low, t_high = domain["T_K"]
    s_low, s_high = domain["composition"]["SiO2"]
    n_high = domain["max_DNNO"]
    dry = main_sets(residuals)
    dry = dry[(dry["P_bar"] <= 1.5) & (dry["H2O"] <= domain["max_H2O"])]
    ours, kc91 = _paired(dry)
    in_t = (ours["T_K"] >= t_low) & (ours["T_K"] <= t_high)
    in_s = (ours["SiO2_anhydrous"] >= s_low) & (ours["SiO2_anhydrous"] <= s_high)
    in_n = ours["DNNO"] <= n_high
    inside = (in_t & in_s & in_n).to_numpy()
    text = [
        f"The bounds of this model's domain (`Moretti2005` in `outside_calibration`) are "
        f"{plain(t_low, 0)}–{plain(t_high, 0)} K, {plain(s_low, 0)}–{plain(s_high, 0)} wt% "
        f"SiO2 and ΔNNO ≤ {signed(n_high, 0)}, at 1 bar and dry "
        f"(up to {plain(domain['max_P_kbar'], 1)} kbar and {plain(domain['max_H2O'])} wt% H2O). "
        f"On the {len(ours)} anhydrous 1-bar experiments of the main sets, the "
        f"{int(inside.sum())} inside it give",
        "",
        _table(["model", "inside the domain", "outside it", "every 1-bar experiment"], [
            [model, bias_sd(*_stats(rows["dlog_Fe3_Fe2"].to_numpy()[inside])),
             bias_sd(*_stats(rows["dlog_Fe3_Fe2"].to_numpy()[~inside])),
             bias_sd(*_stats(rows["dlog_Fe3_Fe2"]))]
            for model, rows in [(MODELS[0], ours), ("KC91", kc91)]]),
        "",
        "Along each bound, with the other two applied (Δlog10(Fe3+/Fe2+), this model beside "
        "KC91 on the same experiments):",
    ]
    for variable, keep, edges in [
        ("DNNO", in_t & in_s, BINS["DNNO"]),
        ("T_K", in_s & in_n, BINS["T_K"]),
        ("SiO2_anhydrous", in_t & in_n, BINS["SiO2_anhydrous"]),
    ]:
        rows = []
        mask = keep.to_numpy()
        for low, high in zip(edges[:-1], edges[1:]):
            x = ours[variable].to_numpy()
            here = mask & (x > low) & (x <= high)
            if here.any():
                rows.append([f"{_edge(low)} to {_edge(high)}",
                             bias_sd(*_stats(ours["dlog_Fe3_Fe2"].to_numpy()[here])),
                             bias_sd(*_stats(kc91["dlog_Fe3_Fe2"].to_numpy()[here]))])
        text += ["", f"**{_BIN_TITLES[variable]}**", "",
                 _table(["bin", MODELS[0], "KC91"], rows)]
    return "\n".join(text)


def _fixed_fo2_table(jobs):
    """Fe3+/ΣFe of the basalt at one log fO2 (FMQ+1 of this model at 1 bar) for each water
    content and pressure, this model and KC91; and the pressure responses' ratio."""
    rows = [dict(_BASALT, H2O=h, T_K=_BASALT_T_K, P_kbar=p)
            for h in _WATER_WT for p in _PRESSURES_KBAR]
    melts = pd.DataFrame(rows)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", TableNotice)
        at_fmq = calculate(melts.assign(DFMQ=0.0), jobs=jobs)["logfO2"]
        log_fo2 = at_fmq.iloc[0] + 1.0
        done = calculate(melts.assign(DFMQ=log_fo2 - at_fmq), models="KC91", jobs=jobs)
    ours = done["Fe3_FeT_calc"].to_numpy().reshape(len(_WATER_WT), len(_PRESSURES_KBAR))
    kc91 = done["Fe3_FeT_KC91"].to_numpy().reshape(len(_WATER_WT), len(_PRESSURES_KBAR))
    return log_fo2, ours, kc91


def _log_ratio(fraction):
    return math.log10(fraction / (1.0 - fraction))


def _pressure_water_section(residuals, jobs):
    log_fo2, ours, kc91 = _fixed_fo2_table(jobs)
    kc91_drop = kc91[0][0] - kc91[0][_PRESSURES_KBAR.index(3.0)]
    header = ["H2O (wt%)", *[("1 bar" if p < 0.01 else f"{p:g} kbar") for p in _PRESSURES_KBAR]]
    table_rows = []
    for k, h in enumerate(_WATER_WT):
        table_rows.append([f"{h:g}", *[f"{a:.3f} ({b:.3f})" for a, b in zip(ours[k], kc91[k])]])
    three = _PRESSURES_KBAR.index(3.0)
    ratio_rows = []
    for k, h in enumerate(_WATER_WT):
        d_ours = _log_ratio(ours[k][three]) - _log_ratio(ours[k][0])
        d_kc91 = _log_ratio(kc91[k][three]) - _log_ratio(kc91[k][0])
        ratio_rows.append([f"{h:g}", signed(d_ours), signed(d_kc91), f"{d_ours / d_kc91:.0f}"])
    water_per_wt = (_log_ratio(ours[1][0]) - _log_ratio(ours[0][0])) / _WATER_WT[1]
    text = [
        "### The model's own terms",
        "",
        f"Fe3+/ΣFe of the project's basalt (SiO2 50, FeO* 10 wt%, [model.md](model.md)) at "
        f"{_BASALT_T_K:g} K and one log fO2, {plain(log_fo2, 3)} (FMQ+1 of this model at 1 bar), "
        "from this model and, in brackets, from KC91:",
        "",
        _table(header, table_rows),
        "",
        f"At one fO2 KC91's Fe3+/ΣFe falls by {plain(kc91_drop, 3)} from 1 bar to 3 kbar whatever "
        "the water, which it ignores. This model's falls faster, and the faster the wetter the "
        "melt. The change of log10(Fe3+/Fe2+) from 1 bar to 3 kbar, and its ratio to KC91's:",
        "",
        _table(["H2O (wt%)", MODELS[0], "KC91", "ratio"], ratio_rows),
        "",
        f"At 1 bar each wt% of water raises this model's log10(Fe3+/Fe2+) by "
        f"{plain(water_per_wt)} (0 to 1 wt%). The two terms oppose each other: a melt holding "
        "several wt% of water at a few kbar, as the hydrous experiments do, has a strong water "
        "term largely cancelled by a strong pressure term.",
    ]
    hydrous = residuals[residuals["set"] == "hydrous"]
    if len(hydrous):
        ours_h, kc91_h = _paired(hydrous)
        rows = []
        for low, high in [(0, 750), (750, 1500), (1500, 2500), (2500, 6000), (6000, math.inf)]:
            here = ((ours_h["P_bar"] > low) & (ours_h["P_bar"] <= high)).to_numpy()
            if here.any():
                label = (f"{low / 1000:g}–{high / 1000:g} kbar" if math.isfinite(high)
                         else f"above {low / 1000:g} kbar")
                rows.append([label, f"{ours_h['H2O'].to_numpy()[here].mean():.1f}",
                             bias_sd(*_stats(ours_h["dlog_Fe3_Fe2"].to_numpy()[here])),
                             bias_sd(*_stats(kc91_h["dlog_Fe3_Fe2"].to_numpy()[here]))])
        at_two = ((ours_h["P_bar"] > 1500) & (ours_h["P_bar"] <= 2500)).to_numpy()
        water_rows = []
        water_biases = []
        for low, high in [(0, 2), (2, 4), (4, 6), (6, math.inf)]:
            here = at_two & (ours_h["H2O"] > low).to_numpy() & (ours_h["H2O"] <= high).to_numpy()
            if here.any():
                label = f"{low:g}–{high:g}" if math.isfinite(high) else f"above {low:g}"
                water_biases.append((_stats(ours_h["dlog_Fe3_Fe2"].to_numpy()[here])[0],
                                     _stats(kc91_h["dlog_Fe3_Fe2"].to_numpy()[here])[0]))
                water_rows.append([label,
                                   bias_sd(*_stats(ours_h["dlog_Fe3_Fe2"].to_numpy()[here])),
                                   bias_sd(*_stats(kc91_h["dlog_Fe3_Fe2"].to_numpy()[here]))])
        text += [
            "",
            "### Against the experiments",
            "",
            "The hydrous experiments (set `hydrous`) by pressure, Δlog10(Fe3+/Fe2+) at their "
            "fO2:",
            "",
            _table(["P", "mean H2O (wt%)", MODELS[0], "KC91"], rows),
            "",
            "and those at 2 kbar by their water:",
            "",
            _table(["H2O (wt%)", MODELS[0], "KC91"], water_rows),
            "",
            "This model's residual falls with pressure, from the over-prediction of the "
            "experiments below 1.5 kbar to an under-prediction above 2.5 kbar, where KC91's, "
            "which has neither a water term nor much of a pressure term, stays within its "
            "scatter: the experiments do not support the pressure term. At 2 kbar, where the "
            "two terms cancel, this model's residual changes by "
            f"{signed(water_biases[-1][0] - water_biases[0][0])} from the driest to the wettest "
            f"experiments (KC91 {signed(water_biases[-1][1] - water_biases[0][1])}). Its "
            "near-zero bias over the hydrous set as a whole thus comes from experiments whose "
            "water and pressure rise together. Nothing here changes the model; its domain in "
            f"`outside_calibration` ends at {plain(_domain()['max_P_kbar'], 1)} kbar and "
            f"{plain(_domain()['max_H2O'])} wt% H2O for this reason.",
        ]
    return "\n".join(text)


def _summary_of(summary, model, name):
    row = summary[(summary["model"] == model) & (summary["set"] == name)]
    return row.iloc[0] if len(row) else None


def _advice_section(summary, residuals):
    present = set(summary["set"])
    if not set(_MAIN) <= present:
        # Sets other than the shipped file's: a ranking by sd per set, without words.
        rows = []
        for name in [s for s in pd.unique(summary["set"])]:
            mine = summary[summary["set"] == name].dropna(subset=["sd_dlog"])
            ranked = mine.sort_values("sd_dlog")["model"].tolist()
            rows.append([f"`{name}`", ", ".join(ranked)])
        return _table(["set", "models, smallest scatter first"], rows)

    def cell(model, name):
        row = _summary_of(summary, model, name)
        return bias_sd(row["bias_dlog"], row["sd_dlog"], int(row["n"]))

    published = MODELS[1:]
    dry = {m: _summary_of(summary, m, "dry_1bar") for m in MODELS}
    ranked = sorted(published, key=lambda m: dry[m]["sd_dlog"])
    ours = _ours(residuals)
    oxidised = main_sets(ours)
    oxidised = oxidised[(oxidised["DNNO"] > 2) & (oxidised["P_bar"] <= 1.5)]
    ranked_text = ", ".join(f"{m} {cell(m, 'dry_1bar')}" for m in ranked)
    hydrous_p = main_sets(ours)[main_sets(ours)["set"] == "hydrous"]["P_bar"] / 1000.0
    # The models' spread per experiment of the main sets, as Fe3_FeT_spread and DFMQ_spread
    # give it: max − min over the five models.
    main = main_sets(residuals)
    spread = main.groupby("row")[["Fe3_FeT_calc", "logfO2_calc"]].agg(lambda v: v.max() - v.min())
    lines = [
        "Residuals are Δlog10(Fe3+/Fe2+) at the experiments' fO2, bias ± sd (n). A residual of "
        "0.1 is about 0.03 in Fe3+/ΣFe near 0.15, and 0.4–0.5 log units of fO2 on the published "
        "models' slopes (0.2–0.25 in log10(Fe3+/Fe2+) per log unit of fO2).",
        "",
        f"- **Dry melts at 1 bar, basalt to rhyolite:** a published model. Smallest scatter "
        f"first: {ranked_text}. This model "
        f"gives {cell(MODELS[0], 'dry_1bar')} over the same experiments, close to unbiased only "
        "inside its domain ([below](#where-this-model-holds)).",
        f"- **Oxidised melts (above NNO+2, up to air):** a published model; this model "
        f"over-predicts Fe3+ there ({bias_sd(*_stats(oxidised['dlog_Fe3_Fe2']))} on the dry "
        "1-bar experiments).",
        f"- **Dry melts under pressure, up to 3 GPa:** none does as well as at 1 bar. KC91, the "
        f"only one with a pressure term, gives {cell('KC91', 'dry_highP')}; Borisov18 "
        f"{cell('Borisov18', 'dry_highP')}, ONeill18 {cell('ONeill18', 'dry_highP')}, "
        f"Putirka16 {cell('Putirka16', 'dry_highP')}; this model {cell(MODELS[0], 'dry_highP')}.",
        f"- **Hydrous melts ({hydrous_p.min():g}–{hydrous_p.max():g} kbar):** the published "
        "models, anhydrous 1-atm fits as they "
        f"are, do nearly as well as on dry melts: KC91 {cell('KC91', 'hydrous')}, Borisov18 "
        f"{cell('Borisov18', 'hydrous')}, ONeill18 {cell('ONeill18', 'hydrous')}, Putirka16 "
        f"{cell('Putirka16', 'hydrous')}. This model's {cell(MODELS[0], 'hydrous')} is a water "
        "term and a pressure term that cancel ([below](#pressure-and-water-in-this-model)); "
        "trust its hydrous results least at low pressure, where it over-predicts Fe3+ most.",
        "- **Slags, melts above 3 GPa, suspect data (the `out_` sets):** no model here was "
        "calibrated for them; their residuals are in the tables for completeness.",
        "- **Always:** read `outside_calibration` and, with `--models all`, the spread columns "
        "beside any one model's value. Over the main sets' experiments the five models differ "
        f"by a median of {plain(spread['Fe3_FeT_calc'].median())} in Fe3+/ΣFe at the imposed "
        f"fO2 and of {plain(spread['logfO2_calc'].median(), 1)} log units in the fO2 of the "
        "measured iron: the disagreement between calibrations, which no single model's error "
        "bar shows.",
    ]
    return "\n".join(lines)


def _wrapped(text, width=100):
    """Paragraphs and list items wrapped at `width`, as the project's pages are; tables, code,
    headings, figures and comments as they are."""
    out = []
    fenced = False
    for line in text.split("\n"):
        if line.startswith("```"):
            fenced = not fenced
        keep = (fenced or line.startswith(("```", "|", "#", "![", "<!--")) or
                len(line) <= width)
        if keep:
            out.append(line)
        elif line.startswith("- "):
            out.extend(textwrap.wrap(line, width, subsequent_indent="  ", break_long_words=False,
                                     break_on_hyphens=False))
        else:
            out.extend(textwrap.wrap(line, width, break_long_words=False,
                                     break_on_hyphens=False))
    return "\n".join(out)


def _model_error_parts(model_error, figures, folder):
    """The section on error bars (meltredox._coverage_report), when the run measured them."""
    if model_error is None:
        return []
    link = os.path.relpath(os.path.abspath(figures["coverage"]), folder).replace(os.sep, "/")
    return [model_error.section(link), ""]


def _model_error_files_parts(model_error):
    if model_error is None:
        return []
    return [
        "Beside them it writes `results/coverage.csv` (`model,set,level,n,covered`: the "
        "fraction of the n experiments of each set, and of the main sets together as set "
        "`main`, whose measured Fe3+/ΣFe lies inside the model's interval of each nominal "
        "level, leave one study out; the studies are the column `study` or `ref`, else the "
        "text of `sample` before its first `:`), the coverage at 68 and 95 % as `summary.csv`'s "
        "last columns `cover68` and `cover95`, and the coverage figure above. "
        "`--model-error-table FILE` writes each model's own error, measured on the main sets, "
        "as C++ source: the project's `models/model_error_table.cpp` is",
        "",
        "```sh",
        "PYTHONPATH=build/python python3 -m meltredox.validate validation/experiments.csv "
        "--out build/validation --model-error-table models/model_error_table.cpp",
        "```",
        "",
    ]


def report(residuals, summary, figures, markdown_path, source, jobs=None, model_error=None):
    """The Markdown page; `figures` maps what → PNG path, linked relative to the page;
    `model_error` (meltredox._model_error_run) adds the section on error bars."""
    folder = os.path.dirname(os.path.abspath(markdown_path))
    every = residuals
    residuals = _usable(residuals)
    n = int(every["row"].max()) + 1 if len(every) else 0
    sets = [s for s in sets_of(every) if s != ALL_ROWS]
    main = ", ".join(f"`{s}`" for s in sets if not s.startswith("out_"))
    mine = every[every["model"] == MODELS[0]]
    refused = int(np.count_nonzero(~np.isfinite(mine["logfO2_calc"])))
    counts = every[every["model"] == MODELS[0]].groupby("set").size()
    set_list = ", ".join(f"`{s}` ({counts.get(s, 0)})" for s in sets)

    def figure(what, caption):
        path = os.path.relpath(os.path.abspath(figures[what]), folder).replace(os.sep, "/")
        return f"![{caption}]({path})"

    source_link = os.path.relpath(os.path.abspath(source), folder).replace(os.sep, "/")
    readme = os.path.join(os.path.dirname(source_link), "README.md").replace(os.sep, "/")
    parts = [
        "# Validation against published experiments",
        "",
        "<!-- Made by `python -m meltredox.validate` (python/meltredox/validate.py) from "
        f"{source_link}; change the program, not this page. -->",
        "",
        f"How well do this model (`{MODELS[0]}`) and the published ones of [models.md](models.md) "
        f"reproduce experiments, and where? [{os.path.basename(source)}]({source_link}) holds {n} "
        "experiments on silicate melts equilibrated at a known temperature, pressure and oxygen "
        "fugacity, whose Fe3+/Fe2+ was then measured (wet chemistry, Mössbauer or XANES); its "
        f"[README]({readme}) gives the papers and how the rows were screened. Its sets: "
        f"{set_list}. The main sets are {main}; the `out_` sets are shown apart.",
        "",
        "Every model is run both ways through the table engine (`meltredox.calculate(..., "
        "models=\"all\")`, the batch program's code):",
        "",
        "- at the experiment's fO2, given as an offset from this model's NNO so that every model "
        "sees the experiment's log fO2: **Δlog10(Fe3+/Fe2+)** and Δ(Fe3+/ΣFe), calculated − "
        "measured;",
        "- from the measured iron: **ΔlogfO2**, calculated − imposed.",
        "",
        "Bias is the mean and sd the standard deviation (n − 1) over the n experiments for which "
        "the model gives both residuals. An experiment whose fugacity this model cannot give is "
        "refused by the engine, and then has no ΔlogfO2 from any model: "
        f"{refused} here.",
        "",
        "## Residuals by set",
        "",
        "Δlog10(Fe3+/Fe2+), calculated − measured at the experiments' fO2:",
        "",
        _by_set(summary, "dlog"),
        "",
        "ΔlogfO2, calculated from the measured Fe3+/ΣFe − imposed (log units):",
        "",
        _by_set(summary, "dlogfO2"),
        "",
        "## Which model where",
        "",
        _advice_section(summary, residuals),
        "",
        *_model_error_parts(model_error, figures, folder),
        "## Inside and outside each model's calibration",
        "",
        "The experiments inside each model's calibration as `outside_calibration` judges it "
        "(limits and sources in [models.md](models.md#calibration-limits); for this model, its "
        "domain measured below), Δlog10(Fe3+/Fe2+):",
        "",
        _inside_section(residuals),
        "",
        "## Trends",
        "",
        "Δlog10(Fe3+/Fe2+) of the main sets, bias ± sd (n) per bin (left-open intervals):",
        "",
        _trend_tables(residuals),
        "",
        "## Where this model holds",
        "",
        _domain_section(residuals),
        "",
        "## Pressure and water in this model",
        "",
        _pressure_water_section(residuals, jobs),
        "",
        "## Figures",
        "",
        "Each model's calculated against measured Fe3+/ΣFe at the experiments' fO2, and its "
        "Δlog10(Fe3+/Fe2+) against ΔNNO, T, SiO2, P and H2O with its mean per bin over the main "
        "sets (the bins of the trend tables). Each set has its colour and marker, the `out_` "
        "sets grey; the experiments outside the model's calibration are open; the legend gives "
        "each set's n, bias and RMS residual. These are "
        "`meltredox.plot.validation(\"residuals.csv\", models=[model], by=\"set\", trend=True)` "
        "([python.md](python.md#figures-meltredoxplot)):",
        "",
        *[figure(model, f"{model}: calculated against measured Fe3+/ΣFe, and Δlog10(Fe3+/Fe2+) "
                 "against ΔNNO, T, SiO2, P and H2O, by set") + "\n"
          for model in MODELS],
        "Every model's calculated against measured Fe3+/ΣFe at the experiments' fO2, with the "
        "1:1 line, the legend giving each model's n, bias and RMS of Δ(Fe3+/ΣFe) over every "
        "experiment (`meltredox.plot.validation(\"residuals.csv\", y=\"dFe3_FeT\", x=[], "
        "parity=\"each\")`):",
        "",
        figure("measured", "Calculated against measured Fe3+/ΣFe, every model"),
        "",
        "## Running it on your own experiments",
        "",
        "```sh",
        "PYTHONPATH=build/python python3 -m meltredox.validate my_experiments.csv --out results",
        "```",
        "",
        "reads a CSV table in the columns of validation/experiments.csv: the oxides `SiO2` ... "
        "`P2O5` and `FeOT` (wt%; absent oxides are 0), `H2O` (wt%, 0 when absent), the measured "
        "iron as `Fe3_FeT_meas` (molar Fe3+/ΣFe) or `Fe2O3_meas` and `FeO_meas` (wt%), `T_K`, "
        "`P_bar`, `logfO2_exp` (the imposed log10 fO2, bar), and optionally `set` and `sample`. "
        "It writes `results/residuals.csv` (one row per experiment and model: the residuals "
        "and `inside_calibration`), `results/summary.csv` "
        "(`model,set,n,bias_dlog,sd_dlog,bias_dlogfO2,sd_dlogfO2`, one row per model and set "
        "and per model over every row, set `all`) and the figures above as PNG. "
        "`--markdown FILE` writes this page too, and `--figures DIR` puts the figures "
        "elsewhere. This page is",
        "",
        "```sh",
        "PYTHONPATH=build/python python3 -m meltredox.validate validation/experiments.csv "
        "--out build/validation --figures docs/images --markdown docs/validation.md",
        "```",
        "",
        *_model_error_files_parts(model_error),
    ]
    return _wrapped("\n".join(parts))
