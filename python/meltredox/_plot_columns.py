"""What a figure reads from a result frame: which column a quantity is, how its axis is labelled
(its unit and, for an offset, whose buffer), its Monte Carlo interval or given uncertainty, the
measured values of the same quantity, and the rows outside a model's calibration.
"""

from dataclasses import dataclass

import numpy as np

from . import _core
from ._plot_style import THIS_MODEL

FE3_LABEL = "Fe³⁺/ΣFe (molar)"
# The model's own offsets are taken from its own buffer equations, Frost's from his: the two
# differ by a few tenths, so an axis always says whose buffer it is.
_RESULT_LABELS = {
    "Fe3_FeT_calc": FE3_LABEL,
    "Fe2O3_calc": "Fe₂O₃ (wt%)",
    "FeO_calc": "FeO (wt%)",
    "DFMQ_calc": "ΔFMQ (this model's FMQ), log units",
    "DNNO_calc": "ΔNNO (this model's NNO), log units",
    "DQFM_Frost91": "ΔQFM (Frost 1991), log units",
    "DNNO_Frost91": "ΔNNO (Frost 1991), log units",
    "logfO2": "log fO₂ (fO₂ in bar)",
}
# Beside an input column of the same name (a Frost offset, an imposed log fO2) the result is
# named <name>_calc.
_RESULT_LABELS.update({name + "_calc": _RESULT_LABELS[name]
                       for name in ("DQFM_Frost91", "DNNO_Frost91", "logfO2")})
_SUBSCRIPTS = str.maketrans("0123456789", "₀₁₂₃₄₅₆₇₈₉")
# Every content and the iron of the library's list by its formula, typeset (SiO₂, FeOᵀ).
_FIELD_LABELS = {
    **{name: name.translate(_SUBSCRIPTS) for name, _, role in _core.quantities
       if role in ("required_oxide", "oxide", "iron") and name != "Fe3_FeT"},
    "FeOT": "FeOᵀ", "T": "T", "P": "P",
}
_INPUT_OFFSET_LABELS = {"DFMQ": _RESULT_LABELS["DFMQ_calc"], "DNNO": _RESULT_LABELS["DNNO_calc"],
                        "DQFM_Frost91": _RESULT_LABELS["DQFM_Frost91"],
                        "DNNO_Frost91": _RESULT_LABELS["DNNO_Frost91"],
                        "logfO2": _RESULT_LABELS["logfO2"]}
# The input fields whose result column a short name ("Fe3_FeT", "DFMQ") stands for.
_CALCULATED = {"Fe3_FeT": "Fe3_FeT_calc", "Fe2O3": "Fe2O3_calc", "FeO": "FeO_calc",
               "DFMQ": "DFMQ_calc", "DNNO": "DNNO_calc", "DQFM_Frost91": "DQFM_Frost91_calc",
               "DNNO_Frost91": "DNNO_Frost91_calc", "logfO2": "logfO2_calc"}
# How each choice of error bar is read from the draws' statistics, and said in a legend.
INTERVALS = {
    "p16-p84": ("_p16", "_p84", "16th–84th percentile of the draws"),
    "p2.5-p97.5": ("_p2.5", "_p97.5", "2.5th–97.5th percentile of the draws"),
    "sd": ("_sd", "_sd", "±1 sd of the draws"),
}
OUTSIDE_COLUMN = "outside_calibration"


@dataclass
class Quantity:
    """A column of a frame to draw: its values, its axis label, the field it holds (None for a
    column that is not an input's or a model's result), whether it is a result, and the frame's
    measured column of the same field."""

    column: str
    label: str
    field: object = None
    result: bool = False
    measured: object = None
    model: str = THIS_MODEL


def published_models():
    return list(_core.published_model_names())


def _split_model(column):
    """(the column's name without a published model's suffix, the model)."""
    for model in published_models():
        if column.endswith("_" + model):
            return column[: -len(model) - 1], model
    return column, THIS_MODEL


def result_label(column):
    """The axis label of a result column, ``column`` itself when it is none the figures know."""
    base, _ = _split_model(column)
    if base == "Fe3_FeT":
        return FE3_LABEL
    return _RESULT_LABELS.get(base, column)


def input_label(field, unit):
    if field in _INPUT_OFFSET_LABELS:
        return _INPUT_OFFSET_LABELS[field]
    if field == "Fe3_FeT":
        return FE3_LABEL
    unit = {"mol/mol": "molar"}.get(unit, unit)
    return f"{_FIELD_LABELS.get(field, field)} ({unit})"


def input_column(frame, field):
    """The frame's input column of ``field`` (as the batch program reads its header), or None."""
    for name in frame.columns:
        meaning = _core.read_header(str(name))
        if meaning is not None and meaning[0] == field:
            return name
    return None


def quantity(frame, name):
    """The column ``name`` stands for. A short name of an input that is also computed
    ("Fe3_FeT", "DFMQ", "DNNO", "Fe2O3", "FeO", in any of their spellings) is the computed
    column; an input's name in another spelling finds the frame's column ("MgO" finds
    "MgO_Liq"); any other name is the column itself."""
    name = str(name)
    meaning = _core.read_header(name)
    if meaning is not None and meaning[0] in _CALCULATED and _CALCULATED[meaning[0]] in frame:
        column = _CALCULATED[meaning[0]]
        return Quantity(column, result_label(column), meaning[0], True,
                        input_column(frame, meaning[0]))
    if name in frame.columns:
        # A result's name that is also an input's (logfO2, DQFM_Frost91) is the result here.
        if meaning is not None and name not in _RESULT_LABELS:
            return Quantity(name, input_label(*meaning), meaning[0])
        base, model = _split_model(name)
        field = next((f for f, c in _CALCULATED.items() if c == base), None)
        if field is None and base == "Fe3_FeT":
            field = "Fe3_FeT"
        measured = input_column(frame, field) if field else None
        return Quantity(name, result_label(name), field, _is_result(base), measured, model)
    if meaning is not None:
        column = input_column(frame, meaning[0])
        if column is not None:
            found = _core.read_header(str(column))
            if found[1] == meaning[1]:
                return Quantity(column, input_label(*found), found[0])
            raise ValueError(f"{name!r}: the frame gives {found[0]} as {column!r} in {found[1]}, "
                             f"not {meaning[1]}")
    raise ValueError(f"no column {name!r} to draw (the frame has: "
                     + ", ".join(map(str, frame.columns)) + ")")


def _is_result(base):
    return base in _RESULT_LABELS or base == "Fe3_FeT"


def values(frame, column):
    return frame[column].to_numpy(dtype=float, na_value=np.nan)


def interval(frame, q, errors):
    """The error bars of ``q`` as a (2, rows) array of distances below and above each value, and
    what they are; (None, None) when the frame has none. A result takes its draws' statistics,
    chosen by ``errors``; an input its given uncertainty (1σ)."""
    if errors is None:
        return None, None
    if errors not in INTERVALS:
        raise ValueError(f"errors={errors!r}: choose one of " + ", ".join(INTERVALS) + " or None")
    low, high, said = INTERVALS[errors]
    centre = values(frame, q.column)
    if q.column + low in frame.columns and q.column + high in frame.columns:
        if errors == "sd":
            sd = values(frame, q.column + "_sd")
            return np.vstack([sd, sd]), said
        below = centre - values(frame, q.column + low)
        above = values(frame, q.column + high) - centre
        # A value outside its own interval (a skewed distribution) gets no bar on that side.
        return np.vstack([np.fmax(below, 0.0), np.fmax(above, 0.0)]), said
    if not q.result and q.field is not None:
        sd = given_sd(frame, q.field, centre)
        if sd is not None:
            return np.vstack([sd, sd]), "±1σ as given"
    return None, None


def given_sd(frame, field, centre):
    """The given 1σ of ``field`` per row (``X_sd``, ``X_Err`` or ``X_sd_pct`` of ``centre``), or
    None when the frame has no uncertainty column for it."""
    for name in frame.columns:
        spread = _core.read_spread_header(str(name))
        if spread is None or spread[0] != field:
            continue
        sd = values(frame, name)
        return sd * np.abs(centre) / 100.0 if spread[1] == "sd_pct" else sd
    return None


def outside(frame, model=THIS_MODEL):
    """Which rows lie outside ``model``'s calibration; none when the frame does not say."""
    if OUTSIDE_COLUMN not in frame.columns:
        return np.zeros(len(frame), dtype=bool)
    cells = frame[OUTSIDE_COLUMN].to_numpy(dtype=object)
    key = model.lower()
    return np.array([isinstance(cell, str) and key in
                     {name.strip().lower() for name in cell.split(";")} for cell in cells],
                    dtype=bool)
