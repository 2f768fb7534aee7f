"""How often each model's error bar contains the measured iron: the coverage of its intervals at
the experiments' fO2, with the model's error (meltredox._model_error) made without the
experiment's own study, so that no experiment vouches for the interval it is judged by.

An experiment is covered at a level L when its measured Fe3+/ΣFe lies inside the model's
interval of that level: the model's Fe3+/ΣFe shifted by the (1 − L)/2 and (1 + L)/2 quantiles
of its residual r in log10(Fe3+/Fe2+), the truth being the model's log ratio − r."""

import math
import os

import numpy as np
import pandas as pd

from . import _model_error as me
from ._validation import ALL_ROWS, MODELS, sets_of

# The nominal levels of coverage.csv and of the figure; 68 and 95 % go to summary.csv.
LEVELS = (0.2, 0.5, 0.68, 0.8, 0.9, 0.95, 0.99)
MAIN_SETS = "main"
COVERAGE_COLUMNS = ["model", "set", "level", "n", "covered"]
FIGURE = "validation_coverage.png"
# The simpler tables the one stored was chosen against: fit()'s keywords.
ALTERNATIVES = [
    ("one distribution per model", dict(by_side=False, by_band=False, pooled_shape=False,
                                        study_power=0.0)),
    ("inside and outside the calibration", dict(by_band=False, pooled_shape=False,
                                                study_power=0.0)),
    ("the same by ΔNNO band, each domain's own quantiles", dict(pooled_shape=False,
                                                                 study_power=0.0)),
    ("the same, shape pooled", dict(study_power=0.0)),
    ("the same, studies weighed 1/√n (the stored table)", {}),
]


def _grid_index(probability):
    return int(round(probability * me.GRID_STEPS))


def _fraction(log_ratio):
    return 1.0 / (1.0 + 10.0 ** -log_ratio)


def _usable(rows):
    """The rows summary.csv counts: both residuals given."""
    return (np.isfinite(rows["dlog_Fe3_Fe2"].to_numpy(dtype=float)) &
            np.isfinite(rows["dlogfO2"].to_numpy(dtype=float)))


def covered(rows, grid, level):
    """Whether each row's measured Fe3+/ΣFe lies inside the interval of `level` from its
    quantile grid; False where there is no grid."""
    calculated = rows["Fe3_FeT_calc"].to_numpy(dtype=float)
    measured = rows["Fe3_FeT_meas"].to_numpy(dtype=float)
    with np.errstate(divide="ignore", invalid="ignore"):
        log_ratio = np.log10(calculated / (1.0 - calculated))
        low = _fraction(log_ratio - grid[:, _grid_index((1.0 + level) / 2.0)])
        high = _fraction(log_ratio - grid[:, _grid_index((1.0 - level) / 2.0)])
    return (measured >= low) & (measured <= high)


def interval_score(rows, grid, level):
    """Gneiting & Raftery's interval score of each row in r (log units): the width of the
    interval plus 2/(1 − L) times how far the residual lies outside it; smaller is better."""
    r = rows["dlog_Fe3_Fe2"].to_numpy(dtype=float)
    low = grid[:, _grid_index((1.0 - level) / 2.0)]
    high = grid[:, _grid_index((1.0 + level) / 2.0)]
    penalty = 2.0 / (1.0 - level)
    return (high - low) + penalty * (np.maximum(low - r, 0.0) + np.maximum(r - high, 0.0))


def _grids(residuals, studies, **options):
    """{model: (its rows, their cross-validated quantile grids)}."""
    out = {}
    for model in MODELS:
        rows = residuals[residuals["model"] == model]
        out[model] = (rows, me.cross_validated(residuals, studies, model, **options))
    return out


def _set_masks(rows, names):
    sets = rows["set"].astype(str)
    masks = {}
    for name in names:
        if name == ALL_ROWS:
            masks[name] = np.ones(len(rows), dtype=bool)
        elif name == MAIN_SETS:
            masks[name] = ~sets.str.startswith("out_").to_numpy()
        else:
            masks[name] = (sets == name).to_numpy()
    return masks


def coverage(residuals, studies):
    """COVERAGE_COLUMNS: per model, set (each set, MAIN_SETS over the main sets, ALL_ROWS) and
    level, the n experiments summary.csv counts and the fraction of them covered."""
    names = [s for s in sets_of(residuals) if s != ALL_ROWS] + [MAIN_SETS, ALL_ROWS]
    records = []
    for model, (rows, grid) in _grids(residuals, studies).items():
        usable = _usable(rows) & np.isfinite(grid[:, 0])
        masks = _set_masks(rows, names)
        hits = {level: covered(rows, grid, level) for level in LEVELS}
        for name in names:
            chosen = masks[name] & usable
            n = int(chosen.sum())
            for level in LEVELS:
                fraction = float(hits[level][chosen].mean()) if n else math.nan
                records.append([model, name, level, n, fraction])
    return pd.DataFrame(records, columns=COVERAGE_COLUMNS)


def with_coverage(summary, table):
    """summary.csv's rows with cover68 and cover95 appended."""
    out = summary.copy()
    for level, column in ((0.68, "cover68"), (0.95, "cover95")):
        chosen = table[table["level"] == level].set_index(["model", "set"])["covered"]
        keys = list(zip(out["model"], out["set"]))
        out[column] = [float(chosen.get(key, math.nan)) for key in keys]
    return out


def comparison(residuals, studies):
    """Per alternative and model, over the main sets: the coverage at 68 and 95 %, the same in
    the reduced band (ΔNNO below the first band edge), and the mean interval score at 68 and
    95 %."""
    records = []
    for label, options in ALTERNATIVES:
        for model, (rows, grid) in _grids(residuals, studies, **options).items():
            chosen = (_set_masks(rows, [MAIN_SETS])[MAIN_SETS] & _usable(rows) &
                      np.isfinite(grid[:, 0]))
            reduced = chosen & (me.band_of(rows["DNNO"].to_numpy(dtype=float)) == 0)
            row = [label, model, int(chosen.sum())]
            for mask in (chosen, reduced):
                row += [float(covered(rows, grid, level)[mask].mean()) if mask.any()
                        else math.nan for level in (0.68, 0.95)]
            row += [float(interval_score(rows, grid, level)[chosen].mean()) for level in
                    (0.68, 0.95)]
            row.append(int(reduced.sum()))
            records.append(row)
    return pd.DataFrame(records, columns=[
        "alternative", "model", "n", "cover68", "cover95", "reduced_cover68", "reduced_cover95",
        "score68", "score95", "reduced_n"])


def figure(table):
    """Observed against nominal coverage over the main sets, one line per model."""
    import matplotlib.pyplot as plt

    from . import _plot_style as style

    with plt.rc_context(style.RC):
        fig, ax = plt.subplots(figsize=(style.COLUMN_WIDTH, style.COLUMN_WIDTH),
                               layout="constrained")
        style.style_axes(ax)
        ax.plot([0, 1], [0, 1], color=style.GREY, linewidth=0.8, zorder=1)
        main = table[table["set"] == MAIN_SETS]
        for model in MODELS:
            mine = main[main["model"] == model]
            ax.plot(mine["level"], mine["covered"], color=style.model_colour(model),
                    marker=style.model_marker(model), markersize=3.5, linewidth=1.0,
                    label=style.model_label(model), zorder=3)
        for level, low, high in ((0.68, 0.63, 0.73), (0.95, 0.93, 0.97)):
            ax.plot([level, level], [low, high], color=style.BLACK, linewidth=3.0, alpha=0.25,
                    solid_capstyle="butt", zorder=2)
        ax.set_xlim(0, 1)
        ax.set_ylim(0, 1)
        ax.set_aspect("equal", adjustable="box")
        ax.set_xlabel("nominal coverage of the interval")
        ax.set_ylabel("measured Fe3+/ΣFe inside it (main sets)")
        ax.legend(loc="upper left", frameon=False, title="leave one study out")
    return fig


def figure_path(folder):
    return os.path.join(folder, FIGURE)
