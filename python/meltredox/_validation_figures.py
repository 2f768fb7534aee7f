"""The validation's figures, headless (matplotlib's Agg), sized and lettered for a printed page:
each model's residual against ΔNNO, T, SiO2, P and H2O, and every model's calculated against
measured Fe3+/ΣFe. The sets keep one colour and marker throughout, from the Okabe-Ito palette
(distinguishable with the common colour-vision deficiencies); the sets shown apart (out_*) are
grey and hollow."""

import os

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

from ._validation import BINS, MODELS, main_sets, sets_of  # noqa: E402

_OKABE_ITO = ["#0072B2", "#E69F00", "#009E73", "#CC79A7", "#56B4E9", "#D55E00", "#000000"]
_MARKERS = ["o", "s", "^", "D", "v", "P", "X"]
_APART_MARKERS = ["o", "s", "^", "D", "v", "P", "X"]
_APART_GREYS = ["#555555", "#888888", "#aaaaaa"]
_WIDTH_IN = 7.2  # a two-column figure
_DPI = 150

_DLOG_LABEL = "Δlog₁₀(Fe³⁺/Fe²⁺)\ncalculated − measured"
# What each residual panel puts on its x axis: the residuals' column, the axis label, log scale.
_AGAINST = [
    ("DNNO", "ΔNNO (log units; this model's NNO buffer)", False),
    ("T_K", "T (K)", False),
    ("SiO2_anhydrous", "SiO₂ (wt%, anhydrous)", False),
    ("P_bar", "P (bar, log scale)", True),
    ("H2O", "H₂O (wt%)", False),
]


def _style():
    return {
        "font.size": 8,
        "axes.labelsize": 8,
        "axes.titlesize": 9,
        "xtick.labelsize": 7,
        "ytick.labelsize": 7,
        "legend.fontsize": 7,
        "axes.linewidth": 0.6,
        "savefig.dpi": _DPI,
    }


def set_styles(residuals):
    """{set: scatter keywords}: a colour and a marker per main set, grey hollow markers for the
    sets shown apart."""
    styles = {}
    main = apart = 0
    for name in sets_of(residuals)[:-1]:
        if name.startswith("out_"):
            styles[name] = {"marker": _APART_MARKERS[apart % len(_APART_MARKERS)],
                            "facecolors": "none",
                            "edgecolors": _APART_GREYS[apart % len(_APART_GREYS)],
                            "linewidths": 0.6}
            apart += 1
        else:
            styles[name] = {"marker": _MARKERS[main % len(_MARKERS)],
                            "color": _OKABE_ITO[main % len(_OKABE_ITO)], "linewidths": 0}
            main += 1
    if "" in set(residuals["set"]):
        styles[""] = {"marker": "o", "color": _OKABE_ITO[0], "linewidths": 0}
    return styles


def _scatter(ax, rows, x, y, styles):
    for name, style in styles.items():
        mine = rows[rows["set"] == name]
        if len(mine):
            ax.scatter(mine[x], mine[y], s=9, alpha=0.75, label=name or "experiments",
                       zorder=2 if name.startswith("out_") else 3, **style)


def _binned_means(ax, rows, x, y):
    """The main sets' mean residual per bin of BINS, at the bins' mean x: the trend."""
    main = main_sets(rows)
    groups = main.groupby(pd.cut(main[x], BINS[x]), observed=True)
    means = groups[[x, y]].mean()
    means = means[groups.size() >= 3]
    ax.plot(means[x], means[y], color="black", linewidth=1.0, marker="o", markersize=3.5,
            markerfacecolor="white", markeredgewidth=0.8, zorder=4, label="main sets, bin mean")


def _save(fig, path):
    """Written beside its final name and moved there, so that no half-written file is left."""
    partial = f"{path}.partial"
    try:
        fig.savefig(partial, format="png", bbox_inches="tight")
        os.replace(partial, path)
    finally:
        plt.close(fig)
        if os.path.exists(partial):
            os.remove(partial)


def residual_figure(residuals, model, path):
    """The model's Δlog10(Fe3+/Fe2+) against ΔNNO, T, SiO2, P and H2O, one panel each."""
    rows = residuals[(residuals["model"] == model) & np.isfinite(residuals["dlog_Fe3_Fe2"])]
    styles = set_styles(residuals)
    with plt.rc_context(_style()):
        fig, axes = plt.subplots(2, 3, figsize=(_WIDTH_IN, 4.6), sharey=True)
        for ax, (column, label, log) in zip(axes.flat, _AGAINST):
            ax.axhline(0.0, color="black", linewidth=0.6, zorder=1)
            _scatter(ax, rows, column, "dlog_Fe3_Fe2", styles)
            _binned_means(ax, rows, column, "dlog_Fe3_Fe2")
            ax.set_xlabel(label)
            if log:
                ax.set_xscale("log")
            ax.grid(True, linewidth=0.3, alpha=0.5)
        for ax in axes[:, 0]:
            ax.set_ylabel(_DLOG_LABEL)
        legend_ax = axes.flat[-1]
        legend_ax.axis("off")
        handles, labels = axes.flat[0].get_legend_handles_labels()
        legend_ax.legend(handles, labels, loc="center", frameon=False, title="set",
                         markerscale=1.6)
        fig.suptitle(f"{model}: residual at the experiments' fO2 ({len(rows)} experiments)",
                     fontsize=9)
        fig.tight_layout()
        _save(fig, path)


def measured_figure(residuals, path):
    """Calculated against measured Fe3+/ΣFe for every model, with the 1:1 line."""
    styles = set_styles(residuals)
    with plt.rc_context(_style()):
        fig, axes = plt.subplots(2, 3, figsize=(_WIDTH_IN, 4.9), sharex=True, sharey=True)
        for ax, model in zip(axes.flat, MODELS):
            rows = residuals[(residuals["model"] == model) & np.isfinite(residuals["dFe3_FeT"])]
            ax.plot([0, 1], [0, 1], color="black", linewidth=0.6, zorder=1)
            _scatter(ax, rows, "Fe3_FeT_meas", "Fe3_FeT_calc", styles)
            ax.set_title(model)
            ax.set_xlim(0, 1)
            ax.set_ylim(0, 1)
            ax.set_aspect("equal")
            ax.grid(True, linewidth=0.3, alpha=0.5)
        # The legend takes the last panel: the one above it carries the x axis.
        axes[0, -1].xaxis.set_tick_params(labelbottom=True)
        for ax in [*axes[-1, :-1], axes[0, -1]]:
            ax.set_xlabel("measured Fe³⁺/ΣFe (molar)")
        for ax in axes[:, 0]:
            ax.set_ylabel("calculated Fe³⁺/ΣFe (molar)\nat the experiment's fO2")
        legend_ax = axes.flat[-1]
        legend_ax.axis("off")
        handles, labels = axes.flat[0].get_legend_handles_labels()
        legend_ax.legend(handles, labels, loc="center", frameon=False, title="set",
                         markerscale=1.6)
        fig.tight_layout()
        _save(fig, path)


def figure_names():
    """The PNG files the validation writes: {what: file name}."""
    names = {model: f"validation_residuals_{model}.png" for model in MODELS}
    names["measured"] = "validation_calculated_vs_measured.png"
    return names


def write_figures(residuals, folder):
    """Every figure into `folder`; returns {what: path}."""
    paths = {}
    for what, name in figure_names().items():
        path = os.path.join(folder, name)
        if what == "measured":
            measured_figure(residuals, path)
        else:
            residual_figure(residuals, what, path)
        paths[what] = path
    return paths
