"""calculate gives, bit for bit, what meltredox-batch gives for the same table written to CSV."""

import subprocess

import numpy as np
import pandas as pd
import pytest

import meltredox


def liq_table(rows, rng):
    """The Python tools' spellings, FeOT split at an offset from FMQ."""
    return pd.DataFrame(
        {
            "Sample_ID": [f"MI-{k}" for k in range(rows)],
            "SiO2_Liq": rng.uniform(45, 76, rows), "TiO2_Liq": rng.uniform(0, 2.5, rows),
            "Al2O3_Liq": rng.uniform(11, 19, rows), "FeOt_Liq": rng.uniform(0.8, 13, rows),
            "MnO_Liq": rng.uniform(0, 0.3, rows), "MgO_Liq": rng.uniform(0.1, 10, rows),
            "CaO_Liq": rng.uniform(0.5, 12, rows), "Na2O_Liq": rng.uniform(2, 5, rows),
            "K2O_Liq": rng.uniform(0, 5, rows), "P2O5_Liq": rng.uniform(0, 0.5, rows),
            "H2O_Liq": rng.uniform(0, 6, rows), "T_K": rng.uniform(1000, 1600, rows),
            "P_kbar": rng.uniform(0.2, 6, rows), "DFMQ": rng.uniform(-3, 3, rows),
        },
        index=pd.RangeIndex(100, 100 + rows),
    )


def split_table(rows, rng):
    """Fe2O3 and FeO, degrees Celsius and MPa: the fugacity."""
    table = liq_table(rows, rng).drop(columns=["FeOt_Liq", "DFMQ", "T_K", "P_kbar"])
    return table.assign(Fe2O3=rng.uniform(0.1, 4, rows), FeO=rng.uniform(0.5, 11, rows),
                        T_C=rng.uniform(750, 1300, rows), P_MPa=rng.uniform(20, 600, rows))


def fraction_table(rows, rng):
    """A measured Fe3+/ΣFe: the fugacity of the split it gives."""
    table = liq_table(rows, rng).drop(columns="DFMQ")
    return table.assign(Fe3Fet_Liq=rng.uniform(0.03, 0.7, rows))


def with_faults(table):
    """Rows that the model refuses and rows that it computes with a warning."""
    table = table.copy()
    oxide = [c for c in table.columns if c.startswith("SiO2")][0]
    table.loc[table.index[1], oxide] = -2.0
    table.loc[table.index[3], oxide] = np.nan  # empty: 0, with a warning
    temperature = [c for c in table.columns if c.startswith("T_")][0]
    table.loc[table.index[5], temperature] = np.nan
    table.loc[table.index[7], temperature] = 500.0
    table.loc[table.index[9], "H2O_Liq"] = 30.0
    return table


def batch_results(program, table, tmp_path, *options):
    source, target = tmp_path / "in.csv", tmp_path / "out.csv"
    table.to_csv(source, index=False)  # shortest round-trip digits: the same doubles
    done = subprocess.run([str(program), str(source), "-o", str(target), *options],
                          capture_output=True)
    # 1: some rows could not be computed, as these tables mean to have.
    assert done.returncode == 1, done.stderr.decode()
    return pd.read_csv(target, dtype=str, keep_default_na=False)


@pytest.mark.parametrize("models", [None, "all"])
@pytest.mark.parametrize("make", [liq_table, split_table, fraction_table])
def test_calculate_gives_the_batch_programs_bits(batch_program, tmp_path, make, models):
    table = with_faults(make(300, np.random.default_rng(len(make.__name__))))
    ours = meltredox.calculate(table, models=models)
    options = ["--models", models] if models else []
    theirs = batch_results(batch_program, table, tmp_path, *options)
    if models:  # the published models' columns, in both directions
        assert any(c.startswith(("Fe3_FeT_KC91", "logfO2_KC91")) for c in theirs.columns)
    assert list(theirs.columns) == list(ours.columns)
    assert (ours["solver"] == "converged").sum() > 250 and (ours["error"] != "").sum() >= 2
    numbers = [c for c in ours.columns[len(table.columns):] if ours[c].dtype == np.float64]
    assert len(numbers) >= 18
    for column in numbers:
        cells = theirs[column].to_numpy()
        expected = np.array([float(cell) if cell else np.nan for cell in cells])
        got = ours[column].to_numpy()
        same = (expected.view(np.int64) == got.view(np.int64)) | (np.isnan(expected) & np.isnan(got))
        assert same.all(), f"{column}: rows {np.flatnonzero(~same)[:5]} differ"
    for column in ("solver", "warning", "error"):
        assert list(theirs[column]) == list(ours[column]), column


def test_read_table_reads_files_as_the_batch_program_does(batch_program, tmp_path, examples):
    """Semicolons with decimal commas, comment and blank lines, quotes, words and a BOM."""
    european = tmp_path / "european.csv"
    european.write_text(
        "\ufeff# glasses, exported from a spreadsheet\n"
        "sample;SiO2 (wt%);TiO2;Al2O3;FeO*;MnO;MgO;CaO;Na2O;K2O;P2O5;H2O;T (°C);P (MPa);DFMQ\n"
        "\n"
        '"basalt; glass 1";50,2;1,5;15;10,01;0,2;8;11;2,5;0,5;0,2;1;1200;100;0,5\n'
        "andesite;58.5;0,9;17;6,5;0,15;3,5;7;3,5;1,5;0,2;2;1100;200;-1e-1\n"
        "# a comment between rows\n"
        "bad;n.d.;0,9;17;6,5;0,15;3,5;7;3,5;1,5;0,2;2;1100;200;0\n"
        "cold;58,5;0,9;17;6,5;0,15;3,5;7;3,5;1,5;0,2;2;500;200;\n",
        encoding="utf-8",
    )
    inputs = sorted(p for p in examples.glob("*.csv") if not p.stem.endswith("_results"))
    assert len(inputs) >= 3
    for path in [european, *inputs]:
        table = meltredox.read_table(path)
        ours = meltredox.calculate(table)
        target = tmp_path / "out.csv"
        subprocess.run([str(batch_program), str(path), "-o", str(target), "--output-delimiter",
                        "comma"], capture_output=True)
        theirs = pd.read_csv(target, dtype=str, keep_default_na=False)
        assert len(theirs) == len(ours)
        for column in ours.columns[len(table.columns):]:
            if ours[column].dtype == np.float64:
                expected = np.array([float(c) if c else np.nan for c in theirs[column]])
                assert np.array_equal(expected, ours[column].to_numpy(), equal_nan=True), column
            else:
                assert list(theirs[column]) == list(ours[column]), column
        assert list(theirs["error"]) == list(ours["error"])
        if path == european:
            assert list(ours["solver"]) == ["converged", "converged", "", ""]
