"""One melt at the prompt: the same calculation as the array calls, with a readable result."""

import dataclasses
import math
import numbers

import numpy as np

from . import _arrays, _core


class _MeltResultBase:
    """Everything one calculation yields, at full precision; the repr rounds to 6 digits.

    ``status`` is "converged", "step_limit" or "vanishing_derivative" for a computed melt (the
    last two: doubtful), "invalid_input" or "not_finite" with the reason in ``error`` otherwise,
    every number then NaN. The numbers are the library's, by its names (``fe2o3_wt``, ``fe3_fet``,
    ``log_fo2``, ``delta_fmq``, ``k_pol``, ``k18``, ...).
    """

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
        groups = {}
        for member, _, group, label, unit, _ in _core.result_quantities:
            shown = " wt%" if unit == "wt%" else ""
            groups.setdefault(group, []).append(f"{label} {getattr(self, member):.6g}{shown}")
        for group, cells in groups.items():
            line = f"  {group}:"
            for cell in cells:
                if len(line) + 3 + len(cell) > 96 and not line.endswith(":"):
                    lines.append(line)
                    line = "   "
                line += f"   {cell}" if not line.endswith(":") else f" {cell}"
            lines.append(line)
        return "\n".join(lines)


# The fields: how it was computed, then the library's numbers in the order of its result.
MeltResult = dataclasses.make_dataclass(
    "MeltResult",
    [("calculation", str), ("status", str), ("error", str), ("newton_steps", int),
     *((member, float) for member, *_ in _core.result_quantities)],
    bases=(_MeltResultBase,),
    frozen=True,
    repr=False,
)
MeltResult.__module__ = __name__
MeltResult.__doc__ = _MeltResultBase.__doc__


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
