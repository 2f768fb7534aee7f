"""What calculate is given besides its table's numbers: keywords and cells of every Python type,
read by the rules of a CSV cell, the options read by the engine's one reader with the batch
program's bounds and words, and the errors of a call, each naming what it is about."""

import datetime
import subprocess

import numpy as np
import pandas as pd
import pytest

import meltredox

BASALT = {"SiO2": 50.0, "TiO2": 1.5, "Al2O3": 15.0, "FeOT": 10.0, "MnO": 0.2, "MgO": 8.0,
          "CaO": 11.0, "Na2O": 2.5, "K2O": 0.5, "P2O5": 0.2, "H2O": 1.0, "P_kbar": 1.0,
          "DFMQ": 0.0}


def table(rows=2, **columns):
    frame = pd.DataFrame({name: [value] * rows for name, value in BASALT.items()})
    for name, value in columns.items():
        frame[name] = value
    return frame


@pytest.mark.parametrize("keywords, error, words", [
    # Booleans and dates are no numbers: numpy would take True for 1 and a date for its count.
    (dict(T_C=True), TypeError, "T_C must be numbers, not booleans: True"),
    (dict(T_C=[1200, np.bool_(False)]), TypeError, "T_C must be numbers, not booleans: False"),
    (dict(T_C=1200, Fe3Fet_Liq=True), TypeError, "Fe3Fet_Liq must be numbers, not booleans"),
    (dict(T_C=np.datetime64("2020-01-01")), TypeError, "T_C must be numbers, not numpy.datetime64"),
    (dict(T_C=np.array(["2020-01-01", "2020-01-02"], dtype="datetime64[D]")), TypeError,
     r"T_C must be numbers, not datetime64\[D\] values"),
    (dict(T_C=datetime.datetime(2020, 1, 1)), TypeError, "T_C must be numbers, not datetime"),
    (dict(T_C=1 + 2j), TypeError, "T_C must be numbers, not complex"),
    (dict(T_C=10**400), ValueError, "T_C: 1000.* is out of the range of a double"),
    # A text for every row is read as --set reads one: what Python's float() takes is no cell's.
    (dict(T_C="hot"), ValueError, "T_C: 'hot' is not a number"),
    (dict(T_C="1_200"), ValueError, "T_C: '1_200' is not a number"),
    (dict(T_C="١٢٠٠"), ValueError, "T_C: '١٢٠٠' is not a number"),
    (dict(T_C=[1200.0, 1300.0, 1400.0]), ValueError, "T_C= must be a number or 2 values"),
    (dict(T_C=1200, missing_as_zero="no"), TypeError, "missing_as_zero must be True or False, "
                                                       "not 'no'"),
    (dict(Olivine=88), TypeError, "unexpected keyword argument 'Olivine': it names no input "
                                  "column"),
    (dict(Temperature=1200), TypeError, "'Temperature': its unit is missing or not accepted"),
    (dict(T=1200), TypeError, "'T': its unit is missing or not accepted"),
])
def test_keywords_of_the_wrong_kind_raise_naming_the_keyword(keywords, error, words):
    with pytest.raises(error, match=words):
        meltredox.calculate(table(), **keywords)


def test_keywords_read_as_cells_refuse_their_rows_as_a_column_would():
    # What a cell of a column would refuse, a keyword's value for that row refuses, in the
    # keyword's name; a masked value is no value, whatever the mask hides.
    results = meltredox.calculate(table(4), T_C=["1200", " 1200 ", "1_200", None])
    assert list(results["error"]) == ["", "", 'keyword T_C: "1_200" is not a number',
                                      "keyword T_C: the temperature is empty"]
    assert results["Fe3_FeT_calc"].iloc[1] == results["Fe3_FeT_calc"].iloc[0]
    hidden = np.ma.masked_array([1200.0, 1.0], mask=[False, True])
    masked = meltredox.calculate(table(), T_C=hidden)
    assert masked["error"].iloc[1] == "keyword T_C: the temperature is empty"
    assert masked["Fe3_FeT_calc"].iloc[0] == results["Fe3_FeT_calc"].iloc[0]
    offsets = meltredox.calculate(table().drop(columns="DFMQ"), T_C=1200,
                                  offset=np.ma.masked_array([0.0, 9.0], mask=[False, True]))
    assert offsets["error"].iloc[1].startswith("nothing to compute: give an offset")
    # Every kind of number a keyword may be gives the same bits.
    for value in (1200, np.int32(1200), np.float32(1200.0), "1200", "1.2e3", 1200.0):
        same = meltredox.calculate(table(), T_C=value)
        assert same["Fe3_FeT_calc"].iloc[0] == results["Fe3_FeT_calc"].iloc[0], repr(value)


def test_cells_of_every_python_type_are_read_as_csv_cells():
    frame = table(7).drop(columns="SiO2").assign(T_C=1200.0)
    frame["SiO2"] = pd.Series([50.0, np.bool_(True), True, "١٢٠٠", "1_200",
                               datetime.datetime(2020, 1, 1), pd.NA], dtype=object)
    errors = list(meltredox.calculate(frame)["error"])
    assert errors[0] == ""
    assert errors[1:6] == ["column 14 (SiO2): True is not a number"] * 2 + [
        'column 14 (SiO2): "١٢٠٠" is not a number', 'column 14 (SiO2): "1_200" is not a number',
        "column 14 (SiO2): datetime.datetime(2020, 1, 1, 0, 0) is not a number"]
    assert errors[6] == ""  # missing: 0 wt%, with its warning
    dates = table(2).assign(T_C=1200.0, Fe3_FeT=pd.to_datetime(["2020-01-01", None]))
    refused = meltredox.calculate(dates.drop(columns="DFMQ"))
    assert refused["error"].iloc[0] == ('column 14 (Fe3_FeT): "2020-01-01T00:00:00.000000000" '
                                        'is not a number')
    assert refused["error"].iloc[1].startswith("nothing to compute")  # NaT: no value
    flags = meltredox.calculate(table(2).assign(T_C=1200.0, MgO=[True, False]))
    assert list(flags["error"]) == ["column 6 (MgO): True is not a number",
                                    "column 6 (MgO): False is not a number"]


@pytest.mark.parametrize("option, value, batch_option", [
    ("draws", 1048577, "--draws"),
    ("draws", -1, "--draws"),
    ("seed", 2**64, "--seed"),
    ("first_row", 8589934592, "--first-row"),
    ("models", "KC93", "--models"),
    ("jobs", 0, "-j"),
])
def test_options_have_the_batch_programs_bounds_and_words(option, value, batch_option,
                                                          batch_program, examples):
    run = subprocess.run([str(batch_program), batch_option, str(value),
                          str(examples / "melts.csv")], capture_output=True, text=True)
    assert run.returncode == 2
    words = run.stderr.strip().split(": ", 2)[2]
    with pytest.raises(ValueError) as raised:
        meltredox.calculate(meltredox.read_table(examples / "melts.csv"), **{option: value})
    assert str(raised.value) == f"{option}: {words}"


@pytest.mark.parametrize("keywords, error, words", [
    (dict(draws=True), TypeError, "draws must be a whole number, not True"),
    (dict(draws=10.0), TypeError, "draws must be a whole number, not 10.0"),
    (dict(seed="7"), TypeError, "seed must be a whole number"),
    (dict(jobs=2.0), TypeError, "jobs must be a whole number of threads or None"),
    (dict(models=[1, 2]), TypeError, "models must be a text"),
    (dict(draws=10, model_error="yes"), TypeError, "model_error must be True or False, not 'yes'"),
    (dict(model_error=False), ValueError, "model_error= says whether the draws add"),
    (dict(offset=0.0, buffer="IW"), ValueError, r"buffer: unknown buffer 'IW' \(accepted: FMQ"),
    (dict(offset=0.0, buffer=["FMQ", "QFM_Frost"]), ValueError, "buffer: unknown buffer"),
])
def test_options_of_the_wrong_type_or_bounds_name_the_keyword(keywords, error, words):
    with pytest.raises(error, match=words):
        meltredox.calculate(table(), T_C=1200, **keywords)


def test_the_last_rows_whose_draws_are_kept_apart():
    # The first row within the bound, the second beyond it: computed without draws, refused by
    # name with them, as the batch program refuses it.
    last = meltredox.calculate(table(), T_C=1200, first_row=8589934591)
    assert list(last["solver"]) == ["converged"] * 2
    drawn = meltredox.calculate(table(), T_C=1200, T_C_sd=20, draws=10, first_row=8589934591)
    assert drawn["solver"].iloc[0] == "converged" and drawn["error"].iloc[1] != ""


def test_model_error_goes_to_the_run_with_draws():
    for value in (True, False, np.True_):
        assert meltredox._table._settings(draws=10, model_error=value).model_error == bool(value)
    with_error = meltredox.calculate(table(), T_C=1200, T_C_sd=20, draws=50, model_error=True)
    assert with_error["Fe3_FeT_calc_sd"].iloc[0] > 0


def test_the_tools_own_words_for_the_calls_a_new_user_makes():
    # A dict of one melt's values is one melt, as its Series is.
    melt = {**BASALT, "T_C": 1200}
    one = meltredox.calculate(melt)
    assert isinstance(one, pd.Series)
    assert one["Fe3_FeT_calc"] == meltredox.calculate(pd.Series(melt))["Fe3_FeT_calc"]
    with pytest.raises(TypeError, match="calculate\\(\\) takes a DataFrame, a mapping"):
        meltredox.calculate(5)
    # A column name that is no text Python can encode (os.fsdecode's lone surrogates) is a
    # column like any other: passed through, as it is.
    odd = table(T_C=1200.0).drop(columns="TiO2").assign(**{"note\udc80": "x"})
    with pytest.warns(meltredox.TableNotice, match=r"column 14 \(note\\udc80\)"):
        kept = meltredox.calculate(odd)
    assert "note\udc80" in kept.columns and kept["solver"].iloc[0] == "converged"
    # A temperature whose name and unit disagree says which name each would have.
    with pytest.raises(ValueError, match=r"column 14 \(T_C \(K\)\): the name says °C and the unit "
                                         r"'K': name it T_K for K, or T_C for °C"):
        meltredox.calculate(table().assign(**{"T_C (K)": 1473.15}))
