"""calculate over a dask DataFrame on a distributed cluster equals the single-process result."""

import os

import numpy as np
import pandas as pd
import pytest

import meltredox

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")


def melts(rows):
    rng = np.random.default_rng(5)
    return pd.DataFrame(
        {
            "SiO2_Liq": rng.uniform(45, 75, rows), "TiO2_Liq": rng.uniform(0, 2, rows),
            "Al2O3_Liq": rng.uniform(12, 18, rows), "FeOt_Liq": rng.uniform(1, 12, rows),
            "MnO_Liq": rng.uniform(0, 0.3, rows), "P2O5_Liq": rng.uniform(0, 0.4, rows),
            "MgO_Liq": rng.uniform(0.2, 9, rows), "CaO_Liq": rng.uniform(1, 12, rows),
            "Na2O_Liq": rng.uniform(2, 5, rows), "K2O_Liq": rng.uniform(0, 4, rows),
            "H2O_Liq": rng.uniform(0, 5, rows), "T_K": rng.uniform(1100, 1600, rows),
            "P_kbar": rng.uniform(0.5, 5, rows), "DFMQ": rng.uniform(-2, 3, rows),
        },
        index=pd.RangeIndex(1000, 1000 + rows, name="analysis"),
    )


def test_map_partitions_on_a_local_cluster_equals_one_process():
    table = melts(4000)
    alone = meltredox.calculate(table)
    with distributed.LocalCluster(
        host="127.0.0.1", n_workers=2, threads_per_worker=1, processes=True,
        dashboard_address=None, death_timeout=60,
    ) as cluster, distributed.Client(cluster, timeout=60) as client:
        frame = dd.from_pandas(table, npartitions=8)
        # The empty frame gives the result's columns and types without a calculation.
        meta = meltredox.calculate(table.iloc[:0])
        spread = frame.map_partitions(meltredox.calculate, jobs=1, meta=meta)
        result = client.compute(spread).result(timeout=90)
        workers = client.run(os.getpid)
    # Two worker processes of their own did the work, each bounded by the timeouts above.
    assert len(set(workers.values()) - {os.getpid()}) == 2
    pd.testing.assert_frame_equal(result, alone, check_exact=True)
