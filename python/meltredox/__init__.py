"""meltredox: the iron redox state of hydrous silicate melts (Moretti 2005), on numpy arrays and
pandas DataFrames.

    import meltredox
    table = meltredox.read_table("analyses.xlsx")
    results = meltredox.calculate(table)          # a DataFrame with the table's index
    errors = meltredox.calculate(table, draws=1000)   # with the Monte Carlo error bars
    print(meltredox.cite(results))                # the software and the models' papers

The array calls :func:`iron_split` and :func:`oxygen_fugacity` take numbers or numpy arrays,
:func:`calculate_melt` one melt; :mod:`meltredox.plot` (matplotlib, imported when first used)
draws the results and :mod:`meltredox.dask` (dask, likewise) computes dask DataFrames on a
cluster. Every value is bit-identical to the C++ library's and the batch program's.
"""

from ._arrays import iron_split, oxygen_fugacity
from ._cite import cite
from ._core import __version__, default_threads
from ._one_melt import MeltResult, calculate_melt
from ._table import TableNotice, calculate, draws, model_error_intervals, read_table

__all__ = [
    "__version__",
    "calculate",
    "calculate_melt",
    "cite",
    "default_threads",
    "draws",
    "model_error_intervals",
    "iron_split",
    "MeltResult",
    "oxygen_fugacity",
    "plot",
    "read_table",
    "TableNotice",
]


def __getattr__(name):
    # matplotlib and dask are imported only by those who use them.
    if name in ("plot", "dask"):
        import importlib

        return importlib.import_module(".plot", __name__)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
