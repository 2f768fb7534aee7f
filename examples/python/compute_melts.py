#!/usr/bin/python3
"""Reads the example table of melts, computes every row and draws the ferric iron of each melt
against its distance from FMQ.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/compute_melts.py [OUTPUT_FOLDER]

Writes melts_results.csv and ferric_curve.png into OUTPUT_FOLDER (default: the current folder).
"""

import pathlib
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed

import meltredox  # noqa: E402
import meltredox.plot  # noqa: E402

here = pathlib.Path(__file__).resolve().parent
output = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
output.mkdir(parents=True, exist_ok=True)

melts = meltredox.read_table(here.parent / "melts.csv")
results = meltredox.calculate(melts)
results.to_csv(output / "melts_results.csv", index=False)
print(results[["sample", "Fe2O3_calc", "FeO_calc", "Fe3_FeT_calc", "DFMQ_calc", "warning"]].to_string())

# The melts that give their iron as FeOT, each split from FMQ-3 to FMQ+3.
with_feot = melts[melts["FeOT"].notna()]
ax = meltredox.plot.ferric_curve(with_feot)
# Above the legend, which sits above the axes.
ax.figure.suptitle("Fe³⁺/ΣFe of the example melts", fontsize=9)
ax.figure.savefig(output / "ferric_curve.png", dpi=120)
print(f"wrote {output / 'melts_results.csv'} and {output / 'ferric_curve.png'}")
