"""The installed Python package (a wheel in a fresh virtual environment) against a batch program:
every example table gives the batch program's numbers bit for bit and its texts, draws included;
the package is the release's version, cites as the batch program does, and carries the licence
and the notices.

Usage: python smoke_python.py BATCH_PROGRAM EXAMPLES_DIR VERSION LICENSE THIRD_PARTY
"""

import importlib.metadata
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
import pandas as pd

import meltredox

batch, examples, version, licence, notices = sys.argv[1:6]
examples = Path(examples)
assert meltredox.__version__ == version, meltredox.__version__
assert "site-packages" in meltredox.__file__, f"not the installed package: {meltredox.__file__}"

# The licence and the notices in the installed distribution's metadata.
files = {Path(f).name: f for f in importlib.metadata.files("meltredox")}
for name, expected in (("LICENSE", licence), ("THIRD-PARTY.md", notices)):
    assert name in files, f"the installed package has no {name}"
    installed = files[name].locate().read_text(encoding="utf-8")
    assert installed == Path(expected).read_text(encoding="utf-8"), f"{name} differs"
assert importlib.metadata.metadata("meltredox")["License"] == "MIT"


def batch_table(path, *options):
    with tempfile.TemporaryDirectory() as folder:
        target = Path(folder) / "out.csv"
        done = subprocess.run([batch, str(path), "-o", str(target), "--output-delimiter", "comma",
                               *options], capture_output=True, text=True)
        assert done.returncode in (0, 1), done.stderr
        return pd.read_csv(target, dtype=str, keep_default_na=False)


def same(path, draws=0, models=None):
    options = (["--draws", str(draws)] if draws else []) + (["--models", models] if models else [])
    table = meltredox.read_table(path)
    ours = meltredox.calculate(table, draws=draws, models=models)
    theirs = batch_table(path, *options)
    assert list(theirs.columns) == list(ours.columns), path
    for column in ours.columns[len(table.columns):]:
        if ours[column].dtype == np.float64:
            expected = np.array([float(c) if c else np.nan for c in theirs[column]])
            got = ours[column].to_numpy()
            bits = (expected.view(np.int64) == got.view(np.int64)) | (np.isnan(expected) &
                                                                      np.isnan(got))
            assert bits.all(), f"{path.name} {column}: rows {np.flatnonzero(~bits)[:5]}"
        else:
            assert list(theirs[column]) == list(ours[column]), f"{path.name} {column}"
    assert ours.attrs["meltredox_version"] == version
    return len(ours)


rows = 0
for path in sorted(examples.glob("*.csv")):
    if path.stem.endswith("_results"):
        continue
    rows += same(path)
    rows += same(path, models="all")
rows += same(examples / "melt_inclusions_with_errors.csv", draws=1000)
cited = subprocess.run([batch, "--cite", "--models", "KC91"], capture_output=True, text=True,
                       check=True).stdout
assert meltredox.cite("KC91") == cited
print(f"the installed package {meltredox.__version__}: {rows} rows of the examples with the batch "
      "program's bits, its citation and its notices")
