"""The tables new users bring, through calculate and read_table: the same warnings, notices and
refusals as the batch program gives them, in Python's terms."""

import warnings

import numpy as np
import pandas as pd
import pytest

import meltredox

BASALT = {"SiO2": 50.0, "TiO2": 1.5, "Al2O3": 15.0, "MnO": 0.2, "MgO": 8.0, "CaO": 11.0,
          "Na2O": 2.5, "K2O": 0.5, "P2O5": 0.2, "H2O": 1.0}


def melts(rows=1, **columns):
    frame = pd.DataFrame({name: [value] * rows for name, value in BASALT.items()})
    for name, value in columns.items():
        frame[name] = value
    return frame


def notices(call):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    return result, [str(w.message) for w in caught if w.category is meltredox.TableNotice]


def test_draws_without_uncertainties_and_their_other_spellings_are_said():
    table = melts(FeOT=10.0, T_C=1200.0, P_kbar=1.0, DFMQ=0.0)
    _, said = notices(lambda: meltredox.calculate(table, draws=50))
    assert any("draws are asked for, but the table gives no uncertainty" in n for n in said)
    spelled = table.assign(SiO2_1sd=0.5, T_C_std=20.0, MgO_sigma=0.1)
    results, said = notices(lambda: meltredox.calculate(spelled, draws=200))
    assert results["Fe3_FeT_calc_sd"].iloc[0] > 0
    assert any("did you mean MgO_sd" in n for n in said)


def test_doubtful_rows_are_computed_with_their_reasons():
    table = pd.concat([
        melts(FeOT=10.0, T_C=1200.0, P_kbar=2000.0, DFMQ=0.0),             # bar in kbar
        melts(FeOT=10.2, Fe2O3=1.6, FeO=8.4, T_C=1200.0, P_kbar=1.0),       # two iron analyses
        melts(FeOT=10.0, T_C=1100.0, P_kbar=0.001, DFMQ=0.0).assign(H2O=3.0),  # wet at 1 bar
    ], ignore_index=True)
    results = meltredox.calculate(table)
    assert list(results["solver"]) == ["converged"] * 3
    assert results["warning"][0] == ("P = 2000 kbar is above the model's range (up to 30 kbar): "
                                     "typed in MPa or bar?")
    assert results["warning"][1].endswith("differ by 3.5 %: the calculation uses Fe2O3 and FeO")
    assert "above its solubility at 0.001 kbar and 1100 °C" in results["warning"][2]


def test_look_alikes_and_output_names_are_refused():
    table = melts(FeOT=10.0, T_C=1200.0, P_kbar=1.0, DFMQ=0.0).rename(
        columns={"K2O": "K20", "TiO2": "Ti02"})
    with pytest.raises(ValueError) as refused:
        meltredox.calculate(table)
    assert "column 8 (K20) has the name of an output column" in str(refused.value)
    assert "did you mean TiO2, with the letter O, not the digit 0?" in str(refused.value)
    _, said = notices(lambda: meltredox.calculate(table.rename(columns={"K20": "K2O",
                                                                        "Ti02": "TiO"})))
    assert any("column 2 (TiO) is not read: did you mean TiO2?" in n for n in said)


def test_the_python_tools_zero_and_percentages():
    table = melts(3, FeOt_Liq=10.0, Fe3Fet_Liq=[0.0, 0.0, 22.0], T_C=1200.0, P_kbar=1.0,
                  DFMQ=[0.5, np.nan, np.nan])
    results, said = notices(lambda: meltredox.calculate(table))
    assert results["solver"][0] == "converged"
    assert results["warning"][0] == ""  # no unused Fe3_FeT: there is none
    assert "Fe3+/ΣFe is 0, which is read as not given" in results["error"][1]
    assert "Fe3+/ΣFe is 22: a percentage? Fe3+/ΣFe is a fraction" in results["error"][2]
    assert ("2 rows have a Fe3+/ΣFe of 0, read as not given (the Python tools write 0 where a "
            "table has no value)") in said


def test_frost_buffers_and_an_absolute_fugacity():
    table = melts(2, FeOT=10.0, T_C=1200.0, P_kbar=1.0)
    frost = meltredox.calculate(table, offset=0.5, buffer="QFM_Frost91")
    assert frost["DQFM_Frost91"].to_numpy() == pytest.approx(0.5, abs=1e-12)
    nno = meltredox.calculate(table, offset=[0.5, np.nan], buffer=["NNO_Frost91", "FMQ"])
    assert nno["DNNO_Frost91"][0] == pytest.approx(0.5, abs=1e-12)
    assert nno["error"][1] != ""
    absolute = meltredox.calculate(table.assign(logfO2_exp=-8.3))
    assert absolute["logfO2"].to_numpy() == pytest.approx(-8.3, abs=1e-12)
    # An input of an output's name keeps it; the result is named _calc.
    same_name = meltredox.calculate(table.assign(logfO2=-8.3))
    assert same_name["logfO2_calc"].to_numpy() == pytest.approx(-8.3, abs=1e-12)
    with pytest.raises(ValueError, match="QFM_Frost91"):
        meltredox.calculate(table, offset=0.5, buffer="QFM_Frost")


def test_a_series_is_one_melt_and_a_keyword_series_goes_by_its_index():
    table = melts(3, FeOT=10.0, T_C=[1100.0, 1200.0, 1300.0], P_kbar=1.0, DFMQ=0.0)
    table.index = ["a", "b", "c"]
    whole = meltredox.calculate(table)
    one = meltredox.calculate(table.loc["b"])
    assert isinstance(one, pd.Series) and one.name == "b"
    assert one["Fe2O3_calc"] == whole.loc["b", "Fe2O3_calc"]
    shuffled = table["T_C"].iloc[::-1]
    aligned = meltredox.calculate(table.drop(columns="T_C"), T_C=shuffled)
    assert list(aligned["Fe2O3_calc"]) == list(whole["Fe2O3_calc"])
    with pytest.raises(ValueError, match="T_C= is a Series whose index is not the table's"):
        meltredox.calculate(table.drop(columns="T_C"),
                            T_C=pd.Series([1200.0] * 3, index=[0, 1, 2]))


def test_read_table_reads_windows_exports_and_knows_a_workbook(tmp_path, examples):
    text = (examples / "melts.csv").read_text(encoding="utf-8").replace("T_C", "T (°C)")
    (tmp_path / "utf8.csv").write_text(text, encoding="utf-8")
    (tmp_path / "excel.csv").write_bytes(text.encode("cp1252"))
    (tmp_path / "unicode.txt").write_bytes(text.encode("utf-16"))
    reference = meltredox.read_table(tmp_path / "utf8.csv")
    for name in ("excel.csv", "unicode.txt"):
        table, said = notices(lambda: meltredox.read_table(tmp_path / name))
        pd.testing.assert_frame_equal(table, reference)
        assert said and "the input is" in said[0]
    # A workbook saved under a text file's name is read as the workbook it is.
    pytest.importorskip("openpyxl")
    reference.to_excel(tmp_path / "melts.xlsx", index=False)
    (tmp_path / "saved_as.csv").write_bytes((tmp_path / "melts.xlsx").read_bytes())
    pd.testing.assert_frame_equal(meltredox.read_table(tmp_path / "saved_as.csv"),
                                  meltredox.read_table(tmp_path / "melts.xlsx"))
