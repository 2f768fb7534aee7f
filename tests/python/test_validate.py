"""python -m meltredox.validate: its summary against residuals computed here from meltredox-batch's
own output, the calibration flags and the studies each model was fitted to on the shipped
experiments, the generated page (and what it leaves out for another file), and refusals."""

import shutil
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

from conftest import ROOT

EXPERIMENTS = ROOT / "validation" / "experiments.csv"
SUMMARY = ["model", "set", "n", "bias_dlog", "sd_dlog", "bias_dlogfO2", "sd_dlogfO2"]
MODELS = ["Moretti2005", "KC91", "Borisov18", "ONeill18", "Putirka16"]
OXIDES = ["SiO2", "TiO2", "Al2O3", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O"]


def validate(*arguments):
    return subprocess.run([sys.executable, "-m", "meltredox.validate", *map(str, arguments)],
                          capture_output=True, text=True)


@pytest.fixture(scope="module")
def sample(tmp_path_factory):
    """90 rows of the shipped file from every set, shuffled, its columns reordered, without the
    columns the program must not need (DNNO_exp, Fe3_Fe2_meas); a third give their iron only as
    Fe2O3_meas and FeO_meas, some of those without FeOT."""
    table = pd.read_csv(EXPERIMENTS, float_precision="round_trip")
    rng = np.random.default_rng(20)
    picked = table.groupby("set", group_keys=False).apply(
        lambda rows: rows.sample(min(len(rows), 20), random_state=rng.integers(1 << 30)))
    picked = picked.sample(frac=1.0, random_state=3).head(90).reset_index(drop=True)
    picked = picked.drop(columns=["DNNO_exp", "Fe3_Fe2_meas"])
    picked.loc[picked.index % 3 == 0, "Fe3_FeT_meas"] = np.nan
    picked.loc[picked.index % 6 == 0, "FeOT"] = np.nan
    picked = picked[list(reversed(picked.columns))]
    path = tmp_path_factory.mktemp("sample") / "sample.csv"
    picked.to_csv(path, index=False)
    return path, picked


@pytest.fixture(scope="module")
def sample_run(sample, tmp_path_factory):
    path, _ = sample
    out = tmp_path_factory.mktemp("sample_out")
    done = validate(path, "--out", out, "--markdown", out / "validation.md")
    assert done.returncode == 0, done.stderr
    return out


def nno(t_k, p_kbar):
    """This model's NNO as validation/README.md writes it (P in kbar)."""
    gpa = p_kbar / 10.0
    return 12.78 - 25073.0 / t_k - 1.1 * np.log10(t_k) + 450.0 * gpa / t_k + 0.025 * gpa


def batch(program, table, tmp_path, name):
    source, target = tmp_path / f"{name}.csv", tmp_path / f"{name}_out.csv"
    table.to_csv(source, index=False)
    done = subprocess.run([str(program), str(source), "-o", str(target), "--models", "all"],
                          capture_output=True, text=True)
    assert done.returncode in (0, 1), done.stderr
    return pd.read_csv(target)


def log_ratio(fraction):
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.log10(fraction / (1.0 - fraction))


def test_summary_agrees_with_the_batch_programs_residuals(sample, sample_run, batch_program,
                                                          tmp_path):
    _, picked = sample
    # The measured iron and FeO* formed here as the file's README defines them.
    fe2o3, feo = picked["Fe2O3_meas"], picked["FeO_meas"]
    ferric = 2 * fe2o3 / 159.6882
    measured = picked["Fe3_FeT_meas"].fillna(ferric / (ferric + feo / 71.8444))
    feot = picked["FeOT"].fillna(feo + 0.8998 * fe2o3)
    melts = picked[OXIDES].assign(FeOT=feot, T_K=picked["T_K"], P_bar=picked["P_bar"])
    offset = picked["logfO2_exp"] - nno(picked["T_K"], picked["P_bar"] / 1000.0)
    split = batch(batch_program, melts.assign(DNNO=offset), tmp_path, "split")
    fugacity = batch(batch_program, melts.assign(Fe3_FeT=measured), tmp_path, "fugacity")
    # The subsets of the main sets: at −2 < ΔNNO ≤ +2, and, by the program's own marks, the
    # experiments from studies the model was not fitted to.
    main = ~picked["set"].str.startswith("out_")
    natural = main & (offset > -2) & (offset <= 2)
    written = pd.read_csv(sample_run / "residuals.csv", keep_default_na=False, na_values=[""])
    expected = []
    for model in MODELS:
        suffix = "calc" if model == "Moretti2005" else model
        dlog = log_ratio(split[f"Fe3_FeT_{suffix}"]) - log_ratio(measured)
        fo2 = fugacity["logfO2" if model == "Moretti2005" else f"logfO2_{model}"]
        dfo2 = fo2 - picked["logfO2_exp"]
        usable = np.isfinite(dlog) & np.isfinite(dfo2)
        fitted = written[written["model"] == model]["in_calibration_data"].to_numpy(dtype=bool)
        subsets = {name: picked["set"] == name for name in pd.unique(picked["set"])}
        subsets.update({"all": True, "natural_fO2": natural,
                        "outside_calibration_data": main & ~fitted})
        for name, chosen in subsets.items():
            rows = usable & chosen
            expected.append((model, name, int(rows.sum()), dlog[rows].mean(),
                             dlog[rows].std(ddof=1), dfo2[rows].mean(), dfo2[rows].std(ddof=1)))
    expected = pd.DataFrame(expected, columns=SUMMARY).set_index(["model", "set"])

    text = (sample_run / "summary.csv").read_text()
    assert text.splitlines()[0] == ",".join(SUMMARY + ["cover68", "cover95"])
    summary = pd.read_csv(sample_run / "summary.csv").set_index(["model", "set"])
    assert sorted(summary.index) == sorted(expected.index)
    assert (summary["n"] == expected.loc[summary.index, "n"]).all()
    assert (summary.loc[(slice(None), "all"), "n"] > 80).all()
    assert (summary.loc[(slice(None), "natural_fO2"), "n"] > 10).all()
    for column in SUMMARY[3:]:
        ours, theirs = summary[column], expected.loc[summary.index, column]
        both_nan = ours.isna() & theirs.isna()
        assert ((ours - theirs).abs().le(0.005) | both_nan).all(), column


def test_residuals_files_and_figures(sample, sample_run):
    _, picked = sample
    residuals = pd.read_csv(sample_run / "residuals.csv", keep_default_na=False,
                            na_values=[""])
    assert len(residuals) == len(picked) * len(MODELS)
    assert list(pd.unique(residuals["model"])) == MODELS
    for model in MODELS:
        mine = residuals[residuals["model"] == model]
        assert list(mine["row"]) == list(range(len(picked)))
        assert list(mine["sample"]) == list(picked["sample"])
        assert np.isfinite(mine["dlog_Fe3_Fe2"]).sum() >= len(picked) - 3, model
        # Δ(Fe3+/ΣFe) is the same difference of the same fractions.
        assert np.allclose(mine["dFe3_FeT"], mine["Fe3_FeT_calc"] - mine["Fe3_FeT_meas"],
                           equal_nan=True)
    assert set(residuals["inside_calibration"]) == {True, False}
    assert set(residuals["in_calibration_data"]) == {True, False}
    assert list(residuals["ref"][:len(picked)]) == list(picked["ref"])
    for name in ["validation_calculated_vs_measured.png",
                 *[f"validation_residuals_{model}.png" for model in MODELS]]:
        data = (sample_run / name).read_bytes()
        assert data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) > 20000, name
    page = (sample_run / "validation.md").read_text()
    assert page.startswith("# Validation against published experiments")
    assert "](validation_residuals_KC91.png)" in page
    # Another file than the compilation (no README beside it): its numbers, every table, and
    # none of the words that only fit the compilation.
    assert f"holds {len(picked)} experiments." in page
    for table in ("## Residuals by set", "| `natural_fO2` |", "| `outside_calibration_data` |",
                  "## Calibration data, natural fO2 and studies", "| study | n |"):
        assert table in page, table
    for words in ("[README](", "What these experiments can and cannot test", "through hydrogen",
                  "Before these are read as a test", "Part of the models' disagreement",
                  "chosen from these same experiments"):
        assert words not in page, words
    assert not list(sample_run.glob("*.partial"))


@pytest.fixture(scope="module")
def shipped(tmp_path_factory):
    """The program on the shipped experiments, laid out as the repository is, so that the page
    it writes can be compared with docs/validation.md."""
    tree = tmp_path_factory.mktemp("tree")
    (tree / "validation").mkdir()
    (tree / "docs" / "images").mkdir(parents=True)
    shutil.copy(EXPERIMENTS, tree / "validation" / "experiments.csv")
    shutil.copy(EXPERIMENTS.parent / "README.md", tree / "validation" / "README.md")
    out = tree / "out"
    done = validate(tree / "validation" / "experiments.csv", "--out", out, "--figures",
                    tree / "docs" / "images", "--markdown", tree / "docs" / "validation.md")
    assert done.returncode == 0, done.stderr
    return tree, pd.read_csv(out / "residuals.csv", keep_default_na=False, na_values=[""])


def test_rows_inside_kc91s_calibration_scatter_less_than_all_rows(shipped):
    _, residuals = shipped
    kc91 = residuals[residuals["model"] == "KC91"]
    inside = kc91[kc91["inside_calibration"]]
    assert len(inside) > 500
    assert inside["dlog_Fe3_Fe2"].std() < kc91["dlog_Fe3_Fe2"].std() - 0.1
    # Every model computes every experiment but the one this model's fugacity refuses, and
    # Putirka16 the melts without SiO2 and Al2O3 (0/0).
    for model in MODELS:
        mine = residuals[residuals["model"] == model]
        usable = np.isfinite(mine["dlog_Fe3_Fe2"]) & np.isfinite(mine["dlogfO2"])
        assert usable.sum() == (931 if model == "Putirka16" else 955), model


@pytest.mark.parametrize("model, ref, fitted", [
    ("KC91", "KC1991", True), ("KC91", "S1980", True), ("KC91", "B2013", False),
    ("Borisov18", "B2013", True), ("Borisov18", "KC1988", True), ("Borisov18", "Be2018", False),
    ("ONeill18", "Be2018", True), ("ONeill18", "J2004", True), ("ONeill18", "B2013", False),
    ("Putirka16", "K1983", True), ("Putirka16", "J2004", False),
    ("Moretti2005", "KC1991", False),
])
def test_each_model_is_marked_on_the_studies_it_was_fitted_to(shipped, model, ref, fitted):
    _, residuals = shipped
    mine = residuals[(residuals["model"] == model) & (residuals["ref"] == ref)]
    assert len(mine) > 0
    assert set(mine["in_calibration_data"]) == {fitted}


def test_kc91s_calibration_data_are_its_248_anhydrous_1bar_experiments(shipped):
    _, residuals = shipped
    kc91 = residuals[residuals["model"] == "KC91"]
    assert int(kc91[kc91["set"] == "dry_1bar"]["in_calibration_data"].sum()) == 248
    assert not residuals[residuals["model"] == "Moretti2005"]["in_calibration_data"].any()


def test_the_page_is_what_the_program_makes_of_the_shipped_experiments(shipped):
    tree, _ = shipped
    made = (tree / "docs" / "validation.md").read_text()
    assert made == (ROOT / "docs" / "validation.md").read_text(), (
        "docs/validation.md is stale: regenerate it with the command at its end")


@pytest.mark.parametrize("drop, named", [
    (["logfO2_exp"], "logfO2_exp"),
    (["T_K", "P_bar"], "a temperature (T_K, T_C, ...); a pressure (P_bar, P_kbar, P_MPa, ...)"),
    (["SiO2"], "SiO2 (an experiment's melt without it would be computed as 0 wt%)"),
    (["Fe3_FeT_meas", "FeO_meas"], "Fe3_FeT_meas (or Fe2O3_meas and FeO_meas)"),
])
def test_a_missing_column_is_named_and_nothing_is_written(tmp_path, drop, named):
    table = pd.read_csv(EXPERIMENTS).head(5).drop(columns=drop)
    path = tmp_path / "in.csv"
    table.to_csv(path, index=False)
    done = validate(path, "--out", tmp_path / "out")
    assert done.returncode == 2
    assert named in done.stderr and "columns found" in done.stderr
    assert not (tmp_path / "out").exists()


def test_a_cell_that_is_not_a_number_is_named(tmp_path):
    table = pd.read_csv(EXPERIMENTS).head(5)
    table["T_K"] = table["T_K"].astype(object)
    table.loc[3, "T_K"] = "hot"
    path = tmp_path / "in.csv"
    table.to_csv(path, index=False)
    done = validate(path, "--out", tmp_path / "out")
    assert done.returncode == 2
    assert 'data row 4: column 19 (T_K): "hot" is not a number' in done.stderr
    done = validate(tmp_path / "no_such.csv", "--out", tmp_path / "out")
    assert done.returncode == 2 and "no_such.csv" in done.stderr


def test_the_python_tools_spellings_and_units_are_read_as_the_doors_read_them(sample, sample_run,
                                                                              tmp_path):
    """SiO2_Liq, FeOt_Liq, H2O_Liq, T_C, P_MPa, Fe3Fet_Liq and an offset from Frost's QFM in
    place of the validation's own names: the same residuals, through the engine's reading."""
    _, table = sample
    renamed = table.rename(columns={**{oxide: f"{oxide}_Liq" for oxide in OXIDES},
                                    "FeOT": "FeOt_Liq", "Fe3_FeT_meas": "Fe3Fet_Liq"})
    renamed["T_C"] = renamed.pop("T_K") - 273.15
    renamed["P_MPa"] = renamed.pop("P_bar") / 10.0
    path = tmp_path / "thermobar.csv"
    renamed.to_csv(path, index=False)
    done = validate(path, "--out", tmp_path / "out")
    assert done.returncode == 0, done.stderr
    ours = pd.read_csv(tmp_path / "out" / "residuals.csv")
    theirs = pd.read_csv(sample_run / "residuals.csv")
    assert len(ours) == len(theirs)
    for column in ["SiO2_anhydrous", "H2O", "Fe3_FeT_meas", "dlog_Fe3_Fe2", "dlogfO2"]:
        assert np.allclose(ours[column], theirs[column], rtol=1e-9, atol=1e-9,
                           equal_nan=True), column
