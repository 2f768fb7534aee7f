"""The figures of the validation against experiments, drawn from the validation program's
residuals (``python -m meltredox.validate``, its residuals.csv): the calculated against the
measured value, and the residual against the experiments' conditions and composition, each model
(or each data set) in its colour and marker, the experiments outside a model's calibration open,
and each one's count, bias and root-mean-square residual in the legend.
"""

import pathlib
import zlib
from typing import NamedTuple

import matplotlib.pyplot as plt
import numpy as np
import pandas as pd

from . import _plot_style as _style
from ._validation import BINS

# Each residual, calculated minus measured (or minus the experiment's fO2): its axis label, its
# name in the legend, and the (measured, calculated) columns of its parity panel.
_FE3_PARITY = ("Fe3_FeT_meas", "Fe3_FeT_calc")
RESIDUALS = {
    "dlog_Fe3_Fe2": ("Δlog₁₀(Fe³⁺/Fe²⁺)\ncalculated − measured", "Δlog₁₀(Fe³⁺/Fe²⁺)",
                     _FE3_PARITY),
    "dFe3_FeT": ("ΔFe³⁺/ΣFe (molar)\ncalculated − measured", "ΔFe³⁺/ΣFe", _FE3_PARITY),
    "dlogfO2": ("Δlog fO₂ (log units)\ncalculated − experiment's", "Δlog fO₂",
                ("logfO2_exp", "logfO2_calc")),
}
INPUT_LABELS = {
    # The program gives each experiment's fO2 as an offset from this model's own NNO equation,
    # which differs from Frost's by a few tenths.
    "DNNO": "ΔNNO of the experiment\n(this model's NNO, log units)",
    "T_K": "T (K)",
    "P_bar": "P (bar)",
    "SiO2_anhydrous": "SiO₂ (wt%, anhydrous)",
    "H2O": "H₂O (wt%)",
    "Fe3_FeT_meas": "measured Fe³⁺/ΣFe (molar)",
    "Fe3_FeT_calc": "calculated Fe³⁺/ΣFe (molar)",
    "logfO2_exp": "log fO₂ of the experiment (bar)",
    "logfO2_calc": "calculated log fO₂ (bar)",
}
DEFAULT_INPUTS = ("DNNO", "T_K", "SiO2_anhydrous", "P_bar", "H2O")
# The experiments span 1 bar to a few GPa: on a linear axis every 1-bar one would sit at zero.
_LOG_INPUTS = {"P_bar"}
# The validation's sets named out_* (slags, suspect data, above 3 GPa) are shown apart.
_APART = "out_"
_APART_GREYS = ["#4D4D4D", "#7F7F7F", "#A6A6A6"]
# The shipped compilation's sets keep one colour and marker in every figure, whichever of them a
# table holds; any other set's follow from its name (_set_styles).
_SET_STYLES = {
    "dry_1bar": (_style.BLUE, "o"), "hydrous": (_style.ORANGE, "s"),
    "dry_highP": (_style.GREEN, "^"), "out_P_gt_3GPa": (_APART_GREYS[0], "D"),
    "out_suspect_data": (_APART_GREYS[1], "v"), "out_slag": (_APART_GREYS[2], "P"),
    "out_suspect_composition": (_APART_GREYS[0], "X"),
}
_NO_SET = "(no set)"
_INSIDE_WORDS = {"true": True, "t": True, "yes": True, "y": True, "1": True, "inside": True,
                 "false": False, "f": False, "no": False, "n": False, "0": False,
                 "outside": False, "": True}
_DECIMALS = {"dlog_Fe3_Fe2": 2, "dFe3_FeT": 3, "dlogfO2": 2}
_PANEL_HEIGHT = 2.1
_LEGEND_ROW_HEIGHT = 0.15
# A bin's mean is drawn from this many experiments on.
_TREND_MINIMUM = 3


def validation(residuals, *, y="dlog_Fe3_Fe2", x=None, models=None, sets=None, parity=True,
               by="model", trend=False):
    """The validation program's residuals (its ``residuals.csv``, a path or a DataFrame of one
    row per experiment and model) as a figure of panels.

    With ``parity``, the calculated against the measured value with the 1:1 line: Fe3+/ΣFe
    (``Fe3_FeT_calc`` against ``Fe3_FeT_meas``), or the log fO2 for ``y="dlogfO2"``; every model
    in one panel, or with ``parity="each"`` one panel per model, on the same scales. Then the
    residual ``y`` ("dlog_Fe3_Fe2", "dFe3_FeT" or "dlogfO2", calculated minus measured) against
    each column of ``x`` (default: DNNO, T_K, SiO2_anhydrous, P_bar, H2O, those the table has),
    on one residual scale; pressure on a log axis.

    ``by="model"`` gives each model its colour and marker; ``by="set"`` gives each data set
    (column ``set``) its own, the sets named out_* grey. An experiment outside a model's
    calibration (``inside_calibration`` false) is drawn open. ``models`` and ``sets`` keep only
    those models and the rows of those sets. The legend gives each model's (or set's) number of
    points, mean residual (bias) and root-mean-square residual over the points drawn.
    ``trend`` adds each model's mean residual per bin of each input (the bins of the
    validation's trend tables; eight of equal counts for another column) over the sets not
    named out_*. Returns the Figure, two journal columns wide (one for a single panel); its
    first Axes are the panels, in order, and the last holds the legend.
    """
    table = _read(residuals)
    for column in ("model", y):
        if column not in table.columns:
            raise ValueError(f"the residuals have no {column!r} column (they have: "
                             + ", ".join(map(str, table.columns)) + ")")
    if by not in ("model", "set"):
        raise ValueError(f"by={by!r}: choose 'model' or 'set'")
    if parity not in (True, False, "each"):
        raise ValueError(f"parity={parity!r}: choose True, False or 'each'")
    if (by == "set" or sets is not None) and "set" not in table.columns:
        raise ValueError("by='set' and sets= need a 'set' column in the residuals")
    table = _chosen(table, models, sets)
    inputs = _inputs(table, x)
    names = _model_order(table["model"])
    measured, calculated = RESIDUALS.get(y, (None, None, _FE3_PARITY))[2]
    panels = []
    if parity and {measured, calculated} <= set(table.columns):
        panels += [_Panel("parity", measured, calculated, name)
                   for name in (names if parity == "each" else [None])]
    panels += [_Panel("residual", column, y) for column in inputs]
    if not panels:
        raise ValueError("nothing to draw: no input column to plot the residual against")
    return _draw(table, panels, _groups(table, by), _inside(table), y, by, names, trend)


class _Panel(NamedTuple):
    kind: str  # "parity" or "residual"
    x: str
    y: str
    model: object = None  # the one model a parity panel shows, or None for all


def _draw(table, panels, groups, inside, y, by, names, trend):
    columns = 1 if len(panels) == 1 else 2 if len(panels) in (2, 4) else 3
    rows = -(-len(panels) // columns)
    decimals = _decimals(table, groups, y)
    handles = [_style.proxy(style["colour"], marker=style["marker"], markersize=4.0,
                            label=_statistics(label, table[mine], y, decimals))
               for label, mine, style in groups]
    if not inside.all():
        handles.append(_style.outside_proxy())
    lines = _trend_styles(names, by)
    if trend and any(panel.kind == "residual" for panel in panels):
        if by == "model":
            handles.append(_style.proxy(_style.GREY, "-", marker="o", face="white",
                                        label="mean per bin, sets not named out_*"))
        else:
            handles += [_style.proxy(colour, style, marker="o", face="white",
                                     label=("" if len(names) == 1 else
                                            _style.model_label(name) + ": ")
                                     + "mean per bin, sets not named out_*")
                        for name, (colour, style) in lines.items()]
    legend_columns = 1 if columns == 1 else 2
    legend_height = _LEGEND_ROW_HEIGHT * (-(-len(handles) // legend_columns) + 1) + 0.1

    with plt.rc_context(_style.RC):
        figure = plt.figure(figsize=(_style.COLUMN_WIDTH * (2 if columns > 1 else 1),
                                     _PANEL_HEIGHT * rows + legend_height),
                            layout="constrained")
        grid = figure.add_gridspec(rows + 1, columns,
                                   height_ratios=[_PANEL_HEIGHT] * rows + [legend_height])
        axes = [figure.add_subplot(grid[k // columns, k % columns]) for k in range(len(panels))]
        for k, (ax, panel) in enumerate(zip(axes, panels)):
            _style.style_axes(ax)
            shown = (table["model"].astype(str).to_numpy() == panel.model if panel.model
                     else None)
            _points(ax, table, panel.x, panel.y, groups, inside, shown)
            ax.set_xlabel(INPUT_LABELS.get(panel.x, panel.x))
            # Panels side by side share their y scale: its label is said once, at the left.
            if k % columns == 0 or panels[k - 1].y != panel.y:
                ax.set_ylabel(RESIDUALS[panel.y][0] if panel.kind == "residual" and
                              panel.y in RESIDUALS else INPUT_LABELS.get(panel.y, panel.y))
            if panel.model:
                ax.set_title(_style.model_label(panel.model))
            if panel.kind == "residual":
                ax.axhline(0.0, color=_style.GREY, linewidth=0.8, zorder=1)
                if panel.x in _LOG_INPUTS and (_numbers(table, panel.x) > 0).all():
                    ax.set_xscale("log")
                if trend:
                    _trend(ax, table, panel.x, panel.y, lines)
        _same_scales(axes, panels, table)
        key = figure.add_subplot(grid[rows, :])
        key.set_axis_off()
        key.legend(handles=handles, loc="center", ncols=min(legend_columns, len(handles)),
                   frameon=False, borderaxespad=0.0, title=_legend_title(y, by, names))
    return figure


def _read(residuals):
    if isinstance(residuals, (str, pathlib.Path)):
        return pd.read_csv(residuals)
    if isinstance(residuals, pd.DataFrame):
        return residuals
    return pd.DataFrame(residuals)


def _set_names(table):
    return table["set"].fillna("").astype(str).replace("", _NO_SET)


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
        wanted = [sets] if isinstance(sets, str) else list(sets)
        table = table[_set_names(table).isin([str(s) for s in wanted])]
    if table.empty:
        raise ValueError("no residuals left to draw")
    return table.reset_index(drop=True)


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


def _groups(table, by):
    """(legend name, which rows, colour and marker) of each model or set, in drawing order."""
    if by == "model":
        models = table["model"].astype(str).to_numpy()
        return [(_style.model_label(name), models == name,
                 {"colour": _style.model_colour(name),
                  "marker": _style.MODEL_MARKERS.get(name,
                                                     _style.MARKERS[k % len(_style.MARKERS)]),
                  "zorder": 3})
                for k, name in enumerate(_model_order(table["model"]))]
    names = _set_names(table)
    present = list(dict.fromkeys(names))
    ordered = ([s for s in present if not s.startswith(_APART)] +
               [s for s in present if s.startswith(_APART)])
    styles = _set_styles(present)
    # The sets shown apart lie under the others.
    return [(name, (names == name).to_numpy(),
             {"colour": styles[name][0], "marker": styles[name][1],
              "zorder": 2 if name.startswith(_APART) else 3})
            for name in ordered]


def _set_styles(names):
    """{set: (colour, marker)}, the same for a set whatever the table's order: the compilation's
    sets their own, any other the pair a checksum of its name gives (not Python's hash, which
    changes from run to run), the sets named out_* grey. Only two other names with the same
    pair in one table move the second, in alphabetical order, to the next free one."""
    styles = {name: _SET_STYLES[name] for name in names if name in _SET_STYLES}
    taken = set(_SET_STYLES.values())
    for name in sorted(n for n in names if n not in styles):
        colours = _APART_GREYS if name.startswith(_APART) else _style.MELT_COLOURS
        pairs = len(colours) * len(_style.MARKERS)
        start = zlib.crc32(name.encode("utf-8"))
        for step in range(pairs):
            k = (start + step) % pairs
            pair = (colours[k % len(colours)], _style.MARKERS[k % len(_style.MARKERS)])
            if pair not in taken or step == pairs - 1:
                break
        styles[name] = pair
        taken.add(pair)
    return styles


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


def _numbers(table, column):
    values = pd.to_numeric(table[column], errors="coerce").to_numpy(float)
    return values[np.isfinite(values)]


def _points(ax, table, xcolumn, ycolumn, groups, inside, shown):
    xs = pd.to_numeric(table[xcolumn], errors="coerce").to_numpy(float)
    ys = pd.to_numeric(table[ycolumn], errors="coerce").to_numpy(float)
    for _, mine, style in groups:
        if shown is not None:
            mine = mine & shown
        for chosen, face in ((mine & inside, style["colour"]), (mine & ~inside, "white")):
            if chosen.any():
                ax.plot(xs[chosen], ys[chosen], linestyle="none", marker=style["marker"],
                        markersize=3.2, color=style["colour"], markerfacecolor=face,
                        markeredgewidth=0.6, alpha=0.85, zorder=style["zorder"])


def _trend_styles(names, by):
    """{model: (colour, line style)} of its trend: its colour when colours mean models; black,
    a line style each, when they mean sets."""
    if by == "model":
        return {name: (_style.model_colour(name), "-") for name in names}
    return {name: (_style.BLACK, _style.LINE_STYLES[k % len(_style.LINE_STYLES)])
            for k, name in enumerate(names)}


def _trend(ax, table, xcolumn, ycolumn, lines):
    """Each model's mean residual per bin of ``xcolumn``, over the sets not shown apart, at the
    bin's mean input."""
    main = table
    if "set" in table.columns:
        main = table[~_set_names(table).str.startswith(_APART)]
    for name, (colour, style) in lines.items():
        rows = main[main["model"].astype(str) == name]
        xs = pd.to_numeric(rows[xcolumn], errors="coerce")
        ys = pd.to_numeric(rows[ycolumn], errors="coerce")
        usable = np.isfinite(xs) & np.isfinite(ys)
        xs, ys = xs[usable], ys[usable]
        if len(xs) < _TREND_MINIMUM:
            continue
        edges = BINS.get(xcolumn)
        if edges is None:
            edges = np.unique(np.quantile(xs, np.linspace(0.0, 1.0, 9)))
            edges = np.concatenate([[-np.inf], edges[1:]]) if len(edges) > 1 else [-np.inf, np.inf]
        bins = pd.cut(xs, edges)
        frame = pd.DataFrame({"x": xs, "y": ys, "bin": bins})
        grouped = frame.groupby("bin", observed=True)
        means = grouped[["x", "y"]].mean()[grouped.size() >= _TREND_MINIMUM]
        ax.plot(means["x"], means["y"], color=colour, linestyle=style, linewidth=1.0,
                marker="o", markersize=3.5, markerfacecolor="white", markeredgewidth=0.8,
                zorder=4)


def _same_scales(axes, panels, table):
    """The residual panels on one scale; the parity panels on one square scale with the 1:1
    line across it."""
    residual = [ax for ax, panel in zip(axes, panels) if panel.kind == "residual"]
    if residual:
        low = min(ax.get_ylim()[0] for ax in residual)
        high = max(ax.get_ylim()[1] for ax in residual)
        for ax in residual:
            ax.set_ylim(low, high)
    parity = [(ax, panel) for ax, panel in zip(axes, panels) if panel.kind == "parity"]
    if not parity:
        return
    first = parity[0][1]
    values = np.concatenate([_numbers(table, first.x), _numbers(table, first.y)])
    low, high = (values.min(), values.max()) if values.size else (0.0, 1.0)
    margin = 0.04 * (high - low) if high > low else 0.5
    limits = (low - margin, high + margin)
    for ax, _ in parity:
        ax.plot(limits, limits, color=_style.GREY, linewidth=0.8, zorder=1)
        ax.set_xlim(limits)
        ax.set_ylim(limits)
        ax.set_aspect("equal", adjustable="box")


def _residuals_of(rows, y):
    residual = pd.to_numeric(rows[y], errors="coerce").to_numpy(float)
    return residual[np.isfinite(residual)]


def _decimals(table, groups, y):
    """Two decimals for log units, three for a fraction; for another column, enough to tell
    the groups' RMS residuals apart."""
    if y in _DECIMALS:
        return _DECIMALS[y]
    spreads = [np.sqrt(np.mean(r * r)) for r in (_residuals_of(table[mine], y)
                                                 for _, mine, _ in groups) if r.size]
    largest = max([s for s in spreads if s > 0], default=1.0)
    return int(max(2, 1 - np.floor(np.log10(largest))))


def _statistics(label, rows, y, decimals):
    residual = _residuals_of(rows, y)
    if residual.size == 0:
        return f"{label}: no residuals"
    bias = f"{residual.mean():+.{decimals}f}"
    if float(bias) == 0.0:
        bias = f"+{0:.{decimals}f}"  # no −0.00
    bias = bias.replace("-", "−")
    rms = np.sqrt(np.mean(residual * residual))
    return f"{label}: n = {residual.size}, bias {bias}, RMS {rms:.{decimals}f}"


def _legend_title(y, by, names):
    said = RESIDUALS[y][1] if y in RESIDUALS else y
    if by == "model":
        return f"n, bias and RMS of {said}"
    return f"{', '.join(map(_style.model_label, names))}: n, bias and RMS of {said} by set"
