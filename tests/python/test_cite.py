"""cite() names the software and exactly the papers of the models a run used, as
meltredox-batch --cite does; every result frame says in its attrs what made it."""

import os
import subprocess
from pathlib import Path

import pandas as pd
import pytest

import meltredox
from meltredox import _validation

EXAMPLES = os.environ.get("MELTREDOX_EXAMPLES", "examples")
PAPERS = {"KC91": "KressCarmichael1991", "Borisov18": "Borisov2018", "ONeill18": "ONeill2018",
          "Putirka16": "Putirka2016"}
ALWAYS = ["meltredox", "Moretti2005", "Frost1991", "Liu2005"]


def batch_cite(models):
    arguments = [os.environ["MELTREDOX_BATCH"], "--cite"] + (["--models", models] if models else [])
    return subprocess.run(arguments, check=True, capture_output=True, text=True).stdout


@pytest.mark.parametrize("given, list_form, names", [
    (None, [], []),
    ("", [], []),
    ("KC91", ["KC91"], ["KC91"]),
    ("putirka16, kc91", ["Putirka16", "KC91"], ["Putirka16", "KC91"]),
    ("all", ["all"], list(PAPERS)),
    ("ONeill18,all", ["ONeill18", "all"], ["ONeill18", "KC91", "Borisov18", "Putirka16"]),
])
def test_cite_is_the_batch_programs_and_names_exactly_the_models(given, list_form, names):
    text = meltredox.cite(given)
    assert text == batch_cite(given)
    assert meltredox.cite(list_form) == text
    assert [r["key"] for r in text.references] == ALWAYS + [PAPERS[n] for n in names]
    assert text.bibtex.count("\n@") + text.bibtex.startswith("@") == len(ALWAYS) + len(names)
    assert text.plain.splitlines() == [r["text"] for r in text.references]
    assert repr(text) == str(text)  # shown as text at the prompt
    # A result frame says which models made it, and cite() reads it there.
    table = meltredox.read_table(os.path.join(EXAMPLES, "melts.csv"))
    results = meltredox.calculate(table, models=given)
    assert results.attrs["models"] == names
    assert meltredox.cite(results) == text
    assert meltredox.cite(results.iloc[0]) == text


def test_cite_refuses_what_names_no_model():
    with pytest.raises(ValueError, match="unknown redox model 'KC93'"):
        meltredox.cite("KC91,KC93")
    with pytest.raises(TypeError, match="names such as 'KC91'"):
        meltredox.cite([1991])
    with pytest.raises(ValueError, match="does not say which models made it"):
        meltredox.cite(pd.DataFrame({"SiO2": [50.0]}))


def test_result_frames_record_what_made_them():
    table = pd.read_csv(os.path.join(EXAMPLES, "melt_inclusions_with_errors.csv"), comment="#")
    results = meltredox.calculate(table, models=["Borisov18"], draws=20, seed=7)
    assert results.attrs == {"meltredox_version": meltredox.__version__, "models": ["Borisov18"],
                             "draws": 20, "seed": 7, "model_error": True}
    without = meltredox.calculate(table, draws=20, seed=7, model_error=False)
    assert without.attrs["model_error"] is False
    plain = meltredox.calculate(table)
    assert plain.attrs == {"meltredox_version": meltredox.__version__, "models": [], "draws": 0,
                           "seed": 1, "model_error": False}
    assert meltredox.calculate(table.iloc[0], draws=5, seed=3).attrs["seed"] == 3
    drawn = meltredox.draws(table, table.index[0], draws=10, seed=2**64 - 1)
    assert drawn.attrs == {"meltredox_version": meltredox.__version__, "models": [], "draws": 10,
                           "seed": 2**64 - 1, "model_error": True}
    assert meltredox.__version__ == meltredox._core.__version__
    # The validation's residuals, of every model.
    validation = Path(__file__).resolve().parents[2] / "validation" / "experiments.csv"
    experiments = _validation.experiments_from(pd.read_csv(validation).head(8))
    assert _validation.residuals(experiments).attrs["models"] == list(PAPERS)
