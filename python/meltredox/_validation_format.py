"""How the validation page writes its numbers and tables, and the selections of residuals its
sections share."""

import math

import numpy as np

from ._validation import MODELS

MINUS = "\u2212"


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


def stats(values):
    """(mean, sd (n − 1), n) of the finite values."""
    values = np.asarray(values, dtype=float)
    values = values[np.isfinite(values)]
    n = len(values)
    return (float(values.mean()) if n else math.nan,
            float(values.std(ddof=1)) if n > 1 else math.nan, n)


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return "\n".join(lines)


def edge(value):
    if math.isinf(value):
        return f"{MINUS}∞" if value < 0 else "∞"
    return f"{value:g}".replace("-", MINUS)


def listed(words):
    """"a", "a and b", "a, b and c"."""
    words = list(words)
    if len(words) < 2:
        return "".join(words)
    return ", ".join(words[:-1]) + " and " + words[-1]


def of_model(residuals, model=MODELS[0]):
    return residuals[residuals["model"] == model]


def dry_one_bar(residuals):
    """The anhydrous experiments at 1 bar of the main sets (those not named out_*)."""
    main = residuals[~residuals["set"].astype(str).str.startswith("out_")]
    return main[(main["P_bar"] <= 1.5) & (main["H2O"] <= 0.0)]


def paired(rows, other="KC91"):
    """This model's rows and the other model's, for the same experiments in the same order."""
    ours, theirs = of_model(rows).set_index("row"), of_model(rows, other).set_index("row")
    common = ours.index.intersection(theirs.index)
    return ours.loc[common].reset_index(), theirs.loc[common].reset_index()


# log10 of the oxygen fugacity of air at 1 bar (bar).
_AIR = math.log10(0.2095)


def in_air(rows):
    """Whether each experiment's imposed fO2 is that of air at 1 bar, to 0.05 log units."""
    return (rows["logfO2_exp"] - _AIR).abs() < 0.05
