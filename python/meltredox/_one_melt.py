"""One melt at the prompt: the same calculation as the array calls, with a readable result."""

import dataclasses
import math
import numbers

import numpy as np

from . import _arrays


@dataclasses.dataclass(frozen=True)
class MeltResult:
    """Everything one calculation yields, at full precision; the repr rounds to 6 digits.

    ``status`` is "converged", "step_limit" or "vanishing_derivative" for a computed melt (the
    last two: doubtful), "invalid_input" or "not_finite" with the reason in ``error`` otherwise,
    every number then NaN.
    """

    calculation: str
    status: str
    error: str
    newton_steps: int
    fe2o3_wt: float
    feo_wt: float
    fe3_fet: float
    ferrous_ferric_ratio: float
    log_fo2: float
    log_fo2_nno: float
    log_fo2_fmq: float
    delta_nno: float
    delta_fmq: float
    k_pol: float
    o_bridging: float
    o_non_bridging: float
    o_free: float
    hydroxyl: float
    structural_term: float
    k18: float
    k19: float
    k20: float
    k21: float

    @property
    def computed(self):
        """True when the melt carries results (converged or doubtful)."""
        return not math.isnan(self.fe3_fet)

    def as_dict(self):
        return dataclasses.asdict(self)

    def __repr__(self):
        head = f"MeltResult({self.calculation}: {self.status}"
        if not self.computed:
            return f"{head}: {self.error})"
        lines = [f"{head} after {self.newton_steps} Newton steps)"]
        rows = [
            [("Fe2O3", self.fe2o3_wt, " wt%"), ("FeO", self.feo_wt, " wt%")],
            [("Fe3+/ΣFe", self.fe3_fet, ""), ("Fe2+/Fe3+", self.ferrous_ferric_ratio, "")],
            [("log fO2", self.log_fo2, ""), ("ΔNNO", self.delta_nno, ""),
             ("ΔFMQ", self.delta_fmq, "")],
            [("k_pol", self.k_pol, ""), ("O0", self.o_bridging, ""),
             ("O-", self.o_non_bridging, ""), ("O2-", self.o_free, ""),
             ("OH-", self.hydroxyl, "")],
            [("structural term", self.structural_term, "")],
            [("K18", self.k18, ""), ("K19", self.k19, ""), ("K20", self.k20, ""),
             ("K21", self.k21, "")],
        ]
        for row in rows:
            cells = [f"{label} {value:.6g}{unit}" for label, value, unit in row]
            lines.append("  " + "   ".join(cells))
        return "\n".join(lines)


def calculate_melt(melt=None, *, buffer="FMQ", offset=None, **quantities):
    """One melt: with an ``offset`` the iron split of its FeOT at that offset above ``buffer``,
    without one the oxygen fugacity of its Fe2O3 and FeO (or FeOT and Fe3Fet).

    Takes the keywords of :func:`meltredox.iron_split` and :func:`meltredox.oxygen_fugacity`
    (``SiO2=`` ... ``H2O=`` in wt%, ``T_K=``, ``P_kbar=``), or a mapping ``melt`` of them, as
    numbers. Returns a :class:`MeltResult`; a melt that cannot be computed gives one with its
    reason in ``error``, never an exception.
    """
    known = {**_arrays.OXIDE_KEYWORDS, **_arrays.IRON_KEYWORDS, "T_K": 0, "P_kbar": 0}
    unknown = sorted(set(quantities) - set(known))
    if unknown:
        raise TypeError(f"calculate_melt() got unexpected keyword arguments {unknown}: it takes "
                        f"{', '.join(known)} (wt%, K, kbar), buffer and offset; "
                        "meltredox.calculate reads every spelling and unit of a table")
    for name, value in {**quantities, "offset": offset}.items():
        # True is an int to Python, and would be 1 wt%.
        if value is not None and (isinstance(value, (bool, np.bool_))
                                  or not isinstance(value, numbers.Real)):
            raise TypeError(f"{name} must be a number for one melt, not {value!r} (arrays: "
                            "iron_split, oxygen_fugacity)")
    if offset is not None and not isinstance(buffer, str):
        raise TypeError(f"buffer must be 'FMQ' or 'NNO' for one melt, not {buffer!r}")
    if offset is not None:
        results = _arrays.iron_split(melt, buffer=buffer, offset=offset, **quantities)
        sign = "+" if offset >= 0 else "-"
        calculation = f"iron split at {buffer.upper()}{sign}{abs(offset):g}"
    else:
        results = _arrays.oxygen_fugacity(melt, **quantities)
        calculation = "oxygen fugacity"
    values = {name: results[name].item() for name in results}
    return MeltResult(calculation=calculation, **values)
