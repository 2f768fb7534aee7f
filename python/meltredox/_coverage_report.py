"""The page's section on error bars: what they contain, how often each model's contains the
measured iron (coverage, leave one study out), the domains of the stored table, and the simpler
tables it was chosen against."""

import math

import numpy as np
import pandas as pd

from . import _coverage as cov
from . import _model_error as me
from ._validation import MODELS

MINUS = "\u2212"
_MAIN = ("dry_1bar", "hydrous", "dry_highP")


def _plain(value, digits=2):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "—"
    return f"{value:.{digits}f}".replace("-", MINUS)


def _signed(value, digits=2):
    text = f"{value:+.{digits}f}"
    if float(text) == 0.0:
        text = f"+{0:.{digits}f}"
    return text.replace("-", MINUS)


def _table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return "\n".join(lines)


def _pair(table, model, name):
    rows = table[(table["model"] == model) & (table["set"] == name)]
    if rows.empty or int(rows["n"].iloc[0]) == 0:
        return "—"
    at = rows.set_index("level")["covered"]
    return f"{_plain(at[0.68])} / {_plain(at[0.95])} ({int(rows['n'].iloc[0])})"


def _coverage_table(table):
    present = set(table["set"])
    sets = [s for s in _MAIN if s in present]
    header = ["model", "main sets", *[f"`{s}`" for s in sets], "`out_` sets apart, every row"]
    rows = [[model, _pair(table, model, cov.MAIN_SETS), *[_pair(table, model, s) for s in sets],
             _pair(table, model, "all")] for model in MODELS]
    return _table(header, rows)


def _levels_table(table):
    main = table[table["set"] == cov.MAIN_SETS]
    header = ["nominal", *MODELS]
    rows = []
    for level in cov.LEVELS:
        at = main[main["level"] == level].set_index("model")["covered"]
        rows.append([f"{level:.2f}", *[_plain(at.get(model, math.nan)) for model in MODELS]])
    return _table(header, rows)


def _domains_table(tables):
    rows = []
    for model in MODELS:
        table = tables.get(model)
        if table is None:
            continue
        for domain in table.domains:
            q = {p: domain.quantile(p) for p in me.QUANTILE_INDEX}
            rows.append([model, domain.name(), f"{domain.experiments} ({domain.studies})",
                         _signed(q[50.0]), f"{_signed(q[16.0])} to {_signed(q[84.0])}",
                         f"{_signed(q[2.5])} to {_signed(q[97.5])}"])
    return _table(["model", "domain", "experiments (studies)", "median r", "16–84 %",
                   "2.5–97.5 %"], rows)


def _comparison_table(compared):
    rows = []
    for label, _ in cov.ALTERNATIVES:
        mine = compared[compared["alternative"] == label].set_index("model")
        for model in MODELS:
            if model not in mine.index:
                continue
            row = mine.loc[model]
            rows.append([label if model == MODELS[0] else "", model,
                         f"{_plain(row['cover68'])} / {_plain(row['cover95'])}",
                         f"{_plain(row['reduced_cover68'])} / {_plain(row['reduced_cover95'])}",
                         f"{_plain(row['score68'])} / {_plain(row['score95'])}"])
    reduced = int(compared["reduced_n"].max()) if len(compared) else 0
    return _table(["table", "model", "68 / 95 % covered", f"the same below ΔNNO "
                   f"{_plain(me.BAND_EDGES[0], 0)} ({reduced})", "interval score 68 / 95 %"],
                  rows)


def _range(table, name, level):
    at = table[(table["set"] == name) & (table["level"] == level)]["covered"].dropna()
    return f"{_plain(at.min())}–{_plain(at.max())}" if len(at) else "—"


def _reduced(compared, alternative):
    label = cov.ALTERNATIVES[alternative][0]
    at = compared[compared["alternative"] == label]["reduced_cover68"].dropna()
    return f"{_plain(at.min())}–{_plain(at.max())}" if len(at) else "—"


def _high_pressure(table):
    rows = table[(table["set"] == "dry_highP") & (table["level"] == 0.68)]
    if rows.empty:
        return "—"
    return ", ".join(f"{model} {_plain(c)}" for model, c in zip(rows["model"], rows["covered"]))


def section(table, compared, tables, figure_link):
    """The Markdown of the section: `table` is coverage(), `compared` comparison(), `tables`
    {model: ModelError} the stored ones, `figure_link` the coverage figure's path from the
    page."""
    main = table[(table["set"] == cov.MAIN_SETS)]
    at68 = main[main["level"] == 0.68]["covered"]
    at95 = main[main["level"] == 0.95]["covered"]
    reached = (f"from {_plain(at68.min())} to {_plain(at68.max())} at 68 % and from "
               f"{_plain(at95.min())} to {_plain(at95.max())} at 95 %" if len(at68) else "—")
    low, high = me.BAND_EDGES
    return "\n".join([
        "## Error bars: what they contain",
        "",
        "A model's result has two uncertainties: that of the analysis it is computed from (the "
        "oxides, T, P, H2O, the fO2 or the iron, each measured with an error), and the model's "
        "own, by which even an exact analysis misses the truth. The draws (`--draws`, "
        "`draws=`, the page's table mode) propagate the first; the second is each model's "
        "residual on the experiments here, r = log10(Fe3+/Fe2+) calculated − measured at the "
        "experiment's fO2, whose distribution is stored once as a table ([models.md]"
        "(models.md#each-models-own-error)), and which each draw adds on its own random "
        "stream unless it is switched off ([uncertainty.md](uncertainty.md)). A 68 % interval "
        "is meant to contain the truth for about 68 melts in 100; this section measures how "
        "often it does.",
        "",
        "The interval here is the model's own error alone, at the experiment's fO2: the "
        "model's Fe3+/ΣFe with its log10(Fe3+/Fe2+) shifted by the quantiles of r in the "
        "experiment's domain (the experiment's side of the model's calibration, as "
        f"`outside_calibration` judges it, and its band of ΔNNO: below {_plain(low, 0)}, "
        f"{_plain(low, 0)} to {_signed(high, 0)}, {_signed(high, 0)} and above). Each "
        "experiment is judged by a table made without its own study (leave one study out), so "
        "that no experiment vouches for the interval it is judged by. An experiment is covered "
        "when its measured Fe3+/ΣFe lies inside the interval. Over the main sets the five "
        f"models' intervals cover {reached}. `summary.csv` gives `cover68` and `cover95` per "
        "model and set, `coverage.csv` every level:",
        "",
        "Covered at 68 / 95 % (n), leave one study out:",
        "",
        _coverage_table(table),
        "",
        _levels_table(table),
        "",
        f"![Observed against nominal coverage, every model, main sets]({figure_link})",
        "",
        "What an error bar contains, then: with the model's error in the draws, the 68 % "
        "interval of a row's Fe3+/ΣFe contains the measured value of about two experiments in "
        "three like it, from a study the table did not see, and the 95 % interval about 19 in "
        "20. The analytical part alone, all the draws gave before, leaves the model's error out "
        "and is, for a good analysis, several times narrower. Per set the figures scatter more "
        "than over the main sets together: a set whose experiments share a bias the other "
        "studies do not show is covered less often, as `dry_highP` is "
        f"({_high_pressure(table)} at 68 %). "
        "The table holds no experiment above 3 GPa, of a slag or of a suspect study (the "
        "`out_` sets); there its intervals are those of the nearest domain and cover less "
        f"often than they claim (over every row, the `out_` sets with the main ones: "
        f"{_range(table, 'all', 0.68)} at 68 %).",
        "",
        "### The stored table",
        "",
        "Each model's domains, made from every experiment of the main sets, with the "
        "experiments and studies each rests on, and the quantiles of r (the truth is the "
        "model's log10(Fe3+/Fe2+) − r: a positive r is an over-prediction of Fe3+). A cell "
        f"with fewer than {me.MIN_EXPERIMENTS} experiments or {me.MIN_STUDIES} studies is not "
        "in the table: its rows take their side of the calibration over every band, and "
        "failing that every experiment of the model.",
        "",
        _domains_table(tables),
        "",
        "### How the domains were chosen",
        "",
        "Leave one study out, over the main sets, beside simpler tables: the coverage at 68 "
        "and 95 %, the same in the reduced band alone, and the mean interval score (Gneiting & "
        "Raftery 2007: the width plus 2/(1 − L) times the miss, in log10(Fe3+/Fe2+); smaller "
        "is better):",
        "",
        _comparison_table(compared),
        "",
        "One distribution per model, or one per side of the calibration, covers the main sets "
        "about as often as it claims but reduced melts far less often "
        f"({_reduced(compared, 0)} at 68 %, against {_reduced(compared, 4)} with the stored "
        "table): their residuals are wider and, for this model and ONeill18, shifted. Bands of "
        "ΔNNO with each domain's own quantiles mend that but fall short at 95 %, a domain of a "
        "few dozen experiments holding too few of the tails. A shape pooled over the model's "
        "domains, and each study weighed by 1/√n so that a few large studies do not speak for "
        "a new one, bring the 95 % intervals back. The price is width: the interval score at "
        "95 %, which rewards narrow intervals, is lower for the single distribution of the "
        "published models, whose 95 % intervals are narrower in the middle band, where most "
        "experiments lie, and miss more of the reduced melts.",
    ])


def studies_line(residuals, studies):
    """The experiments and studies of the main sets, for the table's provenance."""
    main = ~residuals["set"].astype(str).str.startswith("out_").to_numpy()
    first = residuals["model"].to_numpy() == MODELS[0]
    chosen = main & first
    return int(chosen.sum()), int(len(pd.unique(np.asarray(studies, dtype=object)[chosen])))
