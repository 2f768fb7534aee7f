"""Tables computed on a distributed cluster of worker processes equal the single-process result,
bit for bit, Monte Carlo draws included; the cluster listens on this machine only."""

import os

import numpy as np
import pandas as pd
import pytest

import meltredox

dd = pytest.importorskip("dask.dataframe")
dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")
psutil = pytest.importorskip("psutil")

import meltredox.dask  # noqa: E402  (needs dask)

WORKERS = 3


@pytest.fixture(scope="module")
def client():
    with meltredox.dask.local_cluster(
        n_workers=WORKERS, threads_per_worker=1, processes=True, death_timeout=60,
    ) as cluster, distributed.Client(cluster, timeout=60) as client:
        yield client


def melts(rows, seed=5):
    rng = np.random.default_rng(seed)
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


def uneven(table, cuts):
    """A dask frame of the table's rows cut at `cuts`, divisions unknown."""
    bounds = [0, *cuts, len(table)]
    parts = [dask.delayed(table.iloc[a:b]) for a, b in zip(bounds, bounds[1:])]
    return dd.from_delayed(parts, meta=table.iloc[:0])


def test_map_partitions_without_draws_equals_one_process(client):
    table = melts(4000)
    alone = meltredox.calculate(table)
    frame = dd.from_pandas(table, npartitions=8)
    # The empty frame gives the result's columns and types without a calculation.
    meta = meltredox.calculate(table.iloc[:0])
    spread = frame.map_partitions(meltredox.calculate, jobs=1, meta=meta)
    result = client.compute(spread).result(timeout=90)
    workers = client.run(os.getpid)
    # Worker processes of their own did the work, each bounded by the timeouts above.
    assert len(set(workers.values()) - {os.getpid()}) == WORKERS
    pd.testing.assert_frame_equal(result, alone, check_exact=True)


def test_calculate_with_draws_and_models_equals_one_process(client):
    # Uneven partitions (one row, an empty one), an index that repeats across them, text where
    # a number belongs, uncertainties in columns, in sd= and per-row keywords of the whole table.
    table = melts(2400).drop(columns="T_K")
    table.index = pd.Index(np.arange(2400) % 700, name="analysis")
    table["sample"] = [f"MI-{i}" for i in range(2400)]
    table["SiO2_Liq_Err"] = 0.4
    table["FeOt_Liq"] = table["FeOt_Liq"].astype(object)
    table.iat[1500, table.columns.get_loc("FeOt_Liq")] = "n.d."
    temperatures = np.linspace(1150, 1450, 2400)
    sd = pd.DataFrame({"H2O_Liq": 0.2, "DFMQ": 0.3}, index=table.index)
    keywords = dict(draws=40, seed=2026, models="all", T_C=temperatures - 273.15, T_C_sd=15,
                    sd=sd)
    alone = meltredox.calculate(table, **keywords)

    frame = uneven(table, [1, 1, 700, 1999])
    lazy = meltredox.dask.calculate(frame, **keywords)
    assert lazy.npartitions == 5
    assert list(lazy.columns) == list(alone.columns)
    result = client.compute(lazy).result(timeout=120)
    pd.testing.assert_frame_equal(result, alone, check_exact=True)
    assert list(result.dtypes) == list(lazy.dtypes)
    assert result["error"].iloc[1500].startswith("column")  # the refused row kept its reason

    # The numbering is the whole table's: a frame that is its second part says where it starts.
    tail = meltredox.dask.calculate(uneven(table.iloc[700:], [50]), first_row=700, **{
        **keywords, "T_C": temperatures[700:] - 273.15, "sd": sd.iloc[700:]})
    pd.testing.assert_frame_equal(tail.compute(), alone.iloc[700:], check_exact=True)


def test_each_task_takes_its_share_of_the_cores(client):
    # Three one-thread workers on this machine: each calculation takes a third of the cores.
    threads = meltredox.dask._dask_threads_by_host()
    shares = client.run(meltredox.dask._task_jobs, threads)
    cores = len(os.sched_getaffinity(0))
    assert set(shares.values()) == {max(1, cores // WORKERS)}


def test_many_files_read_by_the_batch_reader_equal_the_joined_table(client, tmp_path):
    header = "sample,SiO2,Al2O3,FeOT,FeOT_sd,MgO,CaO,Na2O,T_C,T_C_sd,P_kbar,DFMQ"
    rows = [f"MI-{i},{48 + i % 7},15.5,{8 + i % 5},0.3,7,11,2.6,{1100 + i},20,2,{i % 3 - 1}"
            for i in range(60)]
    rows[13] = rows[13].replace(",15.5,", ",bdl,")   # a text cell, which refuses its row
    rows[40] = '"MI-40"x' + rows[40][5:]                # a row the reader refuses
    cuts = [(0, 25), (25, 25), (25, 31), (31, 60)]      # the second file has no rows
    files = []
    for number, (a, b) in enumerate(cuts):
        path = tmp_path / f"part{number}.csv"
        path.write_text("# session notes\n" + header + "\n" + "\n".join(rows[a:b]) + "\n")
        files.append(path)
    whole = tmp_path / "whole.csv"
    whole.write_text(header + "\n" + "\n".join(rows) + "\n")

    frame = meltredox.dask.read_table(str(tmp_path / "part*.csv"), include_path_column=True)
    assert frame.npartitions == 3
    # The quantities are numbers in every partition; the reasons of the rows not read are in
    # a column that every partition has, though the last file has none.
    assert frame["Al2O3"].dtype == np.float64 and frame["SiO2"].dtype == np.float64
    assert list(frame.columns[-2:]) == ["read_error", "path"]
    read = frame.compute()
    assert read["path"].tolist() == [str(files[0])] * 25 + [str(files[2])] * 6 + \
        [str(files[3])] * 29
    alone = meltredox.calculate(meltredox.read_table(whole), draws=25, seed=3)
    result = client.compute(meltredox.dask.calculate(frame, draws=25, seed=3)).result(timeout=90)
    pd.testing.assert_frame_equal(result.drop(columns="path"), alone, check_exact=True)
    assert "text follows the closing quote" in result["error"].iloc[40]
    assert result["error"].iloc[13] == 'column 3 (Al2O3): "bdl" is not a number'

    other = tmp_path / "other.csv"
    other.write_text(header.replace("T_C,", "T_K,") + "\n" + rows[0] + "\n")
    with pytest.raises(ValueError, match="other.csv has the columns"):
        meltredox.dask.read_table([files[0], other])
    with pytest.raises(FileNotFoundError, match="no file matches"):
        meltredox.dask.read_table(str(tmp_path / "none*.csv"))


def test_a_file_cut_into_blocks_equals_one_process(client, tmp_path):
    # Records a cut must not split: names quoted over lines with doubled quotes and a separator,
    # a stray quote the reader reads on from to a later quote, text after a closing quote; a
    # byte-order mark and a comment above the header, comments among the rows, CR LF.
    header = "sample,SiO2,Al2O3,FeOT,FeOT_sd,MgO,CaO,Na2O,T_C,T_C_sd,P_kbar,DFMQ"
    rows = [f"MI-{i},{48 + i % 7},15.5,{8 + i % 5},0.3,7,11,2.6,{1100 + i},20,2,{i % 3 - 1}"
            for i in range(400)]
    for i in range(5, 400, 37):
        rows[i] = f'"MI-{i}\r\n""rim"", glass"' + rows[i][len(f"MI-{i}"):]
    rows[100] = '"MI-100 (reads on)' + rows[100][6:]
    rows[130] = 'MI-130" end' + rows[130][6:]
    rows[250] = '"MI-250"x' + rows[250][6:]
    rows[300] += "\r\n# recalibrated\r\n"
    path = tmp_path / "survey.csv"
    path.write_bytes(("\ufeff# survey\r\n" + header + "\r\n" + "\r\n".join(rows) + "\r\n").encode())
    whole = meltredox.read_table(path)
    alone = meltredox.calculate(whole, draws=20, seed=4)

    frame = meltredox.dask.read_table(path, blocksize=path.stat().st_size // 7)
    assert frame.npartitions >= 6
    pd.testing.assert_frame_equal(frame.compute(), whole)
    result = client.compute(meltredox.dask.calculate(frame, draws=20, seed=4)).result(timeout=90)
    pd.testing.assert_frame_equal(result, alone, check_exact=True)
    assert "text follows the closing quote" in result["error"].iloc[100]
    assert "text follows the closing quote" in result["error"].iloc[250]

    assert meltredox.dask.read_table(path, blocksize="64MB").npartitions == 1
    for blocksize, error in [(0, ValueError), (True, TypeError), (1.5, TypeError)]:
        with pytest.raises(error, match="blocksize"):
            meltredox.dask.read_table(path, blocksize=blocksize)


@pytest.mark.parametrize("call, error, words", [
    (lambda frame: meltredox.dask.calculate(frame.compute()), TypeError, "needs a dask DataFrame"),
    (lambda frame: meltredox.dask.calculate(frame.drop(columns="MgO_Liq")), ValueError, "no MgO"),
    (lambda frame: meltredox.dask.calculate(frame, draws=5, T_K_sd=np.ones(3)), ValueError,
     "one per row of the whole table"),
    (lambda frame: meltredox.dask.calculate(frame, draws=5, sd=frame[["T_K"]]), TypeError,
     "dask collection"),
    (lambda frame: meltredox.dask.calculate(frame, jobs=0), ValueError, "positive"),
])
def test_errors_are_raised_when_the_call_is_made(call, error, words):
    frame = dd.from_pandas(melts(20), npartitions=2)
    with pytest.raises(error, match=words):
        call(frame)


def test_the_cluster_listens_on_this_machine_only(client):
    processes = [psutil.Process()]
    processes += processes[0].children(recursive=True)
    listening = [connection.laddr for process in processes
                 for connection in process.connections(kind="inet")
                 if connection.status == psutil.CONN_LISTEN]
    # The scheduler, the nannies, the workers and every dashboard.
    assert len(listening) >= 2 + 3 * WORKERS
    assert {address.ip for address in listening} <= {"127.0.0.1"}, listening
