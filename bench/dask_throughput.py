#!/usr/bin/python3
"""Times meltredox.dask.calculate with Monte Carlo draws on a local cluster of worker processes
against meltredox.calculate in one process on every core, and prints every run and the medians.

    PYTHONPATH=build/python /usr/bin/python3 bench/dask_throughput.py \\
        [--rows 10000000] [--compare-rows 1000000] [--draws 100] [--runs 3] \\
        [--workers 5] [--threads 3] [--partition-rows 10000]

The table is melt inclusions with microprobe uncertainties (SiO2 ±0.4 wt%, FeOT ±3 %, H2O
±10 %, T ±20 K, P ±0.5 kbar, ΔFMQ ±0.3), generated on the workers partition by partition from
the partition's number and kept there (persisted), so the client never holds the large table
and what is timed is the calculation. Timed, in each run: the cluster on `compare-rows` rows,
one process on the same rows (the cluster idle), the cluster on `rows` rows; the cluster's
results stay on the workers (each partition is counted, not sent back). Before timing, the
cluster's result on `compare-rows` rows is checked to equal the one process's, bit for bit.
"""

import argparse
import os
import statistics
import time

import dask
import dask.dataframe as dd
import distributed
import numpy as np
import pandas as pd

import meltredox
import meltredox.dask


def inclusions(number, rows):
    """The partition `number` of the generated table: `rows` melts, the same for the same
    number."""
    rng = np.random.default_rng(number)
    table = pd.DataFrame(
        {
            "SiO2_Liq": rng.uniform(45, 60, rows), "TiO2_Liq": rng.uniform(0.5, 2, rows),
            "Al2O3_Liq": rng.uniform(14, 18, rows), "FeOt_Liq": rng.uniform(6, 12, rows),
            "MnO_Liq": rng.uniform(0.1, 0.25, rows), "MgO_Liq": rng.uniform(3, 9, rows),
            "CaO_Liq": rng.uniform(8, 12, rows), "Na2O_Liq": rng.uniform(2, 4, rows),
            "K2O_Liq": rng.uniform(0.2, 2, rows), "P2O5_Liq": rng.uniform(0.1, 0.4, rows),
            "H2O_Liq": rng.uniform(0.5, 5, rows), "T_K": rng.uniform(1350, 1500, rows),
            "P_kbar": rng.uniform(0.5, 4, rows), "DFMQ": rng.uniform(-1, 2, rows),
        },
        index=pd.RangeIndex(number * rows, (number + 1) * rows),
    )
    table["SiO2_Liq_Err"] = 0.4
    table["FeOt_Liq_sd_pct"] = 3.0
    table["H2O_Liq_sd_pct"] = 10.0
    table["T_K_sd"] = 20.0
    table["P_kbar_sd"] = 0.5
    table["DFMQ_sd"] = 0.3
    return table


def generated(rows, partition_rows):
    parts = rows // partition_rows
    return dd.from_delayed(
        [dask.delayed(inclusions)(number, partition_rows) for number in range(parts)],
        meta=inclusions(0, 0), divisions=[*range(0, rows, partition_rows), rows - 1])


def seconds(function):
    start = time.perf_counter()
    result = function()
    return time.perf_counter() - start, result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=10_000_000)
    parser.add_argument("--compare-rows", type=int, default=1_000_000)
    parser.add_argument("--draws", type=int, default=100)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--workers", type=int, default=5)
    parser.add_argument("--threads", type=int, default=3, help="dask threads per worker")
    parser.add_argument("--partition-rows", type=int, default=10_000)
    options = parser.parse_args()
    for size in (options.rows, options.compare_rows):
        if size % options.partition_rows:
            parser.error(f"{size} rows are not a whole number of partitions")
    draws = options.draws
    cores = len(os.sched_getaffinity(0))

    with meltredox.dask.local_cluster(n_workers=options.workers,
                                      threads_per_worker=options.threads) as cluster, \
            distributed.Client(cluster) as client:
        large = client.persist(generated(options.rows, options.partition_rows))
        small = client.persist(generated(options.compare_rows, options.partition_rows))
        distributed.wait([large, small])
        table = small.compute()
        jobs = sorted(set(client.run(meltredox.dask._task_jobs,
                                     meltredox.dask._dask_threads_by_host()).values()))
        print(f"{cores} cores; cluster: {options.workers} workers x {options.threads} threads, "
              f"partitions of {options.partition_rows} rows; {draws} draws per row; "
              f"load average {os.getloadavg()[0]:.1f}")

        def on_cluster(frame):
            results = meltredox.dask.calculate(frame, draws=draws)
            # Each partition computed and counted where it is: nothing large comes back.
            return int(results.map_partitions(len).compute().sum())

        def one_process():
            return len(meltredox.calculate(table, draws=draws))

        spread = meltredox.dask.calculate(small, draws=draws).compute()
        pd.testing.assert_frame_equal(spread, meltredox.calculate(table, draws=draws),
                                      check_exact=True)
        del spread
        print(f"checked: the cluster's {len(table)} rows equal one process's, bit for bit")

        times = {"cluster, compare": [], "one process, compare": [], "cluster, all": []}
        for run in range(1, options.runs + 1):
            cluster_small, count = seconds(lambda: on_cluster(small))
            assert count == options.compare_rows
            alone, count = seconds(one_process)
            assert count == options.compare_rows
            cluster_large, count = seconds(lambda: on_cluster(large))
            assert count == options.rows
            times["cluster, compare"].append(cluster_small)
            times["one process, compare"].append(alone)
            times["cluster, all"].append(cluster_large)
            print(f"run {run}: {options.compare_rows} rows on the cluster {cluster_small:.2f} s, "
                  f"in one process {alone:.2f} s ({alone / cluster_small:.2f}x); "
                  f"{options.rows} rows on the cluster {cluster_large:.2f} s")

    small_cluster = statistics.median(times["cluster, compare"])
    small_alone = statistics.median(times["one process, compare"])
    large_cluster = statistics.median(times["cluster, all"])
    ratio = statistics.median(alone / spread for alone, spread in
                              zip(times["one process, compare"], times["cluster, compare"]))
    small = options.compare_rows
    print(f"median, {small} rows: cluster {small_cluster:.2f} s "
          f"({small * draws / small_cluster / 1e6:.1f} M draws/s), one process {small_alone:.2f} s "
          f"({small * draws / small_alone / 1e6:.1f} M draws/s); median of the runs' ratios "
          f"{ratio:.2f}x")
    print(f"median, {options.rows} rows: cluster {large_cluster:.2f} s "
          f"({options.rows * draws / large_cluster / 1e6:.1f} M draws/s, "
          f"{options.rows / large_cluster / cores:,.0f} rows/s per core)")
    print(f"each task's threads on this cluster: {jobs}")


if __name__ == "__main__":
    main()
