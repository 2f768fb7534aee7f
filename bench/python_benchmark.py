#!/usr/bin/python3
"""Times the Python package on a million melts beside the library's own column call and the batch
program, on the same table, and prints the medians.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_benchmark.py [--rows N] [--runs R]

The table is random melts across the model's range, every row an iron split of FeOT at an offset
from FMQ. Timed: the library's column call (bench/column_call_timing.cpp, built with the tests),
the array call meltredox.iron_split, meltredox.calculate on the DataFrame, and meltredox-batch on
the table written as CSV (its output going to /dev/null), each on one thread and on every core;
and what writing new memory costs on the machine (bench/fresh_memory_timing.cpp). Then
meltredox.read_table of that CSV with a column of sample names, and calculate of what it read,
on every core: with --against OTHER_BUILD (a build directory of another commit) the two builds
take turns, each run in a fresh interpreter, and the ratio of their medians is printed.
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd

import meltredox

ROOT = pathlib.Path(__file__).resolve().parents[1]
LIBRARY_ORDER = ["SiO2", "TiO2", "Al2O3", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O",
                 "FeOT", "Fe2O3", "FeO", "Fe3Fet", "T_K", "P_kbar", "DFMQ"]


def melt_table(rows, seed=1):
    """Random melts whose oxides and water add up to 97-100.5 wt%, as analyses do."""
    rng = np.random.default_rng(seed)
    table = pd.DataFrame(
        {
            "SiO2": rng.uniform(45, 75, rows), "TiO2": rng.uniform(0, 2.5, rows),
            "Al2O3": rng.uniform(12, 19, rows), "FeOT": rng.uniform(1, 13, rows),
            "MnO": rng.uniform(0, 0.3, rows), "MgO": rng.uniform(0.2, 10, rows),
            "CaO": rng.uniform(1, 12, rows), "Na2O": rng.uniform(2, 5, rows),
            "K2O": rng.uniform(0, 4.5, rows), "P2O5": rng.uniform(0, 0.4, rows),
            "H2O": rng.uniform(0, 6, rows), "T_K": rng.uniform(1100, 1600, rows),
            "P_kbar": rng.uniform(0.5, 5, rows), "DFMQ": rng.uniform(-2, 3, rows),
        }
    )
    contents = ["SiO2", "TiO2", "Al2O3", "FeOT", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O"]
    scale = rng.uniform(97, 100.5, rows) / table[contents].sum(axis=1)
    table[contents] = table[contents].mul(scale, axis=0)
    return table


def median_time(function, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = function()
        times.append(time.perf_counter() - start)
        # Freed after the clock is read, as the column call's timing frees its columns: the
        # call is timed, not the collection of what it returned.
        del result
    return statistics.median(times)


def library_time(program, table, threads, runs, work):
    """The C++ column call on the table's columns, as the timing program reports it."""
    path = work / "columns.bin"
    if not path.exists():
        columns = [table[name].to_numpy(float) if name in table else np.full(len(table), np.nan)
                   for name in LIBRARY_ORDER]
        np.concatenate(columns).tofile(path)
    out = subprocess.run([str(program), str(path), str(len(table)), str(threads), str(runs)],
                         capture_output=True, text=True, check=True).stdout
    return float(out.split()[0])


# One timing of read_table and of calculate on what it read, in an interpreter of its own: a
# build's package is imported once per process.
_READ_AND_CALCULATE = """
import statistics, sys, time, warnings
import meltredox
warnings.simplefilter("ignore")
path, repeats = sys.argv[1], int(sys.argv[2])
reads, both = [], []
for _ in range(repeats):
    start = time.perf_counter()
    table = meltredox.read_table(path)
    middle = time.perf_counter()
    results = meltredox.calculate(table)
    end = time.perf_counter()
    reads.append(middle - start)
    both.append(end - start)
    del table, results
print(statistics.median(reads), statistics.median(both))
"""


def read_and_calculate(build, path, repeats):
    """(read_table, read_table + calculate) seconds of the package of `build`, medians."""
    done = subprocess.run([sys.executable, "-c", _READ_AND_CALCULATE, str(path), str(repeats)],
                          env={**os.environ, "PYTHONPATH": str(build / "python")},
                          capture_output=True, text=True, check=True)
    read, both = done.stdout.split()
    return float(read), float(both)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build", type=pathlib.Path, default=ROOT / "build")
    parser.add_argument("--against", type=pathlib.Path, default=None,
                        help="a build directory of another commit, for read_table + calculate")
    args = parser.parse_args()

    table = melt_table(args.rows)
    cores = meltredox.default_threads()
    load = os.getloadavg()[0]
    print(f"{args.rows} rows, {args.runs} runs each, {cores} cores, load average {load:.1f}")
    arrays = {name: table[name].to_numpy() for name in table if name != "DFMQ"}

    rows = []
    with tempfile.TemporaryDirectory() as directory:
        work = pathlib.Path(directory)
        timing = args.build / "python" / "meltredox_column_call_timing"
        for label, jobs in (("one thread", 1), ("8 threads", 8), (f"{cores} threads", cores)):
            # In turns, so that a change in the machine's load falls on the three alike.
            library, array, frame = [], [], []
            for _ in range(args.runs):
                library.append(library_time(timing, table, jobs, 1, work))
                array.append(median_time(lambda: meltredox.iron_split(
                    **arrays, offset=table["DFMQ"].to_numpy(), jobs=jobs), 1))
                frame.append(median_time(lambda: meltredox.calculate(table, jobs=jobs), 1))
            rows.append((label, statistics.median(library), statistics.median(array),
                         statistics.median(frame)))

        csv = work / "melts.csv"
        table.to_csv(csv, index=False)
        batch = args.build / "batch" / "meltredox-batch"
        batch_times = [
            median_time(lambda: subprocess.run([str(batch), str(csv), "-o", "/dev/null", "-j",
                                                str(jobs)], check=True, stderr=subprocess.DEVNULL),
                        args.runs)
            for jobs in (1, cores)
        ]

    print()
    print("| threads | library column call | iron_split (arrays) | calculate (DataFrame) |")
    print("|---|---|---|---|")
    for label, library, array, frame in rows:
        print(f"| {label} | {library:.3f} s | {array:.3f} s ({array / library:.2f}x) "
              f"| {frame:.3f} s ({frame / library:.2f}x) |")
    print(f"\ncalculate on 8 threads: {rows[0][3] / rows[1][3]:.2f}x as fast as on one; on "
          f"{cores}: {rows[2][3] / rows[2][1]:.2f}x the column call's time on {cores}")
    print(f"\nmeltredox-batch on the same table as CSV to /dev/null: {batch_times[0]:.3f} s on one "
          f"thread, {batch_times[1]:.3f} s on {cores}")
    print(f"per row on one thread: library {rows[0][1] * 1e9 / args.rows:.0f} ns, "
          f"array call {rows[0][2] * 1e9 / args.rows:.0f} ns, "
          f"calculate {rows[0][3] * 1e9 / args.rows:.0f} ns")
    # Every call above writes into new memory, whose first touch the kernel pays page by page:
    # calculate about 300 bytes a row (results, the table's copy, the text cells), the column
    # call about 160. What that costs here is part of the figures on many threads.
    with tempfile.TemporaryDirectory() as directory:
        named = pathlib.Path(directory) / "named.csv"
        table.assign(sample=[f"MI-{k}" for k in range(len(table))]).to_csv(named, index=False)
        builds = [args.build] + ([args.against] if args.against else [])
        # In turns, so that a change in the machine's load falls on every build alike.
        times = {build: [] for build in builds}
        for _ in range(args.runs):
            for build in builds:
                times[build].append(read_and_calculate(build, named, 3))
        size = named.stat().st_size / 1e6
    print(f"\nread_table of the table as CSV with sample names ({size:.0f} MB), then calculate, "
          f"every core:")
    for build in builds:
        read = statistics.median(t[0] for t in times[build])
        both = statistics.median(t[1] for t in times[build])
        print(f"  {build}: read_table {read:.3f} s, read_table + calculate {both:.3f} s")
    if args.against:
        ours = statistics.median(t[1] for t in times[args.build])
        theirs = statistics.median(t[1] for t in times[args.against])
        print(f"  read_table + calculate: {theirs / ours:.2f}x as fast as {args.against}")
    fresh = args.build / "python" / "meltredox_fresh_memory_timing"
    megabytes = max(1, 300 * args.rows // 1_000_000)
    times = [float(subprocess.run([str(fresh), str(megabytes), str(jobs), str(args.runs)],
                                  capture_output=True, text=True, check=True).stdout.split()[0])
             for jobs in (1, cores)]
    print(f"new memory: {megabytes} MB first written in {times[0]:.3f} s on one thread, "
          f"{times[1]:.3f} s on {cores}")


if __name__ == "__main__":
    sys.exit(main())
