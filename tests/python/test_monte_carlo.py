"""Monte Carlo error bars from Python: calculate(draws=...) gives meltredox-batch --draws's bits,
the uncertainties may come from the table, sd= or keywords, and draws() gives one row's draws."""

import subprocess

import numpy as np
import pandas as pd
import pytest

import meltredox

OXIDES = ["SiO2", "TiO2", "Al2O3", "FeOt", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O"]
BASES = ["Fe3_FeT_calc", "Fe2O3_calc", "FeO_calc", "DNNO_calc", "DFMQ_calc", "logfO2"]
STATISTICS = ["_mean", "_sd", "_p2.5", "_p16", "_p50", "_p84", "_p97.5"]


def inclusions(rows, seed=5):
    """Melt inclusions in the Python tools' spellings, with microprobe errors as _Err columns;
    every third row's iron split at an offset, the others' fugacity from XANES."""
    rng = np.random.default_rng(seed)
    base = [49.5, 1.2, 16.0, 9.5, 0.18, 7.5, 11.5, 2.8, 0.6, 0.25, 2.5]
    errors = [0.4, 0.05, 0.25, 0.2, 0.03, 0.15, 0.2, 0.1, 0.03, 0.03]
    table = pd.DataFrame({"Sample_ID_Liq": [f"MI-{k}" for k in range(rows)]},
                         index=pd.RangeIndex(10, 10 + rows))
    for oxide, wt in zip(OXIDES, base):
        table[oxide + "_Liq"] = np.round(wt * rng.uniform(0.9, 1.1, rows), 2)
    for oxide, err in zip(OXIDES, errors):
        table[oxide + "_Liq_Err"] = err
    table["H2O_Liq_sd_pct"] = 10.0
    split = np.arange(rows) % 3 == 0
    table["Fe3Fet_Liq"] = np.where(split, np.nan, np.round(rng.uniform(0.12, 0.3, rows), 3))
    table["Fe3Fet_Liq_Err"] = 0.02
    table["T_C"] = np.round(rng.uniform(1050, 1250, rows))
    table["T_C_sd"] = 20.0
    table["P_MPa"] = np.round(rng.uniform(100, 400, rows))
    table["P_MPa_sd_pct"] = 25.0
    table["DFMQ"] = np.where(split, 0.8, np.nan)
    table["DFMQ_sd"] = 0.3
    return table


def with_faults(table):
    table = table.copy()
    rows = table.index
    table.loc[rows[1], "SiO2_Liq_Err"] = -0.4             # a negative uncertainty
    table["SiO2_Liq_sd_pct"] = np.nan
    table.loc[rows[2], "SiO2_Liq_sd_pct"] = 1.0           # absolute and relative both
    table.loc[rows[4], "MgO_Liq"] = np.nan                # empty: 0 wt%, not drawn
    table.loc[rows[5], "T_C"] = np.nan                    # no temperature
    table["Na2O_Liq_Err"] = table["Na2O_Liq_Err"].astype(object)
    table.loc[rows[7], "Na2O_Liq_Err"] = "n.d."            # not a number
    return table


def same_bits(a, b):
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and bool(np.all((a.view(np.int64) == b.view(np.int64)) |
                                              (np.isnan(a) & np.isnan(b))))


def monte_carlo_columns():
    return [base + s for base in BASES for s in STATISTICS] + ["mc_failed"]


def batch_results(program, table, tmp_path, *arguments):
    source, target = tmp_path / "in.csv", tmp_path / "out.csv"
    table.to_csv(source, index=False)
    done = subprocess.run([str(program), str(source), "-o", str(target), *arguments],
                          capture_output=True)
    assert done.returncode in (0, 1), done.stderr.decode()
    return pd.read_csv(target, dtype=str, keep_default_na=False), source


def test_calculate_with_draws_gives_the_batch_programs_bits(batch_program, tmp_path):
    table = with_faults(inclusions(120))
    ours = meltredox.calculate(table, draws=400, seed=7)
    theirs, source = batch_results(batch_program, table, tmp_path, "--draws", "400", "--seed", "7")
    assert list(theirs.columns) == list(ours.columns)
    assert list(ours.columns[-47:]) == monte_carlo_columns() + ["solver", "warning", "error",
                                                                 "outside_calibration"]
    assert (ours["solver"] == "converged").sum() > 110
    for column in ours.columns[len(table.columns):]:
        if ours[column].dtype == np.float64:
            expected = np.array([float(c) if c else np.nan for c in theirs[column]])
            assert same_bits(expected, ours[column]), column
        else:
            assert list(theirs[column]) == list(ours[column]), column
    errors = ours["error"].to_numpy()
    assert errors[1] == "column 13 (SiO2_Liq_Err): the uncertainty of SiO2 is negative"
    assert errors[2].startswith("column 13 (SiO2_Liq_Err) and column 32 (SiO2_Liq_sd_pct): "
                                "the uncertainty of SiO2 is given both")
    assert errors[7] == 'column 20 (Na2O_Liq_Err): "n.d." is not a number'
    assert ours["Fe3_FeT_calc_sd"].iloc[0] > 0.01 and ours["mc_failed"].iloc[0] == 0
    # The same file read back: the same frame.
    again = meltredox.calculate(meltredox.read_table(source), draws=400, seed=7)
    for column in ours.columns[len(table.columns):]:
        if ours[column].dtype == np.float64:
            assert same_bits(again[column], ours[column]), column


def test_uncertainties_from_sd_and_keywords_are_those_of_the_tables_columns():
    table = inclusions(30)
    reference = meltredox.calculate(table, draws=200, jobs=3)
    spread = [c for c in table.columns if c.endswith(("_Err", "_sd", "_sd_pct"))]
    values = table.drop(columns=spread)
    # Named like the inputs (absolute), or with their own suffix.
    sd = table[spread].rename(columns=lambda c: c.removesuffix("_Err").removesuffix("_sd"))
    from_frame = meltredox.calculate(values, draws=200, sd=sd)
    keywords = meltredox.calculate(values.drop(columns="T_C"), draws=200, T_C=table["T_C"],
                                   T_C_sd=20, sd=sd.drop(columns="T_C"))
    assert list(from_frame.columns) == list(values.columns) + list(
        reference.columns[len(table.columns):])
    for column in monte_carlo_columns():
        assert same_bits(from_frame[column], reference[column]), column
        assert same_bits(keywords[column], reference[column]), column
    assert from_frame.index.equals(table.index)


def test_without_draws_the_uncertainty_columns_change_nothing():
    table = inclusions(20)
    spread = [c for c in table.columns if c.endswith(("_Err", "_sd", "_sd_pct"))]
    with_columns = meltredox.calculate(table)
    without = meltredox.calculate(table.drop(columns=spread))
    results = list(without.columns[len(table.columns) - len(spread):])
    assert list(with_columns.columns) == list(table.columns) + results
    for column in results:
        if without[column].dtype == np.float64:
            assert same_bits(with_columns[column], without[column]), column
        else:
            assert list(with_columns[column]) == list(without[column])


def test_draws_of_one_row_are_what_its_statistics_summarise():
    table = with_faults(inclusions(12))
    results = meltredox.calculate(table, draws=1000, seed=3)
    for label in (table.index[0], table.index[8]):
        drawn = meltredox.draws(table, label, draws=1000, seed=3)
        assert len(drawn) == 1000 and drawn.index.name == "draw"
        assert set(drawn["status"]) == {"converged"}
        row = results.loc[label]
        for base in BASES:
            levels = [row[base + s] for s in ["_p2.5", "_p16", "_p50", "_p84", "_p97.5"]]
            assert same_bits(np.percentile(drawn[base], [2.5, 16, 50, 84, 97.5]), levels), base
            assert drawn[base].std() == pytest.approx(row[base + "_sd"], rel=1e-12)
        # The inputs in the library's units, the offset under its buffer's name.
        assert drawn["T_K"].mean() == pytest.approx(row["T_C"] + 273.15, abs=3)
        assert drawn["P_kbar"].mean() == pytest.approx(row["P_MPa"] / 100, rel=0.05)
        assert ("DFMQ" in drawn.columns) == (label == table.index[0])
    with pytest.raises(ValueError, match="the uncertainty of SiO2 is negative"):
        meltredox.draws(table, table.index[1])
    with pytest.raises(ValueError, match='"n.d." is not a number'):
        meltredox.draws(table, table.index[7])
    with pytest.raises(ValueError, match="the temperature is empty"):
        meltredox.draws(table, table.index[5])


def test_what_cannot_be_drawn_is_refused_before_anything_is_computed():
    table = inclusions(4)
    with pytest.raises(ValueError, match="give draws= with it"):
        meltredox.calculate(table, sd=table[["SiO2_Liq_Err"]])
    with pytest.raises(ValueError, match="the table's index"):
        meltredox.calculate(table, draws=10, sd=table[["SiO2_Liq_Err"]].reset_index(drop=True))
    with pytest.raises(ValueError, match="names no input column"):
        meltredox.calculate(table, draws=10, sd=pd.DataFrame({"olivine": 1.0}, index=table.index))
    with pytest.raises(ValueError, match="draws: -1 is not in range 0 to 1048576"):
        meltredox.calculate(table, draws=-1)
    orphan = table.drop(columns="MnO_Liq")
    with pytest.raises(ValueError, match=r"\(MnO_Liq_Err\): an uncertainty of MnO, but the table"):
        meltredox.calculate(orphan, draws=10)
    with pytest.warns(meltredox.TableNotice, match=r"passed through: .*\(MnO_Liq_Err\)"):
        assert "MnO_Liq_Err" in meltredox.calculate(orphan).columns  # without draws
    with pytest.raises(ValueError, match="both give the absolute uncertainty of T"):
        meltredox.calculate(table, draws=10, T_sd=5)


def test_the_example_file_with_its_comment_lines_gives_the_batch_programs_bits(
        batch_program, examples, tmp_path):
    path = examples / "melt_inclusions_with_errors.csv"
    ours = meltredox.calculate(meltredox.read_table(path), draws=300, seed=9)
    target = tmp_path / "out.csv"
    subprocess.run([str(batch_program), str(path), "-o", str(target), "--draws", "300",
                    "--seed", "9"], check=True, capture_output=True)
    theirs = pd.read_csv(target, dtype=str, keep_default_na=False)
    for column in monte_carlo_columns():
        expected = np.array([float(c) if c else np.nan for c in theirs[column]])
        assert same_bits(expected, ours[column]), column


def test_each_models_own_error_is_in_the_draws_and_what_they_summarise():
    table = inclusions(3)
    results = meltredox.calculate(table, draws=800, seed=5, models="KC91")
    assert results.attrs["model_error"] is True
    for position, label in enumerate(table.index):
        drawn = meltredox.draws(table, label, draws=800, seed=5, models="KC91")
        # The model's error drawn into every draw, on a stream of its own: the inputs' draws
        # are those of the analytical part alone.
        plain = meltredox.draws(table, label, draws=800, seed=5, model_error=False)
        assert "model_error" in drawn.columns and "model_error" not in plain.columns
        assert drawn["model_error"].std() > 0.05
        for name in plain.columns:
            if name not in BASES and name != "status":
                assert same_bits(drawn[name], plain[name]), name
        # The published model's draws are what its own statistics summarise.
        row = results.loc[label]
        column = "Fe3_FeT_KC91" if "Fe3_FeT_KC91" in drawn.columns else "logfO2_KC91"
        levels = [row[f"{column}_{s}"] for s in ["p2.5", "p16", "p50", "p84", "p97.5"]]
        values = drawn[column].dropna()
        assert same_bits(np.percentile(values, [2.5, 16, 50, 84, 97.5]), levels), column
    with pytest.raises(TypeError, match="model_error must be True or False, not 'yes'"):
        meltredox.calculate(table, draws=10, model_error="yes")
    with pytest.raises(ValueError, match="give draws= with it"):
        meltredox.calculate(table, model_error=True)
