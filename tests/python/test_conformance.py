"""The batch program and read_table + calculate on the conformance tables: the same result in
every row, numbers to the last bit, and the same words for every row and table refused."""

import csv
import io
import math
import os
import pathlib
import subprocess

import numpy as np
import pytest

import meltredox

BATCH = os.environ["MELTREDOX_BATCH"]
TABLES = pathlib.Path(__file__).resolve().parents[1] / "conformance"
TEXT_COLUMNS = {"solver", "warning", "error", "outside_calibration"}


def batch_run(path):
    run = subprocess.run([BATCH, str(path)], capture_output=True, check=False)
    return run.returncode, run.stdout.decode("utf-8"), run.stderr.decode("utf-8")


def batch_table(text):
    """The batch program's output as its header and rows of cells."""
    lines = list(csv.reader(io.StringIO(text, newline=""), delimiter=_separator(text)))
    return lines[0], lines[1:]


def _separator(text):
    header = text.split("\n", 1)[0]
    return ";" if header.count(";") > header.count(",") else ","


@pytest.mark.parametrize("name", ["cells", "semicolons", "lines", "refusals", "utf8"])
def test_every_row_is_the_batch_programs(name):
    status, out, _ = batch_run(TABLES / f"{name}.csv")
    assert status in (0, 1)
    header, rows = batch_table(out)
    frame = meltredox.calculate(meltredox.read_table(TABLES / f"{name}.csv"))
    assert len(frame) == len(rows)
    first_result = header.index("Fe2O3_calc")
    assert list(frame.columns[len(frame.columns) - (len(header) - first_result):]) == \
        header[first_result:]
    for r, cells in enumerate(rows):
        for c in range(first_result, len(header)):
            column = header[c]
            value = frame[column].iloc[r]
            if column in TEXT_COLUMNS:
                assert value == cells[c], (name, r, column)
            elif cells[c] == "":
                assert math.isnan(value), (name, r, column)
            else:
                number = float(cells[c].replace(",", "."))  # a decimal comma, as its cells have
                assert np.float64(number).tobytes() == np.float64(value).tobytes(), \
                    (name, r, column, cells[c], value)


def test_a_table_the_batch_program_refuses_is_refused_with_its_words():
    status, _, err = batch_run(TABLES / "duplicate.csv")
    assert status == 2
    reasons = [line.split(": ", 2)[2] for line in err.splitlines()]
    with pytest.raises(ValueError) as raised:
        meltredox.calculate(meltredox.read_table(TABLES / "duplicate.csv"))
    for reason in reasons:
        assert reason in str(raised.value)


# The options Python's calculate takes by keyword, as the table engine names them.
PYTHON_OPTIONS = {"draws", "seed", "first_row", "models", "model_error"}


def option_cases():
    lines = (TABLES / "options.tsv").read_text(encoding="utf-8").splitlines()
    return [tuple((line + "\t").split("\t")[:3]) for line in lines if line and line[0] != "#"]


@pytest.mark.parametrize("option, value, words", [
    case for case in option_cases() if case[0] in PYTHON_OPTIONS])
def test_the_options_are_read_with_every_doors_bounds_and_words(option, value, words):
    settings = meltredox._core.TableSettings()
    if words:
        with pytest.raises(ValueError) as refused:
            settings.set(option, value)
        assert str(refused.value) == f"{option}: {words}"
    else:
        settings.set(option, value)
    # A whole number as a Python int, through calculate itself.
    if option in ("draws", "seed", "first_row") and value.lstrip("-").isdigit():
        table = meltredox.read_table(TABLES / "cells.csv").iloc[:2]
        if words:
            with pytest.raises(ValueError) as refused:
                meltredox.calculate(table, **{option: int(value)})
            assert str(refused.value) == f"{option}: {words}"
        else:
            meltredox.calculate(table, **{option: int(value)})
