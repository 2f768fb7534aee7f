"""Plots of the model's results with matplotlib (imported only when this module is).

Both functions draw into the Axes given as ``ax`` (a new figure's otherwise), return it, and work
headless: save with ``ax.figure.savefig("curve.png")`` or ``.svg``. They take melts in the
spellings and units of :func:`meltredox.calculate`.
"""

import matplotlib.pyplot as plt
import numpy as np
import pandas as pd

from . import _core, _table

_BUFFER_LABEL = {"FMQ": "ΔFMQ", "NNO": "ΔNNO"}
# What oxygen_species draws: the result columns and how the legend names them.
_SPECIES = [
    ("o_bridging", "O⁰ (bridging)"),
    ("o_non_bridging", "O⁻ (non-bridging)"),
    ("o_free", "O²⁻ (free)"),
    ("hydroxyl", "OH⁻"),
]


def _as_table(melts):
    """A DataFrame of melts from a DataFrame, a Series or a mapping of one melt."""
    if isinstance(melts, pd.DataFrame):
        return melts
    if isinstance(melts, pd.Series):
        return melts.to_frame().T
    return pd.DataFrame([dict(melts)])


def _labels(table, labels):
    if labels is not None:
        labels = list(labels)
        if len(labels) != len(table):
            raise ValueError(f"{len(labels)} labels for {len(table)} melts")
        return labels
    name = _table.sample_column(table)
    return [str(x) for x in (table[name] if name is not None else table.index)]


def _axes(ax, width=6.4):
    if ax is None:
        _, ax = plt.subplots(figsize=(width, 4.4), layout="constrained")
    return ax


def ferric_curve(
    melts,
    *,
    buffer="FMQ",
    offsets=None,
    measured=None,
    labels=None,
    models=None,
    ax=None,
    jobs=None,
    **conditions,
):
    """Fe3+/ΣFe against the offset from ``buffer`` ("FMQ" or "NNO"), one curve per melt.

    ``melts`` is one melt (a mapping or a Series) or a DataFrame of melts, in the spellings of
    :func:`meltredox.calculate`, with FeOT; what it lacks (``T_K=``, ``P_kbar=``, ``H2O=``, ...)
    may be given as keywords, as for calculate. Any offset or iron state of the melts is set
    aside: each melt's FeOT is split at every one of ``offsets`` (default -3 to +3 in 0.05 log
    units). ``measured`` adds points: a pair of arrays (offsets, Fe3+/ΣFe), or a DataFrame with
    an offset column for this buffer (``DFMQ``/``DNNO``) and a ``Fe3Fet`` column. ``models``
    ("KC91,Borisov18", a list of names, or "all") draws each published model's curve beside this
    model's, dashed in the melt's colour, at the same log fO2 (the offset above this model's
    buffer). Returns the Axes; each curve is a Line2D whose data are the offsets and the
    computed Fe3+/ΣFe, labelled "<melt>" for this model and "<melt>, <model>" for the others.
    """
    buffer = _table.buffer_name(buffer)
    offsets = np.linspace(-3.0, 3.0, 121) if offsets is None else np.asarray(offsets, float)
    table = _table.without_redox_columns(_as_table(melts))
    names = _labels(table, labels)
    ax = _axes(ax)
    rows = len(offsets)
    model_names = _model_names(models)
    for position, name in enumerate(names):
        repeated = table.iloc[[position] * rows].reset_index(drop=True)
        results = _table.calculate(repeated, buffer=buffer, offset=offsets, jobs=jobs,
                                   models=model_names or None, **conditions)
        (line,) = ax.plot(offsets, results[_table.result_column("fe3_fet")].to_numpy(),
                          label=name)
        for model in model_names:
            ax.plot(offsets, results[f"Fe3_FeT_{model}"].to_numpy(), linestyle="--",
                    color=line.get_color(), label=f"{name}, {model}")
    if measured is not None:
        x, y = _measured_points(measured, buffer)
        ax.plot(x, y, linestyle="none", marker="o", color="black", label="measured")
    ax.set_xlabel(f"{_BUFFER_LABEL[buffer]} (log units)")
    ax.set_ylabel("Fe³⁺/ΣFe")
    ax.legend(frameon=False)
    return ax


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


def _measured_points(measured, buffer):
    if isinstance(measured, pd.DataFrame):
        offset = _table.offset_column(measured, buffer)
        fraction = _table.fraction_column(measured)
        return measured[offset].to_numpy(float), measured[fraction].to_numpy(float)
    x, y = measured
    return np.asarray(x, float), np.asarray(y, float)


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
    ax = _axes(ax, width=max(6.4, 0.9 * len(names)))
    positions = np.arange(len(names))
    width = 0.8 / len(_SPECIES)
    for k, (name, label) in enumerate(_SPECIES):
        values = table[_table.result_column(name)].to_numpy(float)
        ax.bar(positions + (k - (len(_SPECIES) - 1) / 2) * width, values, width, label=label)
    ax.set_xticks(positions, names, rotation=30 if len(names) > 4 else 0, ha="right"
                  if len(names) > 4 else "center")
    if log:
        ax.set_yscale("log")
    ax.set_ylabel("mol per mol of melt")
    # Above the axes, where no bar can be.
    ax.legend(frameon=False, ncols=len(_SPECIES), loc="lower center", bbox_to_anchor=(0.5, 1.0))
    return ax
