"""Each model's own error: the stored table is what the validation program makes of the shipped
experiments, its intervals cover what they claim leave one study out, and the rules that make it
(domains and their fallbacks, the studies' weights, the sign of the residual, leaving a study
out) on small tables made here."""

import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

from conftest import ROOT
from meltredox import _coverage, _model_error as me

EXPERIMENTS = ROOT / "validation" / "experiments.csv"
STORED = ROOT / "models" / "model_error_table.cpp"
MODELS = ["Moretti2005", "KC91", "Borisov18", "ONeill18", "Putirka16"]


def validate(*arguments):
    return subprocess.run([sys.executable, "-m", "meltredox.validate", *map(str, arguments)],
                          capture_output=True, text=True)


@pytest.fixture(scope="module")
def shipped(tmp_path_factory):
    out = tmp_path_factory.mktemp("model_error")
    done = validate(EXPERIMENTS, "--out", out, "--model-error-table", out / "table.cpp")
    assert done.returncode == 0, done.stderr
    return out


def test_the_stored_table_is_what_the_program_makes_of_the_shipped_experiments(shipped):
    assert (shipped / "table.cpp").read_bytes() == STORED.read_bytes(), (
        "models/model_error_table.cpp is stale: make it again with the command at its top")


def test_every_models_intervals_cover_what_they_claim_leave_one_study_out(shipped):
    coverage = pd.read_csv(shipped / "coverage.csv")
    main = coverage[coverage["set"] == "main"].set_index(["model", "level"])["covered"]
    for model in MODELS:
        assert 0.63 <= main[(model, 0.68)] <= 0.73, model
        assert 0.93 <= main[(model, 0.95)] <= 0.97, model
    # summary.csv carries the same figures per set, over the same experiments as its n.
    summary = pd.read_csv(shipped / "summary.csv")
    row = summary[(summary["model"] == "KC91") & (summary["set"] == "dry_1bar")].iloc[0]
    same = coverage[(coverage["model"] == "KC91") & (coverage["set"] == "dry_1bar")]
    assert row["cover68"] == same[same["level"] == 0.68]["covered"].iloc[0]
    assert row["cover95"] == same[same["level"] == 0.95]["covered"].iloc[0]
    assert (same["n"] == row["n"]).all()


def test_a_table_without_experiments_for_a_model_is_refused_and_nothing_written(tmp_path):
    table = pd.read_csv(EXPERIMENTS).head(20).assign(set="out_elsewhere")
    path = tmp_path / "in.csv"
    table.to_csv(path, index=False)
    done = validate(path, "--out", tmp_path / "out", "--model-error-table", tmp_path / "t.cpp")
    assert done.returncode == 2
    assert "no model error table can be made" in done.stderr and "Moretti2005" in done.stderr
    assert not (tmp_path / "out").exists() and not (tmp_path / "t.cpp").exists()


def experiments(cells, seed=1):
    """Residuals of a made-up model: `cells` lists (inside, ΔNNO, studies, per study, mean,
    sd); the studies of each cell are its own."""
    rng = np.random.default_rng(seed)
    rows = []
    for k, (inside, delta_nno, studies, per_study, mean, sd) in enumerate(cells):
        for study in range(studies):
            for value in rng.normal(mean, sd, per_study):
                rows.append((value, inside, delta_nno, f"cell{k}:study{study}"))
    r, inside, delta_nno, study = map(np.array, zip(*rows))
    return r, inside, delta_nno, study.astype(object)


def test_a_cell_with_too_few_experiments_or_studies_falls_back_to_a_wider_domain():
    reduced, middle, oxidised = -2.0, 1.0, 4.0
    table = me.fit("made-up", *experiments([
        (True, middle, 8, 5, 0.0, 0.1),     # 40 experiments of 8 studies: its own
        (True, reduced, 3, 15, 0.3, 0.1),   # 45 of 3 studies: too few studies
        (False, oxidised, 9, 2, -0.2, 0.1),  # 18 of 9: too few experiments, and its side too
    ]))
    keys = [(d.side, d.band) for d in table.domains]
    assert keys == [(0, 1), (0, None), (None, None)]
    cases = [  # inside, ΔNNO, domain, fell back
        (True, middle, (0, 1), False),
        (True, reduced, (0, None), True),
        (True, np.nan, (0, None), True),
        (False, oxidised, (None, None), True),
        (False, middle, (None, None), True),
    ]
    for inside, delta_nno, expected, fell_back in cases:
        grid, flags = table.quantiles_of([inside], [delta_nno])
        domain, flag = table.domain_of(int(me.side_of([inside])[0]),
                                       int(me.band_of([delta_nno])[0]))
        assert (domain.side, domain.band) == expected and flag == fell_back, (inside, delta_nno)
        assert (grid[0] == domain.quantiles).all() and flags[0] == fell_back


def test_a_domain_gives_back_the_distribution_it_was_measured_on():
    table = me.fit("made-up", *experiments([(True, 1.0, 40, 50, 0.3, 0.2)], seed=4))
    cell = table.domains[0]
    assert (cell.side, cell.band, cell.experiments, cell.studies) == (0, 1, 2000, 40)
    assert cell.quantile(50.0) == pytest.approx(0.3, abs=0.02)
    assert cell.quantile(16.0) == pytest.approx(0.1, abs=0.02)
    assert cell.quantile(84.0) == pytest.approx(0.5, abs=0.02)
    assert cell.quantile(2.5) == pytest.approx(0.3 - 1.96 * 0.2, abs=0.04)
    assert cell.quantile(97.5) == pytest.approx(0.3 + 1.96 * 0.2, abs=0.04)
    assert (np.diff(cell.quantiles) >= 0).all()


def test_one_large_study_does_not_speak_for_the_others():
    # Twenty studies of ten near 0, one of four hundred near 1: by experiment the median would
    # be the large study's; weighed 1/√n each, the twenty outweigh it three to one.
    r, inside, delta_nno, study = experiments([(True, 1.0, 20, 10, 0.0, 0.05)], seed=2)
    r2, inside2, nno2, study2 = experiments([(True, 1.0, 1, 400, 1.0, 0.05)], seed=3)
    table = me.fit("made-up", np.concatenate([r, r2]), np.concatenate([inside, inside2]),
                   np.concatenate([delta_nno, nno2]),
                   np.concatenate([study, np.array(["big"] * 400, dtype=object)]))
    assert abs(table.domains[0].quantile(50.0)) < 0.1
    assert np.median(np.concatenate([r, r2])) > 0.9


def test_each_experiment_is_judged_by_a_table_made_without_its_own_study():
    r, inside, delta_nno, study = experiments([(True, 1.0, 12, 5, 0.0, 0.1)], seed=5)
    rows = len(r)
    r[study == "cell0:study0"] = 2.0  # one study far from the others
    residuals = pd.DataFrame({"model": "made-up", "set": "dry_1bar", "dlog_Fe3_Fe2": r,
                              "inside_calibration": inside, "DNNO": delta_nno})
    grid = me.cross_validated(residuals, study, "made-up")
    own = study == "cell0:study0"
    assert grid.shape == (rows, me.GRID_STEPS + 1)
    assert (grid[own, -1] < 1.0).all()  # the others never reach it
    assert (grid[~own, -1] > 1.9).all()  # it is among the others' tails


def test_the_truth_is_the_models_log_ratio_minus_the_residual():
    # A model that over-predicts log10(Fe3+/Fe2+) by 0.3: its interval lies below its value.
    def fraction(log_ratio):
        return 10.0 ** log_ratio / (1.0 + 10.0 ** log_ratio)

    grid = np.tile(0.3 + np.linspace(-0.05, 0.05, me.GRID_STEPS + 1), (3, 1))
    rows = pd.DataFrame({"Fe3_FeT_calc": [0.5, 0.5, 0.5],
                         "Fe3_FeT_meas": [fraction(-0.3), fraction(0.3), 0.5]})
    assert list(_coverage.covered(rows, grid, 0.68)) == [True, False, False]


@pytest.mark.parametrize("columns, expected", [
    ({"ref": ["A", "B"], "sample": ["x:1", "y:2"]}, ["A", "B"]),
    ({"study": ["S", "T"], "ref": ["A", "B"], "sample": ["x:1", "y:2"]}, ["S", "T"]),
    ({"ref": ["A", ""], "sample": ["x:1", "y:2"]}, ["x", "y"]),
    ({"sample": ["x:1:a", "run7"]}, ["x", "run7"]),
])
def test_studies_come_from_their_column_else_from_the_samples_name(columns, expected):
    table = pd.DataFrame(columns)
    residuals = pd.DataFrame({"row": [1, 0, 1], "sample": [table["sample"][k] for k in (1, 0, 1)]})
    assert list(me.studies_of(table, residuals)) == [expected[1], expected[0], expected[1]]
