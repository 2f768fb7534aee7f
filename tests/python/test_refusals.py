"""A row that read_table cannot read keeps its reason in the row itself (its read_error cell):
through every pandas and dask operation that keeps rows, and through a file written out and
read again, the same rows are refused with the same words and the others computed."""

import io
import subprocess

import numpy as np
import pandas as pd
import pytest

import meltredox

pytestmark = pytest.mark.filterwarnings("ignore::meltredox.TableNotice")

HEADER = "sample,SiO2,Al2O3,FeOT,MgO,CaO,Na2O,T_C,P_kbar,DFMQ"
GOOD = "{},50,15,10,8,11,2.5,1200,1,{}"
ROWS = [
    GOOD.format("first", 0),
    '"stray"quote,50,15,10,8,11,2.5,1200,1,0',
    GOOD.format("third", 0.5),
    "NA silica,NA,15,10,8,11,2.5,1200,1,0",
    "short,50,15,10,8",
    GOOD.format("last", 1),
]
REASONS = {
    1: "text follows the closing quote of a cell (a stray quote?); read on at the next line",
    3: 'column 2 (SiO2): "NA" is not a number',
    4: "the row has 5 cells, the header 10",
}


@pytest.fixture()
def table(tmp_path):
    path = tmp_path / "melts.csv"
    path.write_text(HEADER + "\n" + "\n".join(ROWS) + "\n")
    return meltredox.read_table(path)


def refusals(results):
    """{sample: error} of the refused rows; the others must be computed."""
    assert (results["solver"] == "converged").sum() == (results["error"] == "").sum()
    return {sample: error for sample, error in zip(results["sample"], results["error"]) if error}


def expected(*positions):
    return {ROWS[k].split(",")[0]: REASONS[k] for k in positions}


def test_the_reasons_are_a_column_of_the_frame(table):
    assert list(table["read_error"]) == [REASONS.get(k, "") for k in range(len(ROWS))]
    assert table["SiO2"].dtype == np.float64 and table.attrs == {}
    assert refusals(meltredox.calculate(table)) == expected(1, 3, 4)


def test_the_reasons_go_with_their_rows_through_pandas(table):
    # Filtered and numbered again: the row that was 3 is now 2, and still refused.
    kept = table[table["sample"] != "first"].reset_index(drop=True)
    assert refusals(meltredox.calculate(kept)) == expected(1, 3, 4)
    # Joined with itself, sorted, picked out: each copy of a row keeps its reason.
    twice = pd.concat([table, table], ignore_index=True)
    results = meltredox.calculate(twice)
    assert list(results["error"]) == [REASONS.get(k % len(ROWS), "") for k in range(12)]
    picked = meltredox.calculate(table.iloc[[5, 3, 0]])
    assert list(picked["error"]) == ["", REASONS[3], ""] and list(picked.index) == [5, 3, 0]
    # A table without the column joined to one with it: its rows are not refused.
    other = table.drop(columns="read_error").iloc[[0]]
    assert refusals(meltredox.calculate(pd.concat([other, table]))) == expected(1, 3, 4)
    # Mended, and its refusal cleared: computed.
    mended = table.copy()
    mended.loc[3, ["SiO2", "read_error"]] = [50.0, ""]
    assert refusals(meltredox.calculate(mended)) == expected(1, 4)


def test_the_reasons_go_with_their_rows_through_dask(tmp_path):
    dd = pytest.importorskip("dask.dataframe")
    import meltredox.dask

    # The refused rows all in the first file: the second has no read_error of its own.
    (tmp_path / "a.csv").write_text(HEADER + "\n" + "\n".join(ROWS[:5]) + "\n")
    (tmp_path / "b.csv").write_text(HEADER + "\n" + ROWS[5] + "\n" + GOOD.format("more", 0) + "\n")
    frame = meltredox.dask.read_table(str(tmp_path / "*.csv"))
    whole = meltredox.calculate(frame.compute())
    assert refusals(whole) == expected(1, 3, 4)
    pd.testing.assert_frame_equal(meltredox.dask.calculate(frame).compute(), whole,
                                  check_exact=True)
    # Numbered again partition by partition, and filtered: the reasons stay.
    again = frame.reset_index(drop=True)
    again = again[again["sample"] != "third"]
    assert refusals(meltredox.dask.calculate(again).compute()) == expected(1, 3, 4)
    assert isinstance(again, dd.DataFrame)


def test_a_frame_written_out_is_refused_alike_by_the_batch_program(table, tmp_path,
                                                                     batch_program):
    path = tmp_path / "again.csv"
    table.to_csv(path, index=False)
    ours = meltredox.calculate(meltredox.read_table(path))
    assert refusals(ours) == expected(1, 3, 4)
    run = subprocess.run([str(batch_program), str(path)], capture_output=True, text=True)
    assert run.returncode == 1
    theirs = pd.read_csv(io.StringIO(run.stdout), dtype=str,
                         keep_default_na=False)
    assert list(theirs["error"]) == list(ours["error"])
    assert list(theirs["Fe3_FeT_calc"][ours["error"] == ""].astype(float)) == list(
        ours["Fe3_FeT_calc"][ours["error"] == ""])
