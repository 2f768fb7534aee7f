#!/usr/bin/python3
"""What one machine does: rows per second per core and memory per thread of meltredox.calculate
and of meltredox-batch, without draws and with Monte Carlo draws, for docs/scaling.md.

    PYTHONPATH=build/python /usr/bin/python3 bench/one_machine.py \\
        [--batch build/batch/meltredox-batch] [--rows 100000] [--draws 100] [--runs 5]

The table is bench/dask_throughput.py's (melt inclusions with six uncertainties). Timed, medians
of interleaved runs: calculate on one thread and on every core, in this process; the batch
program on the table as CSV, to /dev/null. Memory: the peak resident size of a fresh process
(GNU time's %M) doing the same on one thread and on every core; the difference over the extra
threads is a thread's own memory, the rest the table's.
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import meltredox

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from dask_throughput import inclusions  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[1]


def peak_kb(command, environment=None):
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], capture_output=True,
                          text=True, env=environment, check=True)
    return int(done.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--batch", default=str(ROOT / "build/batch/meltredox-batch"))
    parser.add_argument("--rows", type=int, default=100_000)
    parser.add_argument("--draws", type=int, default=100)
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    cores = len(os.sched_getaffinity(0))
    rows, draws = options.rows, options.draws
    table = inclusions(0, rows)
    plain = table.drop(columns=[name for name in table.columns if "_sd" in name or "_Err" in name])
    print(f"{cores} cores, {rows} rows, {draws} draws; load average {os.getloadavg()[0]:.1f}")

    with tempfile.TemporaryDirectory() as work:
        csv = pathlib.Path(work) / "table.csv"
        table.to_csv(csv, index=False)
        cases = {
            ("calculate", 0): lambda jobs: meltredox.calculate(plain, jobs=jobs),
            ("calculate", draws): lambda jobs: meltredox.calculate(table, jobs=jobs, draws=draws),
            ("batch", 0): lambda jobs: subprocess.run(
                [options.batch, "-j", str(jobs), str(csv), "-o", "/dev/null"],
                check=True, stderr=subprocess.DEVNULL),
            ("batch", draws): lambda jobs: subprocess.run(
                [options.batch, "-j", str(jobs), "--draws", str(draws), str(csv), "-o",
                 "/dev/null"], check=True, stderr=subprocess.DEVNULL),
        }
        times = {(case, jobs): [] for case in cases for jobs in (1, cores)}
        for _ in range(options.runs):
            for (case, jobs), values in times.items():
                start = time.perf_counter()
                cases[case](jobs)
                values.append(time.perf_counter() - start)
        for ((door, with_draws), jobs), values in times.items():
            median = statistics.median(values)
            print(f"{door:9} draws={with_draws:<4} -j {jobs:<2}: median {median:.3f} s, "
                  f"{rows / median / jobs:,.0f} rows/s per core"
                  + (f", {rows * with_draws / median / jobs / 1e6:.2f} M draws/s per core"
                     if with_draws else ""))

        result = meltredox.calculate(table, draws=draws)
        print(f"calculate's result with draws: {result.memory_usage(deep=True).sum() / rows:,.0f} "
              f"bytes a row ({len(result.columns)} columns), the table "
              f"{table.memory_usage(deep=True).sum() / rows:,.0f}")
        del result
        environment = dict(os.environ)
        script = ("import sys, meltredox, pandas; t = pandas.read_csv(sys.argv[1]); "
                  "meltredox.calculate(t, jobs=int(sys.argv[2]), draws=int(sys.argv[3]))")
        for with_draws in (0, draws):
            python = [peak_kb([sys.executable, "-c", script, str(csv), str(jobs), str(with_draws)],
                              environment) for jobs in (1, cores)]
            batch = [peak_kb([options.batch, "-j", str(jobs), "--draws", str(with_draws),
                              str(csv), "-o", "/dev/null"]) for jobs in (1, cores)]
            for door, (one, every) in (("calculate", python), ("batch", batch)):
                print(f"{door:9} draws={with_draws:<4} peak resident: {one / 1024:.1f} MiB on one "
                      f"thread, {every / 1024:.1f} MiB on {cores}: "
                      f"{(every - one) / (cores - 1) / 1024:.2f} MiB a thread")


if __name__ == "__main__":
    main()
