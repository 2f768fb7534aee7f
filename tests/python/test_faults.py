"""Python under faults: Ctrl-C during a long table, threads that cannot start, more threads than
cores asked for, text that cannot be encoded, files that are no workbook, and argument errors
that name the argument."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import numpy as np
import pandas as pd
import pytest

import meltredox

BASALT = {"SiO2": 50.0, "TiO2": 1.5, "Al2O3": 15.0, "FeOT": 10.0, "MnO": 0.2, "MgO": 8.0,
          "CaO": 11.0, "Na2O": 2.5, "K2O": 0.5, "P2O5": 0.2, "H2O": 1.0, "T_K": 1473.15,
          "P_kbar": 1.0, "DFMQ": 0.0}


def table(rows, **extra):
    return pd.DataFrame([{**BASALT, **extra}] * rows)


def python(code, *, limit_threads=False):
    """Runs `code` in a fresh interpreter with the package of this build."""
    command = [sys.executable, "-c", textwrap.dedent(code)]
    if limit_threads:
        # Root is not held to a process limit: the limited run is made as nobody.
        command = ["bash", "-c", 'ulimit -u 3 && exec "$0" "$@"', *command]
        if os.geteuid() == 0:
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command]
    return command


def test_ctrl_c_stops_a_long_table_within_seconds():
    child = subprocess.Popen(python("""
        import meltredox, pandas as pd
        row = dict(SiO2=50, Al2O3=15, FeOT=10, MgO=8, CaO=11, Na2O=2.5, T_C=1200, T_C_sd=20,
                   P_kbar=1, DFMQ=0, SiO2_sd=0.5)
        print("started", flush=True)
        meltredox.calculate(pd.DataFrame([row] * 20000), draws=100000, jobs=2)
        print("finished", flush=True)
        """), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
        env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert child.stdout.readline().strip() == "started"
    time.sleep(1.0)  # well into the table, which takes minutes
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=60)
    assert "finished" not in out
    assert "KeyboardInterrupt" in err
    # The interrupt is seen between chunks of a few milliseconds' work; a generous bound, since
    # the machine may be busy.
    assert time.monotonic() - sent < 10


@pytest.mark.skipif(not os.path.exists("/usr/bin/setpriv") and os.geteuid() == 0,
                    reason="a process limit for root needs setpriv")
def test_a_thread_that_cannot_start_is_a_runtime_error():
    run = subprocess.run(python("""
        import meltredox, pandas as pd
        row = dict(SiO2=50, Al2O3=15, FeOT=10, MgO=8, CaO=11, Na2O=2.5, T_K=1473.15, P_kbar=1,
                   DFMQ=0)
        try:
            meltredox.calculate(pd.DataFrame([row] * 100000), jobs=8)
        except RuntimeError as error:
            print("RuntimeError:", error)
        """, limit_threads=True), capture_output=True, text=True,
        env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)}, cwd="/")
    assert "RuntimeError: cannot start a thread" in run.stdout, run.stderr
    assert run.returncode == 0


def test_more_threads_than_cores_computes_the_same_bits():
    t = table(300, SiO2_sd=0.5, T_K_sd=10)
    one = meltredox.calculate(t, draws=50, jobs=1)
    many = meltredox.calculate(t, draws=50, jobs=meltredox._core.max_jobs)
    pd.testing.assert_frame_equal(one, many, check_exact=True)


def test_a_text_cell_that_cannot_be_encoded_is_a_row_error():
    t = table(2).astype({"SiO2": object})
    t.loc[1, "SiO2"] = "5\udc800"
    computed = meltredox.calculate(t)
    assert computed["solver"].iloc[0] == "converged"
    assert "SiO2" in computed["error"].iloc[1] and "not valid Unicode" in computed["error"].iloc[1]
    assert np.isnan(computed["Fe2O3_calc"].iloc[1])


def test_a_file_that_is_no_workbook_is_a_value_error_naming_it(tmp_path):
    fake = tmp_path / "analyses.xlsx"
    fake.write_text("SiO2,Al2O3\n50,15\n")
    with pytest.raises(ValueError, match="analyses.xlsx"):
        meltredox.read_table(fake)


@pytest.mark.skipif(not hasattr(os, "sched_setaffinity"), reason="no CPU affinity here")
def test_the_default_threads_are_the_cpus_this_process_may_use():
    before = os.sched_getaffinity(0)
    assert meltredox.default_threads() <= len(before)
    os.sched_setaffinity(0, {min(before)})
    try:
        alone = meltredox.default_threads()
    finally:
        os.sched_setaffinity(0, before)
    assert alone == 1


def test_a_line_that_never_ends_is_a_value_error_at_the_limit():
    # /dev/zero has no line end: refused once a line's limit is read, not read for ever.
    with pytest.raises(ValueError, match="/dev/zero: line 1 is longer than the 1048576 bytes"):
        meltredox.read_table("/dev/zero")


@pytest.mark.parametrize("keyword, value, words", [
    ("seed", -1, "seed: -1 is not in range 0 to 18446744073709551615"),
    ("seed", 1.5, "seed must be a whole number"),
    ("first_row", -3, "first_row: -3 is not in range 0 to 8589934591"),
    ("draws", True, "draws must be a whole number"),
])
def test_argument_errors_name_the_argument(keyword, value, words):
    with pytest.raises((TypeError, ValueError), match=words):
        meltredox.draws(table(4, SiO2_sd=0.5), 3, **{keyword: value})


def test_the_text_cells_own_their_strings_across_chunks():
    # Rows of several chunks whose texts alternate (refusals, warnings that name their row's
    # numbers, shared ones): each string is referenced by exactly the cells that show it, the
    # texts are those of a run on one thread, and the table's own columns are copies.
    rows = 7000
    position = np.arange(rows)
    t = table(rows).assign(H2O=np.where(position % 3 == 0, 9.0 + position % 5, 1.0),
                           DFMQ=np.where(position % 7 == 0, np.nan, 0.0))
    many = meltredox.calculate(t, jobs=4)
    pd.testing.assert_frame_equal(many, meltredox.calculate(t, jobs=1), check_exact=True)
    assert (many["error"] != "").sum() == (position % 7 == 0).sum()
    for column in ("solver", "warning", "error", "outside_calibration"):
        cells = many[column].to_numpy()
        strings = {id(cell): cell for cell in cells}
        for text in strings.values():
            if text != "":  # the empty string is the interpreter's own, shared by everything
                held = sum(1 for cell in cells if cell is text)
                # The cells, `strings`, `text` and getrefcount's argument.
                assert sys.getrefcount(text) == held + 3, (column, text)
    many.loc[0, "SiO2"] = -1.0
    assert t.loc[0, "SiO2"] == BASALT["SiO2"]


def test_read_table_of_a_line_that_never_ends_is_refused_by_name():
    with pytest.raises(ValueError, match="/dev/zero: line 1 is longer than the 1048576 bytes a "
                                         "line may have: the input is not read further"):
        meltredox.read_table("/dev/zero")


def test_ctrl_c_stops_read_table_of_an_input_that_goes_on(tmp_path):
    # A pipe that a writer keeps filling with rows, slowly enough not to fill the memory: a file
    # that never ends, which only Ctrl-C stops.
    pipe = tmp_path / "endless.csv"
    os.mkfifo(pipe)
    writer = subprocess.Popen(python(f"""
        import time
        with open({str(pipe)!r}, "w") as out:
            out.write("sample,SiO2,Al2O3,FeOT,MgO,CaO,Na2O,T_C,P_kbar,DFMQ\\n")
            rows = "MI,50,15,10,8,11,2.5,1200,1,0\\n" * 2000
            while True:
                out.write(rows)
                time.sleep(0.01)
        """), stderr=subprocess.DEVNULL)
    reader = subprocess.Popen(python(f"""
        import meltredox
        print("started", flush=True)
        meltredox.read_table({str(pipe)!r})
        print("finished", flush=True)
        """), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
        env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    try:
        assert reader.stdout.readline().strip() == "started"
        time.sleep(1.5)
        sent = time.monotonic()
        reader.send_signal(signal.SIGINT)
        out, err = reader.communicate(timeout=60)
        assert "finished" not in out and "KeyboardInterrupt" in err
        assert time.monotonic() - sent < 10  # a generous bound: the machine may be busy
    finally:
        reader.kill()
        writer.kill()
        writer.wait()


def test_read_tables_text_cells_own_their_strings(tmp_path):
    path = tmp_path / "names.csv"
    names = [f"MI-{k % 3}" if k % 2 else f"unique {k}" for k in range(3000)]
    path.write_text("sample,note,SiO2\n" + "".join(f"{n},{'' if k % 5 else 'seen'},50\n"
                                                   for k, n in enumerate(names)))
    table = meltredox.read_table(path)
    assert list(table["sample"]) == names
    for column in ("sample", "note"):
        cells = table[column].to_numpy()
        for text in {id(cell): cell for cell in cells}.values():
            held = sum(1 for cell in cells if cell is text)
            # The cells, `text`, getrefcount's argument, and the loop's dict of them.
            assert sys.getrefcount(text) == held + 3, (column, text)
