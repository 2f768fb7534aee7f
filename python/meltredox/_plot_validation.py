"""The residual figures of the validation against experiments: each model's residual against the
experiments' conditions and composition, and its computed against the measured Fe3+/ΣFe, with
each model's count, bias and root-mean-square residual in the legend.
"""

import pathlib

import matplotlib.pyplot as plt
import numpy as np
import pandas as pd

from . import _plot_style as _style

# The residuals are calculated minus measured (or minus the experiment's fO2).
RESIDUAL_LABELS = {
    "dlog_fe3_fe2": "Δlog(Fe³⁺/Fe²⁺), calc. − meas.",
    "dfe3_fet": "ΔFe³⁺/ΣFe, calc. − meas.",
    "dlogfO2": "Δlog fO₂, calc. − exp. (log units)",
}
INPUT_LABELS = {
    "T_K": "T (K)",
    "T_C": "T (°C)",
    "P_bar": "P (bar)",
    "P_kbar": "P (kbar)",
    "SiO2": "SiO₂ (wt%)",
    "H2O": "H₂O (wt%)",
    "DNNO_exp": "ΔNNO of the experiment\n(this model's NNO), log units",
    "Fe3_FeT_meas": "measured Fe³⁺/ΣFe (molar)",
    "Fe3_FeT_calc": "calculated Fe³⁺/ΣFe (molar)",
}
DEFAULT_INPUTS = ("T_K", "P_bar", "SiO2", "H2O", "DNNO_exp")
_INSIDE_WORDS = {"true": True, "t": True, "yes": True, "y": True, "1": True, "inside": True,
                 "false": False, "f": False, "no": False, "n": False, "0": False,
                 "outside": False, "": True}
_PANEL_HEIGHT = 2.1


def validation(residuals, *, y="dlog_fe3_fe2", x=None, models=None, sets=None, parity=True):
    """The validation program's residuals (its ``residuals.csv``, a path or a DataFrame of one
    row per experiment and model) as a figure of panels: with ``parity``, the calculated
    against the measured Fe3+/ΣFe with the 1:1 line; then the residual ``y``
    ("dlog_fe3_fe2", "dfe3_fet" or "dlogfO2", calculated minus measured) against each of ``x``
    (default: T_K, P_bar, SiO2, H2O, DNNO_exp, those the table has). Each model has its colour
    and marker; an experiment outside a model's calibration (``inside_calibration`` false) is
    drawn open. ``models`` and ``sets`` keep only those models and the rows of those data sets
    (column ``set``). The legend gives each model's number of points, mean residual (bias) and
    root-mean-square residual over the points drawn. Returns the Figure, two columns wide; its
    first Axes are the panels, in order.
    """
    table = _read(residuals)
    for column in ("model", y):
        if column not in table.columns:
            raise ValueError(f"the residuals have no {column!r} column (they have: "
                             + ", ".join(map(str, table.columns)) + ")")
    table = _chosen(table, models, sets)
    inputs = _inputs(table, x)
    panels = ([("Fe3_FeT_meas", "Fe3_FeT_calc")] if parity and {"Fe3_FeT_meas", "Fe3_FeT_calc"}
              <= set(table.columns) else []) + [(column, y) for column in inputs]
    if not panels:
        raise ValueError("nothing to draw: no input column to plot the residual against")
    columns = 1 if len(panels) == 1 else 2 if len(panels) in (2, 4) else 3
    rows = -(-len(panels) // columns)
    names = _model_order(table["model"])
    inside = _inside(table)

    with plt.rc_context(_style.RC):
        figure = plt.figure(figsize=(2 * _style.COLUMN_WIDTH if columns > 1 else
                                     _style.COLUMN_WIDTH, _PANEL_HEIGHT * rows + 0.6),
                            layout="constrained")
        legend_rows = -(-(len(names) + (not inside.all())) // 2)
        grid = figure.add_gridspec(rows + 1, columns,
                                   height_ratios=[_PANEL_HEIGHT] * rows + [0.17 * legend_rows])
        axes = [figure.add_subplot(grid[k // columns, k % columns]) for k in range(len(panels))]
        for ax, (xcolumn, ycolumn) in zip(axes, panels):
            _style.style_axes(ax)
            _panel(ax, table, xcolumn, ycolumn, names, inside)
        key = figure.add_subplot(grid[rows, :])
        key.set_axis_off()
        decimals = _decimals(table, names, y)
        handles = [_style.proxy(_style.model_colour(name), marker=_marker(name, k),
                                label=_statistics(name, table, y, decimals))
                   for k, name in enumerate(names)]
        if not inside.all():
            handles.append(_style.outside_proxy())
        key.legend(handles=handles, loc="center", ncols=min(2, len(handles)), frameon=False,
                   borderaxespad=0.0)
    return figure


def _read(residuals):
    if isinstance(residuals, (str, pathlib.Path)):
        return pd.read_csv(residuals)
    if isinstance(residuals, pd.DataFrame):
        return residuals
    return pd.DataFrame(residuals)


def _chosen(table, models, sets):
    if models is not None:
        wanted = [models] if isinstance(models, str) else list(models)
        known = set(table["model"].astype(str))
        unknown = [m for m in wanted if m not in known]
        if unknown:
            raise ValueError(f"no residuals of {', '.join(unknown)} (the table has: "
                             + ", ".join(sorted(known)) + ")")
        table = table[table["model"].astype(str).isin(wanted)]
    if sets is not None:
        if "set" not in table.columns:
            raise ValueError("sets= needs a 'set' column in the residuals")
        wanted = [sets] if isinstance(sets, str) else list(sets)
        table = table[table["set"].astype(str).isin([str(s) for s in wanted])]
    if table.empty:
        raise ValueError("no residuals left to draw")
    return table


def _inputs(table, x):
    if x is None:
        return [column for column in DEFAULT_INPUTS if column in table.columns]
    wanted = [x] if isinstance(x, str) else list(x)
    missing = [column for column in wanted if column not in table.columns]
    if missing:
        raise ValueError(f"the residuals have no {', '.join(map(repr, missing))} column")
    return wanted


def _model_order(models):
    """This model first, then the published models in their usual order, then any other."""
    present = list(dict.fromkeys(models.astype(str)))
    known = [m for m in _style.MODEL_NAMES if m in present]
    return known + [m for m in present if m not in known]


def _marker(name, position):
    return _style.MODEL_MARKERS.get(name, _style.MARKERS[position % len(_style.MARKERS)])


def _inside(table):
    """Whether each experiment lies inside its model's calibration: a bool, a number, or a word
    (true/false, yes/no, 1/0, inside/outside); a blank cell counts as inside."""
    if "inside_calibration" not in table.columns:
        return np.ones(len(table), dtype=bool)
    cells = table["inside_calibration"]
    if cells.dtype == bool:
        return cells.to_numpy()
    inside = []
    for cell in cells.to_numpy(dtype=object):
        if isinstance(cell, (bool, np.bool_)):
            inside.append(bool(cell))
        elif isinstance(cell, (int, float, np.integer, np.floating)):
            inside.append(bool(np.isnan(cell)) or cell != 0)
        else:
            word = str(cell).strip().lower()
            if word not in _INSIDE_WORDS:
                raise ValueError(f"inside_calibration: {cell!r} is neither true nor false")
            inside.append(_INSIDE_WORDS[word])
    return np.array(inside, dtype=bool)


def _panel(ax, table, xcolumn, ycolumn, names, inside):
    models = table["model"].astype(str).to_numpy()
    xs = pd.to_numeric(table[xcolumn], errors="coerce").to_numpy(float)
    ys = pd.to_numeric(table[ycolumn], errors="coerce").to_numpy(float)
    for k, name in enumerate(names):
        mine = models == name
        colour = _style.model_colour(name)
        for chosen, face in ((mine & inside, colour), (mine & ~inside, "white")):
            if chosen.any():
                ax.plot(xs[chosen], ys[chosen], linestyle="none", marker=_marker(name, k),
                        markersize=3.2, color=colour, markerfacecolor=face,
                        markeredgewidth=0.6, alpha=0.85, zorder=3)
    if ycolumn == "Fe3_FeT_calc":
        finite = np.concatenate([xs[np.isfinite(xs)], ys[np.isfinite(ys)]])
        low, high = (finite.min(), finite.max()) if finite.size else (0.0, 1.0)
        ax.plot([low, high], [low, high], color=_style.GREY, linewidth=0.8, zorder=1)
    else:
        ax.axhline(0.0, color=_style.GREY, linewidth=0.8, zorder=1)
    ax.set_xlabel(INPUT_LABELS.get(xcolumn, xcolumn))
    ax.set_ylabel(RESIDUAL_LABELS.get(ycolumn, INPUT_LABELS.get(ycolumn, ycolumn)))


def _residuals_of(table, name, y):
    residual = pd.to_numeric(table.loc[table["model"].astype(str) == name, y],
                             errors="coerce").to_numpy(float)
    return residual[np.isfinite(residual)]


def _decimals(table, names, y):
    """Enough decimals to tell the models' RMS residuals apart: two for log units, three for
    residuals of a fraction."""
    spreads = [np.sqrt(np.mean(r * r)) for r in (_residuals_of(table, n, y) for n in names)
               if r.size]
    largest = max([s for s in spreads if s > 0], default=1.0)
    return int(max(2, 1 - np.floor(np.log10(largest))))


def _statistics(name, table, y, decimals):
    residual = _residuals_of(table, name, y)
    label = _style.model_label(name)
    if residual.size == 0:
        return f"{label}: no residuals"
    bias = f"{residual.mean():+.{decimals}f}".replace("-", "−")
    rms = np.sqrt(np.mean(residual * residual))
    return f"{label}: n = {residual.size}, bias {bias}, RMS {rms:.{decimals}f}"
