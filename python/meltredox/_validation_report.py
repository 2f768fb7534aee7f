"""The validation as a Markdown page (docs/validation.md is this made from
validation/experiments.csv): the residuals by set, which model to use where, the models apart
from their calibration data and study by study, inside and outside each model's calibration,
the trends, where this model holds, its pressure and water terms against the experiments and
against KC91, and the figures. On a file other than the shipped compilation the page leaves out
what only fits the compilation: its README, and statements about particular studies."""

import os
import textwrap
from typing import NamedTuple

import numpy as np
import pandas as pd

from . import (_core, _validation, _validation_advice, _validation_pressure, _validation_sets,
               _validation_studies)
from ._validation import ALL_ROWS, BINS, MODELS, main_sets, sets_of
from ._validation_format import bias_sd, in_air, of_model as _ours, paired as _paired, plain
from ._validation_format import edge as _edge, signed, stats as _stats, table as _table
from ._validation_sets import OUTSIDE_CALIBRATION_DATA

_BIN_TITLES = {
    "DNNO": "ΔNNO (log units, this model's NNO buffer)",
    "T_K": "T (K)",
    "SiO2_anhydrous": "SiO2 (wt%, anhydrous)",
    "P_bar": "P (bar)",
    "H2O": "H2O (wt%)",
}

# The first line of the shipped compilation's README, by which the page knows it.
_COMPILATION_README = "# Published experiments with measured Fe3+/Fe2+"


def _cell(summary, model, name, kind):
    row = summary[(summary["model"] == model) & (summary["set"] == name)].iloc[0]
    return bias_sd(row[f"bias_{kind}"], row[f"sd_{kind}"], int(row["n"]))


def _by_set(summary, kind):
    rows = []
    for name in pd.unique(summary["set"]):
        counts = summary[summary["set"] == name]["n"]
        # Each model's own experiments: their count is in each cell.
        count = "by model" if name == OUTSIDE_CALIBRATION_DATA else int(counts.max())
        rows.append([f"`{name}`", count] +
                    [_cell(summary, model, name, kind) for model in MODELS])
    return _table(["set", "n", *MODELS], rows)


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


def _domain():
    return _core.calibration_limits()[0]


def _domain_section(residuals, compilation):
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
        *(["The bounds were chosen from these same experiments "
           "([models.md](models.md#calibration-limits)), so that inside them this model is close "
           "to unbiased by construction: the tables show where it holds, they do not test it.",
           ""] if compilation else []),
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
        "PYTHONPATH=build/python /usr/bin/python3 -m meltredox.validate validation/experiments.csv "
        "--out build/validation --model-error-table models/model_error_table.cpp",
        "```",
        "",
    ]


class _Page(NamedTuple):
    """What the sections need beyond the residuals: the experiments as read, their table as the
    file has it, whether the file is the shipped compilation, the link to its README from the
    page, and the threads."""
    experiments: pd.DataFrame
    table: pd.DataFrame
    compilation: bool
    readme: str
    jobs: object


def _link(path, folder):
    return os.path.relpath(os.path.abspath(path), folder).replace(os.sep, "/")


def is_compilation(source):
    """Whether ``source`` is the shipped compilation: validation/experiments.csv, its README
    beside it."""
    readme = os.path.join(os.path.dirname(os.path.abspath(source)), "README.md")
    if os.path.basename(source) != "experiments.csv" or not os.path.isfile(readme):
        return False
    with open(readme, encoding="utf-8") as text:
        return text.readline().strip() == _COMPILATION_README


def _introduction(page, every, source_link, source):
    n = int(every["row"].max()) + 1 if len(every) else 0
    sets = [s for s in sets_of(every) if s != ALL_ROWS]
    main = ", ".join(f"`{s}`" for s in sets if not s.startswith("out_"))
    counts = every[every["model"] == MODELS[0]].groupby("set").size()
    set_list = ", ".join(f"`{s}` ({counts.get(s, 0)})" for s in sets)
    name = os.path.basename(source)
    if page.compilation:
        held = (f"[{name}]({source_link}) holds {n} experiments on silicate melts equilibrated "
                "at a known temperature, pressure and oxygen fugacity, whose Fe3+/Fe2+ was then "
                "measured (wet chemistry, Mössbauer or XANES); its "
                f"[README]({page.readme}) gives the papers and how the rows were screened.")
    else:
        held = f"[{name}]({source_link}) holds {n} experiments."
    text = (f"How well do this model (`{MODELS[0]}`) and the published ones of "
            f"[models.md](models.md) reproduce experiments, and where? {held}")
    if sets:
        text += f" Its sets: {set_list}."
        apart = [s for s in sets if s.startswith("out_")]
        if main and apart:
            text += f" The main sets are {main}; the `out_` sets are shown apart."
    return text


def _limits(every):
    """What the shipped experiments can and cannot test, each with its count."""
    main = main_sets(every[every["model"] == MODELS[0]])
    one_bar = main[(main["P_bar"] <= 1.5) & (main["H2O"] <= 0.0)]
    wet = main[main["H2O"] > 0.0]
    high = main[(main["P_bar"] > 1.5) & (main["H2O"] <= 0.0)]
    fitted = every[every["model"].isin(MODELS[1:]) & every["in_calibration_data"].astype(bool)]
    fitted = one_bar["row"].isin(set(fitted["row"]))
    oxidised = one_bar["DNNO"] > 4

    def refs(rows):
        return sorted(r for r in pd.unique(rows["ref"].astype(str)) if r)

    lines = [
        "What these experiments can and cannot test, before any table is read:",
        "",
        f"- {int(fitted.sum())} of the {len(one_bar)} anhydrous 1-bar experiments come from "
        "studies a published model was fitted to (`in_calibration_data`); on those a model "
        "shows its fit ([below](#calibration-data-natural-fo2-and-studies)).",
        f"- {int(oxidised.sum())} of the {len(one_bar)} are above ΔNNO +4, "
        f"{int((in_air(one_bar) & oxidised).sum())} of them in air; "
        f"{int(_validation_sets.natural(one_bar).sum())} lie at −2 < ΔNNO ≤ +2, where most "
        "magmas are (set `natural_fO2`).",
    ]
    if len(high):
        near = ", ".join(f"{ref} near ΔNNO {signed(high[high['ref'] == ref]['DNNO'].mean(), 1)}"
                         for ref in refs(high))
        lines.append(f"- The {len(high)} anhydrous experiments above 1 bar come from "
                     f"{len(refs(high))} studies, each a pressure series at about one fO2 "
                     f"({near}; [below](#dry-melts-under-pressure)).")
    if len(wet):
        lines.append(f"- The {len(wet)} hydrous experiments come from {len(refs(wet))} studies; "
                     "their water, their fO2 and the few of them at low pressure limit what they "
                     "test ([below](#against-the-experiments)).")
    return "\n".join(lines)


def report(residuals, summary, figures, markdown_path, source, jobs=None, model_error=None):
    """The Markdown page; `figures` maps what → PNG path, linked relative to the page;
    `model_error` (meltredox._model_error_run) adds the section on error bars."""
    folder = os.path.dirname(os.path.abspath(markdown_path))
    every = residuals
    residuals = _usable(residuals)
    mine = every[every["model"] == MODELS[0]]
    refused = int(np.count_nonzero(~np.isfinite(mine["logfO2_calc"])))
    table = _validation.read_experiments(source)
    source_link = _link(source, folder)
    page = _Page(experiments=_validation.experiments_from(table), table=table,
                 compilation=is_compilation(source),
                 readme=_link(os.path.join(os.path.dirname(os.path.abspath(source)),
                                           "README.md"), folder),
                 jobs=jobs)

    def figure(what, caption):
        return f"![{caption}]({_link(figures[what], folder)})"

    studies = _validation_studies.section(residuals, page.compilation)
    parts = [
        "# Validation against published experiments",
        "",
        "<!-- Made by `python -m meltredox.validate` (python/meltredox/validate.py) from "
        f"{source_link}; change the program, not this page. -->",
        "",
        _introduction(page, every, source_link, source),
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
        *([_limits(every), ""] if page.compilation else []),
        "## Residuals by set",
        "",
        "Δlog10(Fe3+/Fe2+), calculated − measured at the experiments' fO2, by set, over every "
        "experiment (`all`), and over two subsets of the main sets: `natural_fO2` "
        "(−2 < ΔNNO ≤ +2) and `outside_calibration_data` (for each model, the experiments from "
        "studies it was not fitted to):",
        "",
        _by_set(summary, "dlog"),
        "",
        "ΔlogfO2, calculated from the measured Fe3+/ΣFe − imposed (log units):",
        "",
        _by_set(summary, "dlogfO2"),
        "",
        "## Which model where",
        "",
        _validation_advice.section(summary, residuals, page.compilation),
        "",
        *_model_error_parts(model_error, figures, folder),
        *(["## Calibration data, natural fO2 and studies", "", studies, ""] if studies else []),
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
        _domain_section(residuals, page.compilation),
        "",
        "## Pressure and water in this model",
        "",
        _validation_pressure.section(page, residuals),
        "",
        "## Figures",
        "",
        "Each model's calculated against measured Fe3+/ΣFe at the experiments' fO2, and its "
        "Δlog10(Fe3+/Fe2+) against ΔNNO, T, SiO2, P and H2O with its mean per bin over the main "
        "sets (the bins of the trend tables). Each set has its colour and marker, the same in "
        "every figure and every run, the `out_` sets grey; the experiments outside the model's "
        "calibration are open; the legend gives each set's n, bias and RMS residual. These are "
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
        "PYTHONPATH=build/python /usr/bin/python3 -m meltredox.validate my_experiments.csv --out results",
        "```",
        "",
        "reads a CSV table in the columns of validation/experiments.csv: the oxides `SiO2` ... "
        "`P2O5` and `FeOT` (wt%; absent oxides are 0), `H2O` (wt%, 0 when absent), the measured "
        "iron as `Fe3_FeT_meas` (molar Fe3+/ΣFe) or `Fe2O3_meas` and `FeO_meas` (wt%), `T_K`, "
        "`P_bar`, `logfO2_exp` (the imposed log10 fO2, bar), and optionally `set`, `sample` and "
        "`ref` (the study's key: one of the compilation's marks the models fitted to it). "
        "It writes `results/residuals.csv` (one row per experiment and model: the residuals, "
        "`inside_calibration`, `ref` and `in_calibration_data`), `results/summary.csv` "
        "(`model,set,n,bias_dlog,sd_dlog,bias_dlogfO2,sd_dlogfO2`, one row per model and set, "
        "per model over every row, set `all`, and over the sets `natural_fO2` and "
        "`outside_calibration_data` of the main sets) and the figures above as PNG. "
        "`--markdown FILE` writes this page too, and `--figures DIR` puts the figures "
        "elsewhere; on a file other than validation/experiments.csv (with its README beside it) "
        "the page leaves out what only fits that compilation. This page is",
        "",
        "```sh",
        "PYTHONPATH=build/python /usr/bin/python3 -m meltredox.validate validation/experiments.csv "
        "--out build/validation --figures docs/images --markdown docs/validation.md",
        "```",
        "",
        *_model_error_files_parts(model_error),
    ]
    return _wrapped("\n".join(parts))
