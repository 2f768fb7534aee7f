"""Figures of the model's results with matplotlib (imported only when this module is), in a style
a paper can use: a journal's column width, colour-blind-safe colours, one colour and one marker
per model, the unit and the buffer on every axis, a legend that never squeezes the axes.

Each function draws into the Axes given as ``ax`` (a new figure's otherwise), returns it (or,
for the validation's panels, the Figure), and works headless: save with
``ax.figure.savefig("figure.png", dpi=300)`` or ``.svg``/``.pdf``. They take melts and result
frames in the spellings and units of :func:`meltredox.calculate`. Points outside a model's
calibration, when a frame's ``outside_calibration`` column says so, are drawn open.
"""

from dataclasses import dataclass, field

import numpy as np
import pandas as pd
from matplotlib.patches import Patch

from . import _core, _table
from . import _plot_columns as _columns
from . import _plot_style as _style
from ._plot_validation import validation

__all__ = ["ferric_curve", "models", "oxygen_species", "results", "validation"]

# What oxygen_species draws: the result columns and how the legend names them.
_SPECIES = [
    ("o_bridging", "O⁰ (bridging)"),
    ("o_non_bridging", "O⁻ (non-bridging)"),
    ("o_free", "O²⁻ (free)"),
    ("hydroxyl", "OH⁻"),
]
# Text columns of a result frame, which cannot be the melts' names.
_RESULT_TEXT = ["solver", "warning", "error", _columns.OUTSIDE_COLUMN]
# A measured value beside the computed one, in a colour no model has.
_MEASURED_COLOUR = _style.VERMILLION
_BAR_WIDTH = 0.7
# The height (in) of a row of level tick labels, which the figure's height already allows for.
_PLAIN_TICKS = 0.15


def _as_table(melts):
    """A DataFrame of melts from a DataFrame, a Series or a mapping of one melt."""
    if isinstance(melts, pd.DataFrame):
        return melts
    if isinstance(melts, pd.Series):
        return melts.to_frame().T
    return pd.DataFrame([dict(melts)])


def _names_column(table):
    return _table.sample_column(table.drop(columns=_RESULT_TEXT, errors="ignore"))


def _labels(table, labels):
    if labels is not None:
        labels = list(labels)
        if len(labels) != len(table):
            raise ValueError(f"{len(labels)} labels for {len(table)} melts")
        return [str(label) for label in labels]
    name = _names_column(table)
    return [str(x) for x in (table[name] if name is not None else table.index)]


def _results_of(frame, jobs, conditions, **keywords):
    """``frame`` when it is a result of calculate; else its melts computed, with ``conditions``."""
    table = _as_table(frame)
    if _table.has_results(table):
        if conditions:
            raise TypeError("the frame is already a result of calculate: "
                            + ", ".join(conditions) + " would compute it again")
        return table
    return _table.calculate(table, jobs=jobs, **{**keywords, **conditions})


def _points(ax, x, y, xerr, yerr, colour, marker, open_rows, zorder=3, face=None, **keywords):
    """The points where x and y are numbers, with their error bars, filled, or open where
    ``open_rows``."""
    drawn = np.isfinite(x) & np.isfinite(y)
    for chosen, fill in ((drawn & ~open_rows, face or colour), (drawn & open_rows, "white")):
        if not chosen.any():
            continue
        ax.errorbar(x[chosen], y[chosen], xerr=_bars(xerr, chosen), yerr=_bars(yerr, chosen),
                    linestyle="none", marker=marker, color=colour, markerfacecolor=fill,
                    markeredgecolor=colour, markeredgewidth=0.8, ecolor=colour,
                    elinewidth=_BAR_WIDTH, capsize=1.5, zorder=zorder, **keywords)


def _bars(distances, chosen):
    """The error bars of the chosen points, none for a point without (NaN); None if no point
    has one."""
    if distances is None:
        return None
    picked = distances[:, chosen]
    if not np.isfinite(picked).any():
        return None
    return np.where(np.isfinite(picked), picked, 0.0)


def _analysis_axis(ax, names, table, owned):
    """One position per analysis along x, named; an analysis without results says so. A new
    figure grows by what long slanted names take, so that the axes keep their height."""
    errors = table["error"].fillna("").astype(str).to_numpy() if "error" in table else None
    shown = [name + (" (not computed)" if errors is not None and errors[k] else "")
             for k, name in enumerate(names)]
    slanted = len(shown) > 3 or max((len(s) for s in shown), default=0) > 12
    ax.set_xticks(np.arange(len(shown)), shown, rotation=35 if slanted else 0,
                  ha="right" if slanted else "center", rotation_mode="anchor")
    ax.set_xlim(-0.6, len(shown) - 0.4)
    if owned and shown:
        renderer = ax.figure.canvas.get_renderer()
        tallest = max(label.get_window_extent(renderer).height for label in ax.get_xticklabels())
        ax.figure.set_figheight(ax.figure.get_figheight()
                                + max(0.0, tallest / ax.figure.dpi - _PLAIN_TICKS))


def _analysis_width(count):
    return max(_style.COLUMN_WIDTH, 1.0 + 0.32 * count)


def ferric_curve(
    melts,
    *,
    buffer="FMQ",
    offsets=None,
    measured=None,
    labels=None,
    models=None,
    errors="p16-p84",
    band=True,
    ax=None,
    jobs=None,
    **conditions,
):
    """Fe3+/ΣFe against the offset from this model's ``buffer`` ("FMQ" or "NNO"), one curve per
    melt, with this model's own error as a band.

    ``melts`` is one melt (a mapping or a Series) or a DataFrame of melts, in the spellings of
    :func:`meltredox.calculate`, with FeOT; what it lacks (``T_K=``, ``P_kbar=``, ``H2O=``, ...)
    may be given as keywords, as for calculate. Any offset or iron state of the melts is set
    aside: each melt's FeOT is split at every one of ``offsets`` (default -3 to +3 in 0.05 log
    units, widened by half units to hold the ``measured`` points and their bars).

    ``models`` ("KC91,Borisov18", a list of names, or "all") draws each published model's curve
    beside this model's at the same log fO2 (the offset above this model's buffer). Without
    models each melt has a colour of its own; with them each model has a colour and each melt a
    line style.

    ``measured`` adds points: a result of calculate (its ``DFMQ_calc``/``DNNO_calc`` against the
    measured Fe3+/ΣFe where the row has one, else its ``Fe3_FeT_calc``, with the draws'
    ``errors`` as bars), a DataFrame of an offset column for this buffer (``DFMQ``/``DNNO``) and
    a Fe3+/ΣFe column (their ``_sd`` columns as bars), or arrays ``(offsets, fe3_fet)`` or
    ``(offsets, fe3_fet, offset_sd, fe3_fet_sd)``. A point whose row names a melt drawn (its
    first text column, or the same index as ``melts``) takes that melt's colour or marker.

    ``band`` (default True) shades, about each melt's curve of this model, the 16th to 84th
    percentile of the truth that its own error alone gives, as measured on experiments
    (docs/validation.md): the interval the page and the draws use. It steps where the experiments
    it is drawn from change (ΔNNO −1 and +3, the edge of the model's calibration).

    Returns the Axes; each curve is a Line2D whose data are the offsets and the computed
    Fe3+/ΣFe, labelled "<melt>" for this model and "<melt>, <model>" for the others; each band a
    PolyCollection labelled "<melt>, own error 68 %".
    """
    buffer = _table.buffer_name(buffer)
    offsets = (_default_offsets(measured, buffer, errors) if offsets is None
               else np.asarray(offsets, float))
    source = _as_table(melts)
    table = _table.without_redox_columns(source)
    names = _labels(table, labels)
    model_names = _model_names(models)
    ax, owned = _style.new_axes(ax)
    with _style.figure_style(owned):
        curves = _curves(table, buffer, offsets, model_names, jobs, conditions)
        bands = _bands(table, buffer, offsets, conditions) if band else None
        styles = []
        for position, name in enumerate(names):
            if model_names:
                colour = _style.model_colour(_style.THIS_MODEL)
                linestyle, marker = (_style.melt_line_style(position),
                                     _style.MARKERS[position % len(_style.MARKERS)])
            else:
                colour, linestyle, marker = _style.melt_style(position)
            styles.append((colour, linestyle, marker))
            if bands is not None:
                low, high = bands[position]
                ax.fill_between(offsets, low, high, color=colour, alpha=0.15, linewidth=0,
                                label=f"{name}, own error 68 %")
            ax.plot(offsets, curves[position][_table.result_column("fe3_fet")], color=colour,
                    linestyle=linestyle, label=name)
            for model in model_names:
                ax.plot(offsets, curves[position][f"Fe3_FeT_{model}"],
                        color=_style.model_colour(model), linestyle=linestyle,
                        label=f"{name}, {model}")
        points = _MeasuredPoints()
        if measured is not None:
            points = _draw_measured(ax, measured, buffer, errors, source, names, styles,
                                    bool(model_names))
    ax.set_xlabel(_columns.result_label(f"D{buffer}_calc"))
    ax.set_ylabel(_columns.FE3_LABEL)
    handles, title = _curve_legend(names, styles, model_names, points, band)
    _style.legend(ax, handles, owned, title=title)
    return ax


def _default_offsets(measured, buffer, errors):
    """-3 to +3 in steps of 0.05, widened by half units so that the curves reach every measured
    point and its bar."""
    low, high = -3.0, 3.0
    if measured is not None:
        x, _, xerr, *_ = _measured_points(measured, buffer, errors)
        x = np.asarray(x, float)
        reach = np.concatenate([x, x - xerr[0], x + xerr[1]]) if xerr is not None else x
        reach = reach[np.isfinite(reach)]
        if reach.size:
            low = min(low, np.floor((reach.min() - 0.25) * 2) / 2)
            high = max(high, np.ceil((reach.max() + 0.25) * 2) / 2)
    return np.linspace(low, high, int(round((high - low) / 0.05)) + 1)


def _curves(table, buffer, offsets, model_names, jobs, conditions):
    """Each melt split at every offset, in one call: a DataFrame per melt."""
    rows = len(offsets)
    repeated = table.iloc[np.repeat(np.arange(len(table)), rows)].reset_index(drop=True)
    results = _table.calculate(repeated, buffer=buffer, offset=np.tile(offsets, len(table)),
                               jobs=jobs, models=model_names or None, **conditions)
    return [results.iloc[k * rows:(k + 1) * rows] for k in range(len(table))]


def _bands(table, buffer, offsets, conditions):
    """Each melt's 16th and 84th percentile of this model's Fe3+/ΣFe from its own error alone,
    at every offset: a (low, high) pair of arrays per melt."""
    rows = len(offsets)
    repeated = table.iloc[np.repeat(np.arange(len(table)), rows)].reset_index(drop=True)
    own = _table.model_error_intervals(repeated, buffer=buffer,
                                       offset=np.tile(offsets, len(table)),
                                       **conditions)[_style.THIS_MODEL]
    return [(own["p16"].to_numpy()[k * rows:(k + 1) * rows],
             own["p84"].to_numpy()[k * rows:(k + 1) * rows]) for k in range(len(table))]


@dataclass
class _MeasuredPoints:
    """What the measured points of a curve figure came to, for its legend."""

    melts: set = field(default_factory=set)  # the positions of the melts that have points
    unnamed: bool = False  # points of no melt drawn
    outside: bool = False  # points outside this model's calibration, drawn open
    bars: object = None  # what the error bars are


def _curve_legend(names, styles, model_names, points, band=False):
    handles = []
    many = len(names) > 1
    if model_names:
        # One entry per model and one per melt rather than one per curve.
        for model in [_style.THIS_MODEL] + model_names:
            handles.append(_style.proxy(_style.model_colour(model), "-",
                                        label=_style.model_label(model)))
        if many:
            for position, name in enumerate(names):
                _, linestyle, marker = styles[position]
                handles.append(_style.proxy(_style.GREY, linestyle,
                                            marker if position in points.melts else None,
                                            label=name))
        elif points.melts:
            handles.append(_style.proxy(_style.BLACK, marker=styles[0][2], label="measured",
                                        face=_style.GREY))
    else:
        for position, name in enumerate(names):
            colour, linestyle, marker = styles[position]
            handles.append(_style.proxy(colour, linestyle,
                                        marker if position in points.melts else None,
                                        label=name))
    if points.unnamed:
        handles.append(_style.proxy(_style.BLACK, marker="o", label="measured"))
    if points.outside:
        handles.append(_style.outside_proxy())
    if band:
        from matplotlib.patches import Patch

        colour = styles[0][0] if len(names) == 1 or model_names else _style.GREY
        handles.append(Patch(facecolor=colour, alpha=0.15, linewidth=0,
                             label="this model's own error, 16–84 %"))
    title_lines = []
    if not many and model_names:
        title_lines.append(names[0])
    if points.bars:
        title_lines.append(f"points: bars {points.bars}")
    return handles, "\n".join(title_lines) or None


def _draw_measured(ax, measured, buffer, errors, melts, names, styles, colours_are_models):
    """The measured points, each in its melt's style."""
    x, y, xerr, yerr, bars, labels, open_rows = _measured_points(measured, buffer, errors)
    owner = _owners(measured, labels, len(x), melts, names)
    drawn = _MeasuredPoints(outside=bool(open_rows.any()), bars=bars)
    for position in np.unique(owner):
        rows = owner == position
        if position < 0:
            colour, marker, face = _style.BLACK, "o", None
            drawn.unnamed = True
        else:
            drawn.melts.add(int(position))
            if colours_are_models:
                colour, marker, face = _style.BLACK, styles[position][2], _style.GREY
            else:
                colour, _, marker = styles[position]
                face = None
        _points(ax, x[rows], y[rows], None if xerr is None else xerr[:, rows],
                None if yerr is None else yerr[:, rows], colour, marker, open_rows[rows],
                zorder=4, face=face)
    return drawn


def _owners(measured, labels, count, melts, names):
    """For each of the ``count`` measured points the position of its melt among ``names``, -1
    for none: by name, else by the index the melts and the points share."""
    if labels is not None:
        where = {name: k for k, name in enumerate(names)}
        owner = np.array([where.get(label, -1) for label in labels], dtype=int)
        if (owner >= 0).any():
            return owner
    if isinstance(measured, pd.DataFrame) and measured.index.equals(melts.index):
        return np.arange(count)
    return np.full(count, -1, dtype=int)


def _measured_points(measured, buffer, errors):
    """x, y, their error bars (or None), what the bars are, each point's name (or None) and
    which points lie outside this model's calibration."""
    if isinstance(measured, pd.DataFrame):
        name = _names_column(measured)
        labels = [str(v) for v in measured[name]] if name is not None else None
        open_rows = _columns.outside(measured)
        if _table.has_results(measured):
            return (*_computed_points(measured, buffer, errors), labels, open_rows)
        offset = _table.offset_column(measured, buffer)
        fraction = _table.fraction_column(measured)
        x = _columns.values(measured, offset)
        y = _columns.values(measured, fraction)
        xsd = _columns.given_sd(measured, f"D{buffer}", x)
        ysd = _columns.given_sd(measured, "Fe3_FeT", y)
        bars = "±1σ as given" if xsd is not None or ysd is not None else None
        return (x, y, _symmetric(xsd), _symmetric(ysd), bars, labels, open_rows)
    arrays = [None if a is None else np.asarray(a, float) for a in measured]
    if len(arrays) not in (2, 4):
        raise ValueError("measured= takes (offsets, fe3_fet) or (offsets, fe3_fet, offset_sd, "
                         f"fe3_fet_sd), not {len(arrays)} arrays")
    x, y = arrays[0], arrays[1]
    if x.shape != y.shape:
        raise ValueError(f"measured=: {x.size} offsets for {y.size} Fe3+/ΣFe")
    xsd, ysd = (arrays[2], arrays[3]) if len(arrays) == 4 else (None, None)
    xsd = None if xsd is None else np.broadcast_to(xsd, x.shape)
    ysd = None if ysd is None else np.broadcast_to(ysd, x.shape)
    bars = "±1σ as given" if xsd is not None or ysd is not None else None
    return x, y, _symmetric(xsd), _symmetric(ysd), bars, None, np.zeros(x.shape, dtype=bool)


def _computed_points(frame, buffer, errors):
    """A result frame's offsets against its measured Fe3+/ΣFe, or the computed one where the
    row has none; bars from the draws, else from the given uncertainties."""
    xq = _columns.quantity(frame, f"D{buffer}_calc")
    computed = _columns.quantity(frame, "Fe3_FeT_calc")
    x = _columns.values(frame, xq.column)
    y = _columns.values(frame, computed.column)
    if computed.measured is not None:
        given = _columns.values(frame, computed.measured)
        y = np.where(np.isnan(given), y, given)
    xerr, xbars = _columns.interval(frame, xq, errors)
    yerr, ybars = _columns.interval(frame, computed, errors)
    if xerr is None and yerr is None:
        # No draws: the uncertainties the table gives with its measurements.
        xsd = _columns.given_sd(frame, f"D{buffer}", x)
        ysd = (_columns.given_sd(frame, "Fe3_FeT", y) if computed.measured is not None
               else None)
        xerr, yerr = _symmetric(xsd), _symmetric(ysd)
        xbars = "±1σ as given" if xerr is not None or yerr is not None else None
    return x, y, xerr, yerr, xbars or ybars


def _symmetric(sd):
    return None if sd is None else np.vstack([sd, sd])


def _model_names(models):
    """The published models' names as the result columns spell them."""
    if models is None:
        return []
    listed = models.split(",") if isinstance(models, str) else list(models)
    accepted = {name.lower(): name for name in _core.published_model_names()}
    if [m.strip().lower() for m in listed] == ["all"]:
        return list(accepted.values())
    names = []
    for model in listed:
        key = model.strip().lower()
        if key not in accepted:
            raise ValueError(f"unknown redox model {model!r} (accepted: "
                             + ", ".join(accepted.values()) + ", all)")
        names.append(accepted[key])
    return names


def results(frame, *, y="DFMQ", x=None, errors="p16-p84", measured=True, labels=None, ax=None,
            jobs=None, **conditions):
    """One point per analysis of a result frame, with its Monte Carlo error bars.

    ``frame`` is a result of :func:`meltredox.calculate`, with or without draws (melts are
    computed first, the keywords as for calculate: ``draws=1000``, ``T_C=``, ...). ``y`` is the
    quantity drawn: "DFMQ" (this model's ΔFMQ, the default), "DNNO", "Fe3_FeT", "Fe2O3",
    "FeO" stand for the computed columns; any other column ("logfO2", "DQFM_Frost91",
    "Fe3_FeT_KC91") is drawn as it is. ``x`` is None for one position per analysis, named by
    the frame's first text column (or ``labels``), or a column to draw ``y`` against ("MgO",
    "H2O", "T_C", "Fe3_FeT", ...).

    ``errors`` chooses the bars from the draws' statistics: "p16-p84" (the default),
    "p2.5-p97.5", "sd" (±1 sd), or None; an input drawn on ``x`` takes its given uncertainty
    (``MgO_sd``). The legend says which. ``measured`` overlays the frame's measured values of
    ``y`` (its ``Fe3_FeT`` column, or a given ``DFMQ``) with their given 1σ. Rows outside this
    model's calibration (``outside_calibration``) are drawn open. Returns the Axes.
    """
    table = _results_of(frame, jobs, conditions)
    yq = _columns.quantity(table, y)
    xq = None if x is None else _columns.quantity(table, x)
    names = _labels(table, labels)
    width = _analysis_width(len(table)) if xq is None else _style.COLUMN_WIDTH
    ax, owned = _style.new_axes(ax, width=width)
    with _style.figure_style(owned):
        positions = (np.arange(len(table), dtype=float) if xq is None
                     else _columns.values(table, xq.column))
        xerr, xbars = (None, None) if xq is None else _columns.interval(table, xq, errors)
        ys = _columns.values(table, yq.column)
        yerr, ybars = _columns.interval(table, yq, errors)
        open_rows = (_columns.outside(table, yq.model) if yq.result
                     else np.zeros(len(table), dtype=bool))
        colour = _style.model_colour(yq.model)
        _points(ax, positions, ys, xerr, yerr, colour, _style.model_marker(yq.model), open_rows)
        what = "calculated" if yq.model == _style.THIS_MODEL else _style.model_label(yq.model)
        handles = [_style.proxy(colour, marker=_style.model_marker(yq.model),
                                label=_said(what, ybars))]
        if measured and yq.result and yq.measured is not None:
            given = _columns.values(table, yq.measured)
            sd = _columns.given_sd(table, yq.field, given)
            shift = 0.22 if xq is None else 0.0
            present = ~np.isnan(given)
            if present.any():
                _points(ax, positions[present] + shift, given[present], None,
                        None if sd is None else _symmetric(sd[present]), _MEASURED_COLOUR, "D",
                        np.zeros(int(present.sum()), dtype=bool), zorder=4)
                handles.append(_style.proxy(_MEASURED_COLOUR, marker="D",
                                            label="measured" + (" ±1σ" if sd is not None
                                                                else "")))
        if open_rows.any():
            handles.append(_style.outside_proxy())
        if xq is None:
            _analysis_axis(ax, names, table, owned)
        else:
            ax.set_xlabel(xq.label)
        ax.set_ylabel(yq.label)
    title = f"x bars: {xbars}" if xbars and xbars != ybars else None
    _style.legend(ax, handles, owned, title=title)
    return ax


def _said(what, bars):
    return f"{what}, {bars}" if bars else what


# What models() compares: this model's column and each published model's column of it.
_COMPARED = {
    "Fe3_FeT": ("Fe3_FeT_calc", "Fe3_FeT_{}"),
    "DQFM_Frost91": ("DQFM_Frost91", "DQFM_Frost91_{}"),
    "logfO2": ("logfO2", "logfO2_{}"),
}


def models(frame, *, y=None, errors="p16-p84", labels=None, ax=None, jobs=None, **conditions):
    """For each analysis, this model's and the published models' Fe3+/ΣFe (or ΔQFM, or log fO2)
    side by side, each model in its colour and marker, a grey bar spanning them.

    ``frame`` is a result of ``calculate(table, models="all")`` (melts are computed so first,
    the keywords as for calculate). A row given an oxygen fugacity has each model's Fe3+/ΣFe;
    a row given its iron state has each model's log fO2, compared as ΔQFM against Frost's
    (1991) buffer, the one every model's offset can be taken from. ``y`` ("Fe3_FeT",
    "DQFM_Frost91" (also "DFMQ"), "logfO2") chooses; by default the one most rows have.
    This model's points carry the draws' ``errors`` where the frame has them; the measured
    Fe3+/ΣFe of a row is a short line across its group; points outside a model's calibration
    (``outside_calibration``) are open. A new figure of more analyses than a page's width holds
    wraps them into rows, one Axes each on a shared y axis (``ax.figure.axes``), the legend
    above the first. Returns the (first) Axes.
    """
    table = _results_of(frame, jobs, conditions, models="all")
    published = [m for m in _columns.published_models()
                 if any(pattern.format(m) in table.columns for _, pattern in _COMPARED.values())]
    if not published:
        raise ValueError("the frame has no published models' columns: compute it with "
                         "meltredox.calculate(table, models=\"all\")")
    kind = _compared_kind(table, y, published)
    own, pattern = _COMPARED[kind]
    everyone = [_style.THIS_MODEL] + published
    columns = [own] + [pattern.format(m) for m in published]
    names = _labels(table, labels)
    rows = len(table)
    if ax is None:
        fit = max(1, int((_style.PAGE_WIDTH - 1.0) / _MODELS_SLOT))
        count = max(1, -(-rows // fit))
        size = max(1, -(-rows // count))
        axes, owned = _style.new_axes_rows(count, width=max(_style.COLUMN_WIDTH,
                                                            1.0 + _MODELS_SLOT * size))
    else:
        axes, owned, size = [ax], False, max(rows, 1)
    drawn = _ModelsDrawn()
    with _style.figure_style(owned):
        for k, row_ax in enumerate(axes):
            part = slice(k * size, (k + 1) * size)
            _models_row(row_ax, table.iloc[part], names[part], kind, everyone, columns, errors,
                        owned, drawn)
            row_ax.set_ylabel(_columns.result_label(own))
    handles = [_style.proxy(_style.model_colour(model), marker=_style.model_marker(model),
                            label=_said(_style.model_label(model), drawn.said) if k == 0
                            else _style.model_label(model))
               for k, model in enumerate(everyone)]
    if drawn.span:
        handles.append(Patch(facecolor=_style.GREY, alpha=0.25, linewidth=0,
                             label="range of the models"))
    if drawn.measured:
        handles.append(_style.proxy(_MEASURED_COLOUR, "-", label="measured"))
    if drawn.outside:
        handles.append(_style.outside_proxy())
    _style.legend(axes[0], handles, owned)
    return axes[0]


# The width an analysis takes in models(), in inches.
_MODELS_SLOT = 0.45


@dataclass
class _ModelsDrawn:
    """What the rows of models() drew, for the one legend."""
    said: str = None
    span: bool = False
    measured: bool = False
    outside: bool = False


def _models_row(ax, table, names, kind, everyone, columns, errors, owned, drawn):
    """One row of models(): the analyses of ``table`` along x."""
    rows = len(table)
    grid = np.vstack([_columns.values(table, c) if c in table.columns
                      else np.full(rows, np.nan) for c in columns])
    centre = np.arange(rows, dtype=float)
    spread = 0.6 / max(len(everyone) - 1, 1)
    shifts = (np.arange(len(everyone)) - (len(everyone) - 1) / 2) * spread
    span = np.isfinite(grid).sum(axis=0) > 1
    if span.any():
        drawn.span = True
        low = np.nanmin(grid[:, span], axis=0)
        ranges = ax.bar(centre[span], np.nanmax(grid[:, span], axis=0) - low, bottom=low,
                        width=0.8, color=_style.GREY, alpha=0.25, linewidth=0, zorder=1)
        for patch in ranges:
            # A range is data like the points: the axis leaves a margin around it too.
            patch.sticky_edges.y.clear()
    for k, model in enumerate(everyone):
        q = _columns.quantity(table, columns[k]) if columns[k] in table.columns else None
        yerr, said = (None, None) if q is None or k else _columns.interval(table, q, errors)
        drawn.said = drawn.said or said
        open_rows = _columns.outside(table, model)
        drawn.outside = drawn.outside or bool((open_rows & np.isfinite(grid[k])).any())
        _points(ax, centre + shifts[k], grid[k], None, yerr, _style.model_colour(model),
                _style.model_marker(model), open_rows)
    measured = _columns.input_column(table, "Fe3_FeT") if kind == "Fe3_FeT" else None
    given = (_columns.values(table, measured) if measured is not None
             else np.full(rows, np.nan))
    if np.isfinite(given).any():
        drawn.measured = True
        present = np.isfinite(given)
        ax.hlines(given[present], centre[present] - 0.4, centre[present] + 0.4,
                  color=_MEASURED_COLOUR, linewidth=1.2, zorder=2)
    _analysis_axis(ax, names, table, owned)


def _compared_kind(table, y, published):
    if y is not None:
        name = str(y)
        meaning = _core.read_header(name)
        field = meaning[0] if meaning is not None else None
        if field == "Fe3_FeT" or name == "Fe3_FeT_calc":
            return "Fe3_FeT"
        if field == "DFMQ" or name == "DQFM_Frost91":
            return "DQFM_Frost91"
        if name == "logfO2":
            return "logfO2"
        raise ValueError(f"y={y!r}: models() compares Fe3_FeT, DQFM_Frost91 or logfO2")

    def count(pattern):
        return sum(int(np.isfinite(_columns.values(table, pattern.format(m))).sum())
                   for m in published if pattern.format(m) in table.columns)

    return ("Fe3_FeT" if count(_COMPARED["Fe3_FeT"][1]) >= count(_COMPARED["logfO2"][1])
            else "DQFM_Frost91")


def oxygen_species(table, *, labels=None, log=True, ax=None, jobs=None, **conditions):
    """The bridging (O⁰), non-bridging (O⁻) and free (O²⁻) oxygen and the hydroxyl (OH⁻) of each
    melt, in moles per mole of melt, as grouped bars.

    ``table`` is a result of :func:`meltredox.calculate`, or melts to compute first (keywords as
    for calculate). ``log`` draws the bars on a logarithmic axis, where the free oxygen and the
    hydroxyl, two orders of magnitude below the others, can be read. Rows without results are
    left empty. Returns the Axes; the bars of each species are one BarContainer, labelled.
    """
    table = _as_table(table)
    if not _table.has_results(table):
        table = _table.calculate(table, jobs=jobs, **conditions)
    names = _labels(table, labels)
    ax, owned = _style.new_axes(ax, width=_analysis_width(len(names)))
    colours = [_style.BLUE, _style.ORANGE, _style.GREEN, _style.PURPLE]
    with _style.figure_style(owned):
        positions = np.arange(len(names))
        width = 0.8 / len(_SPECIES)
        for k, (name, label) in enumerate(_SPECIES):
            heights = table[_table.result_column(name)].to_numpy(float)
            ax.bar(positions + (k - (len(_SPECIES) - 1) / 2) * width, heights, width,
                   label=label, color=colours[k])
        _analysis_axis(ax, names, table, owned)
        heights = table[[_table.result_column(name) for name, _ in _SPECIES]].to_numpy(float)
        # A log axis needs a positive bar to place its decades.
        if log and (heights > 0).any():
            ax.set_yscale("log")
        ax.set_ylabel("mol per mol of melt")
    handles = [Patch(facecolor=colours[k], label=label) for k, (_, label) in enumerate(_SPECIES)]
    _style.legend(ax, handles, owned)
    return ax
