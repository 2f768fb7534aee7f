"""calculate on DataFrames and read_table on CSV and Excel files."""

import warnings

import numpy as np
import pandas as pd
import pytest

import meltredox

LIQ = pd.DataFrame(
    {
        "Sample_ID": ["MI-1", "MI-2", "MI-3"],
        "SiO2_Liq": [50.0, 58.5, 75.0], "TiO2_Liq": [1.5, 0.9, 0.15],
        "Al2O3_Liq": [15.0, 17.0, 12.8], "FeOt_Liq": [10.0, 6.5, 1.4],
        "MnO_Liq": [0.2, 0.15, 0.05], "MgO_Liq": [8.0, 3.5, 0.2], "CaO_Liq": [11.0, 7.0, 0.9],
        "Na2O_Liq": [2.5, 3.5, 3.8], "K2O_Liq": [0.5, 1.5, 4.5], "P2O5_Liq": [0.2, 0.2, 0.03],
        "H2O_Liq": [1.0, 2.0, 4.0], "T_K": [1473.15, 1373.15, 1073.15], "P_kbar": [1.0, 2.0, 1.5],
        "DFMQ": [0.0, 1.0, 0.5],
    },
    index=pd.Index(["a", "b", "c"], name="analysis"),
)
RESULTS = ["Fe2O3_calc", "FeO_calc", "Fe3_FeT_calc", "DNNO_calc", "DFMQ_calc", "logfO2",
           "DQFM_Frost91", "DNNO_Frost91", "k_pol", "O_bridging", "O_nonbridging", "O_free",
           "OH", "structural_term", "K18", "K19", "K20", "K21", "solver", "warning", "error",
           "outside_calibration"]
OXIDES = ["SiO2", "TiO2", "Al2O3", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O"]


def same_bits(a, b):
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and bool(np.all((a.view(np.int64) == b.view(np.int64)) |
                                              (np.isnan(a) & np.isnan(b))))


def test_liq_table_in_result_table_out_with_its_index():
    results = meltredox.calculate(LIQ)
    assert results.index.equals(LIQ.index)
    assert list(results.columns) == list(LIQ.columns) + RESULTS
    pd.testing.assert_frame_equal(results[LIQ.columns], LIQ)
    assert list(results["solver"]) == ["converged"] * 3
    assert list(results["error"]) == [""] * 3
    # The same numbers as the array call on the same melts.
    arrays = meltredox.iron_split(
        **{oxide: LIQ[oxide + "_Liq"].to_numpy() for oxide in OXIDES}, FeOT=LIQ["FeOt_Liq"],
        T_K=LIQ["T_K"], P_kbar=LIQ["P_kbar"], buffer="FMQ", offset=LIQ["DFMQ"],
    )
    for column, name in [("Fe2O3_calc", "fe2o3_wt"), ("Fe3_FeT_calc", "fe3_fet"),
                         ("DNNO_calc", "delta_nno"), ("logfO2", "log_fo2"), ("OH", "hydroxyl"),
                         ("K21", "k21")]:
        assert same_bits(results[column], arrays[name]), column


def test_units_and_keywords_give_the_same_bits_as_columns():
    reference = meltredox.calculate(LIQ)
    in_other_units = LIQ.drop(columns=["T_K", "P_kbar"]).assign(
        **{"T (°C)": LIQ["T_K"] - 273.15, "P (MPa)": LIQ["P_kbar"] * 100}
    )
    converted = meltredox.calculate(in_other_units)
    # T_C + 273.15 and MPa / 100 need not give back T_K and P_kbar exactly: compare with the
    # same conversions done here.
    direct = meltredox.calculate(LIQ.assign(T_K=(LIQ["T_K"] - 273.15) + 273.15,
                                            P_kbar=(LIQ["P_kbar"] * 100) / 100))
    for column in RESULTS[:18]:
        assert same_bits(converted[column], direct[column]), column

    bare = LIQ.drop(columns=["T_K", "P_kbar", "H2O_Liq", "DFMQ"])
    by_keyword = meltredox.calculate(bare, T_K=LIQ["T_K"].to_numpy(), P_kbar=LIQ["P_kbar"],
                                     H2O=LIQ["H2O_Liq"].to_numpy(), offset=LIQ["DFMQ"])
    for column in RESULTS[:18]:
        assert same_bits(by_keyword[column], reference[column]), column
    # Scalars broadcast; the buffer of offset= is FMQ unless said otherwise, and may be per row.
    bare = bare.assign(H2O=1.0)
    at_nno = meltredox.calculate(bare, T_K=1473.15, P_kbar=1.0, offset=0.0, buffer="NNO")
    assert np.all(at_nno["DNNO_calc"] == 0.0)
    per_row = meltredox.calculate(bare, T_K=1473.15, P_kbar=1.0, offset=[0.0, 0.5, 0.0],
                                  buffer=["NNO", "FMQ", "nno"])
    assert list(per_row["DNNO_calc"][[0, 2]]) == [0.0, 0.0] and per_row["DFMQ_calc"].iloc[1] == 0.5
    assert per_row["Fe3_FeT_calc"].iloc[0] == at_nno["Fe3_FeT_calc"].iloc[0]


@pytest.mark.parametrize(
    "keywords, error, words",
    [
        (dict(T_K=1400.0), ValueError, r"column 13 \(T_K\) and keyword T_K both give T"),
        (dict(T_C=1200.0), ValueError, r"column 13 \(T_K\) and keyword T_C both give T"),
        (dict(Temperature=1200.0), TypeError, "unexpected keyword argument 'Temperature'"),
        (dict(buffer="NNO"), ValueError, "offset="),
        (dict(jobs=0), ValueError, "jobs"),
        (dict(models="KC93"), ValueError, "unknown redox model 'KC93'"),
    ],
)
def test_keywords_that_do_not_fit_raise(keywords, error, words):
    with pytest.raises(error, match=words):
        meltredox.calculate(LIQ, **keywords)
    with pytest.raises(ValueError, match="3 values"):
        meltredox.calculate(LIQ.drop(columns="H2O_Liq"), H2O=[1.0, 2.0])


def test_a_table_that_cannot_be_read_says_what_it_found_and_accepts():
    with pytest.raises(ValueError) as refused:
        meltredox.calculate(LIQ.drop(columns=["Al2O3_Liq", "T_K"]).rename(columns={"MgO_Liq": "MgO wt"}))
    text = str(refused.value)
    assert "no Al2O3 column (accepted: Al2O3, Al2O3_Liq, Al2O3 (wt%))" in text
    assert "no temperature column (accepted: T_K, T_C" in text
    assert "columns read: SiO2, TiO2, FeOT" in text and "not recognised: Sample_ID, MgO wt" in text
    with pytest.raises(ValueError, match="Fe3_FeT_calc"):
        meltredox.calculate(LIQ.assign(Fe3_FeT_calc=0.1))


def test_bad_rows_are_nan_with_their_reason_never_an_exception():
    bad = pd.concat([LIQ] * 2, ignore_index=True).astype({"SiO2_Liq": object, "T_K": float})
    bad.loc[0, "SiO2_Liq"] = "n.d."
    bad.loc[1, "SiO2_Liq"] = -1.0
    bad.loc[2, "T_K"] = np.nan
    bad.loc[3, "DFMQ"] = 40.0
    bad.loc[4, "SiO2_Liq"] = "nan"  # a word, not a number, as in the batch program
    results = meltredox.calculate(bad)
    errors = list(results["error"])
    assert errors[0] == 'column 2 (SiO2_Liq): "n.d." is not a number'
    assert errors[1] == "column 2 (SiO2_Liq): SiO2 is negative"
    assert errors[2] == "column 13 (T_K): the temperature is empty"
    assert "15 log units" in errors[3]
    assert errors[4] == 'column 2 (SiO2_Liq): "nan" is not a number'
    assert errors[5] == ""
    assert results.loc[:4, RESULTS[:18]].isna().all().all()
    assert list(results["solver"][:5]) == [""] * 5 and results["solver"][5] == "converged"
    # A text cell that is a number reads as the number.
    text = LIQ.astype({"SiO2_Liq": str})
    assert same_bits(meltredox.calculate(text)["Fe2O3_calc"], meltredox.calculate(LIQ)["Fe2O3_calc"])


def test_notices_warnings_models_and_the_empty_table():
    with pytest.warns(meltredox.TableNotice, match="no TiO2 column: taken as 0"):
        meltredox.calculate(LIQ.drop(columns="TiO2_Liq"))
    cold = meltredox.calculate(LIQ.assign(T_K=[1200.0, 800.0, 1000.0]))
    assert "typed in °C in a kelvin column?" in cold["warning"].iloc[1]
    with_models = meltredox.calculate(LIQ, models="KC91,Borisov18")
    assert {"Fe3_FeT_KC91", "Fe3_FeT_Borisov18"} <= set(with_models.columns)
    repeated = LIQ.set_axis(["x", "x", "y"])  # an index need not be unique
    assert list(meltredox.calculate(repeated).index) == ["x", "x", "y"]
    empty = meltredox.calculate(LIQ.iloc[:0])
    assert list(empty.columns) == list(LIQ.columns) + RESULTS and len(empty) == 0
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        meltredox.calculate(LIQ)  # a complete table is computed without a word


def test_fugacity_tables_of_both_kinds():
    split = LIQ.drop(columns=["FeOt_Liq", "DFMQ"]).assign(Fe2O3=[1.6, 1.5, 0.5], FeO=[8.4, 5.15, 0.95])
    fraction = LIQ.drop(columns="DFMQ").assign(Fe3Fet_Liq=[0.15, 0.2, 0.3])
    for table in (split, fraction):
        results = meltredox.calculate(table)
        assert list(results["solver"]) == ["converged"] * 3
        assert np.all(np.isfinite(results["DFMQ_calc"]))
    by_array = meltredox.oxygen_fugacity(
        **{oxide: fraction[oxide + "_Liq"].to_numpy() for oxide in OXIDES},
        FeOT=fraction["FeOt_Liq"], Fe3Fet=fraction["Fe3Fet_Liq"], T_K=fraction["T_K"],
        P_kbar=fraction["P_kbar"],
    )
    assert same_bits(meltredox.calculate(fraction)["logfO2"], by_array["log_fo2"])


def test_read_table_csv_semicolons_and_excel(tmp_path, examples):
    melts = meltredox.read_table(examples / "melts.csv")
    assert melts["sample"].iloc[7] == "melt inclusion, olivine-hosted"
    assert melts["SiO2"].dtype == np.float64 and np.isnan(melts["Fe2O3"].iloc[0])
    reference = meltredox.calculate(melts)

    european = tmp_path / "melts_semicolon.csv"
    text = melts.to_csv(sep=";", index=False).replace(".", ",")
    european.write_text("# exported from a spreadsheet\n\n" + text, encoding="utf-8")
    from_semicolons = meltredox.read_table(european)
    pd.testing.assert_frame_equal(from_semicolons, melts.assign(sample=from_semicolons["sample"]))

    workbook = tmp_path / "melts.xlsx"
    with pd.ExcelWriter(workbook, engine="openpyxl") as writer:
        pd.DataFrame({"note": ["not this one"]}).to_excel(writer, sheet_name="notes", index=False)
        melts.to_excel(writer, sheet_name="glasses", index=False)
    from_excel = meltredox.read_table(workbook, sheet="glasses")
    # Excel keeps whole numbers as integers; the results are the same.
    pd.testing.assert_frame_equal(meltredox.calculate(from_excel)[RESULTS], reference[RESULTS])
    assert list(meltredox.read_table(workbook).columns) == ["note"]

    with_words = tmp_path / "words.csv"
    with_words.write_text("SiO2,Al2O3,MgO,CaO,Na2O,FeOT,T_K,P_kbar,DFMQ\n"
                          "50,15,8,11,2.5,10,1473.15,1,0\nNA,15,8,11,2.5,10,1473.15,1,0\n")
    table = meltredox.read_table(with_words)
    # "NA" is text, as the batch program reads it: not a number, and its row says so.
    assert table["SiO2"].dtype == np.float64 and np.isnan(table["SiO2"].iloc[1])
    assert list(table["read_error"]) == ["", 'column 1 (SiO2): "NA" is not a number']
    assert meltredox.calculate(table)["error"].iloc[1] == 'column 1 (SiO2): "NA" is not a number'
    with pytest.raises(ValueError, match="no sheets"):
        meltredox.read_table(with_words, sheet="x")
    # A row of the wrong width keeps its place and its cells, and is refused as the batch
    # program refuses it; the rows around it are computed.
    for bad_line, words in (("50,15,8,11,2.5,10,1473.15,1\n", "the row has 8 cells, the header 9"),
                            ("50,15,8,11,2.5,10,1473.15,1,0,7\n", "the row has 10 cells")):
        broken = tmp_path / "broken.csv"
        broken.write_text(with_words.read_text() + "# note\n" + bad_line)
        computed = meltredox.calculate(meltredox.read_table(broken))
        assert len(computed) == 3 and computed["error"].iloc[2] == words + (
            "" if "header" in words else ", the header 9")
        assert computed["solver"].iloc[0] == "converged"

    # Samples named "#1" and "#2" are comment lines, as in the batch program, named in a notice.
    hashed = tmp_path / "hashed.csv"
    hashed.write_text("sample,SiO2,Al2O3,MgO,CaO,Na2O,FeOT,T_K,P_kbar,DFMQ\n"
                      "#1,50,15,8,11,2.5,10,1473.15,1,0\n#2,50,15,8,11,2.5,10,1473.15,1,0\n"
                      "S3,50,15,8,11,2.5,10,1473.15,1,0\n")
    with pytest.warns(meltredox.TableNotice, match=r"hashed.csv: lines 2 and 3 begin with '#'"):
        assert len(meltredox.read_table(hashed)) == 1


def test_any_number_of_threads_gives_the_same_table():
    rng = np.random.default_rng(3)
    rows = 20000
    big = LIQ.sample(rows, replace=True, random_state=1).reset_index(drop=True)
    big["DFMQ"] = rng.uniform(-3, 3, rows)
    big["T_K"] = rng.uniform(700, 1600, rows)  # some cold enough for a warning
    big.loc[rng.choice(rows, 50, replace=False), "SiO2_Liq"] = -1.0
    big = big.astype({"MgO_Liq": object})
    big.loc[rng.choice(rows, 50, replace=False), "MgO_Liq"] = "bdl"
    one = meltredox.calculate(big, jobs=1)
    assert (one["error"] != "").sum() >= 90 and (one["warning"] != "").sum() > 1000
    for jobs in (3, 8, None):
        pd.testing.assert_frame_equal(meltredox.calculate(big, jobs=jobs), one, check_exact=True)


@pytest.mark.parametrize("separator", [",", ";", "\t"])
def test_read_table_rounds_every_number_as_the_batch_program(tmp_path, separator):
    rng = np.random.default_rng(len(separator))
    values = np.concatenate([rng.uniform(0, 100, 500), 10.0 ** rng.uniform(-300, 300, 500)])
    texts = [repr(v) for v in values]
    if separator != ",":
        texts = [t.replace(".", ",") if "e" not in t else t for t in texts]
    path = tmp_path / "numbers.csv"
    path.write_text("SiO2" + separator + "MgO\n" + "".join(f"{t}{separator}inf\n" for t in texts))
    table = meltredox.read_table(path)
    assert same_bits(table["SiO2"],
                     [meltredox._core.parse_number(t.replace(",", ".")) for t in texts])
    assert same_bits(table["SiO2"], values)
    # A word, not a number.
    assert np.isnan(table["MgO"]).all() and set(table["read_error"]) == {
        'column 2 (MgO): "inf" is not a number'}


def test_read_table_keeps_the_columns_it_does_not_read_as_text(tmp_path):
    path = tmp_path / "ids.csv"
    path.write_text("sample,SiO2,Al2O3,FeOT,MgO,CaO,Na2O,T_C,P_kbar,DFMQ,Cr2O3_Liq,SiO2_sd\n"
                    "007,50,15,10,8,11,2.5,1200,1,0,0.05,0.5\n"
                    "12345678901234567890,50,15,10,8,11,2.5,1200,1,0,,n.d.\n")
    table = meltredox.read_table(path)
    # As the batch program passes them through: the identifiers keep their digits.
    assert list(table["sample"]) == ["007", "12345678901234567890"]
    assert table["Cr2O3_Liq"].iloc[0] == "0.05" and np.isnan(table["Cr2O3_Liq"].iloc[1])
    assert table["SiO2"].dtype == np.float64 and table["T_C"].dtype == np.float64
    # An uncertainty keeps a cell that is no number: only draws read it, and refuse its row.
    assert list(table["SiO2_sd"]) == [0.5, "n.d."]
    assert meltredox.calculate(table, draws=10)["error"].iloc[1] == \
        'column 12 (SiO2_sd): "n.d." is not a number'
    # A table of results read back has the model's columns as numbers, its texts as text.
    results = tmp_path / "results.csv"
    meltredox.calculate(table, models="KC91").to_csv(results, index=False)
    again = meltredox.read_table(results)
    assert again["Fe3_FeT_calc"].dtype == np.float64 and again["Fe3_FeT_KC91"].dtype == np.float64
    assert again["solver"].iloc[0] == "converged" and again["sample"].iloc[0] == "007"


def test_a_workbook_is_read_by_the_rules_of_a_csv(tmp_path):
    openpyxl = pytest.importorskip("openpyxl")
    header = ["sample", "SiO2", "Al2O3", "FeOT", "MgO", "CaO", "Na2O", "T_C", "P_kbar", "DFMQ"]
    rows = [["007", 50, 15, 10, 8, 11, 2.5, 1200, 1, 0],
            ["NA silica", "NA", 15, 10, 8, 11, 2.5, 1200, 1, 0],
            ["n/a offset", 50.5, 15, 10, 8, 11, 2.5, 1200, 1, "n/a"],
            [None] * 10,  # a blank row, skipped as a blank line is
            ["last", 50, 15.0, 10, 8, 11, 2.5, 1200, 1, 1]]
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append([None] * 10)  # above the header: skipped
    for row in [header, *rows]:
        sheet.append(row)
    book.save(tmp_path / "melts.xlsx")
    text = "\n".join(",".join("" if v is None else str(v) for v in row) for row in [header, *rows])
    (tmp_path / "melts.csv").write_text(text + "\n")

    from_book = meltredox.read_table(tmp_path / "melts.xlsx")
    from_text = meltredox.read_table(tmp_path / "melts.csv")
    # The same text, the same frame and the same answer: NA and n/a refuse their rows, as CSV
    # cells do, rather than being read as empty (an offset that is not there would switch the
    # row to its iron state).
    pd.testing.assert_frame_equal(from_book, from_text)
    errors = list(meltredox.calculate(from_book)["error"])
    assert errors == ["", 'column 2 (SiO2): "NA" is not a number',
                      'column 10 (DFMQ): "n/a" is not a number', ""]

    # A repeated header is kept, and the table refused as the batch program refuses a CSV's.
    sheet["C2"] = "SiO2"
    book.save(tmp_path / "twice.xlsx")
    twice = meltredox.read_table(tmp_path / "twice.xlsx")
    assert list(twice.columns[:3]) == ["sample", "SiO2", "SiO2"]
    with pytest.raises(ValueError, match=r"column 2 \(SiO2\) and column 3 \(SiO2\) both give SiO2"):
        meltredox.calculate(twice)


def test_the_python_door_says_what_the_engine_says_of_qfm_and_of_a_column_in_percent():
    table = pd.DataFrame({"SiO2": [50.0] * 3, "Al2O3": 15.0, "MgO": 8.0, "CaO": 11.0,
                          "Na2O": 2.5, "FeOT": 10.0, "T_K": 1473.15, "P_kbar": 1.0})
    with pytest.warns(meltredox.TableNotice, match="this model's FMQ .*not Frost's"):
        meltredox.calculate(table, buffer="QFM", offset=0.0)
    # A Fe3+/ΣFe column judged whole: its percentages refused, the fraction before them named.
    with pytest.warns(meltredox.TableNotice, match=r"holds percentages from row 1 on \(36\), but "
                                                   r"row 0 before it"):
        results = meltredox.calculate(table.assign(Fe3_FeT=[0.8, 36.0, 41.0]))
    assert results["error"].tolist()[1:] == [
        "column 9 (Fe3_FeT): Fe3+/ΣFe is 36: a percentage? Fe3+/ΣFe is a fraction (36 % is 0.36)",
        "column 9 (Fe3_FeT): Fe3+/ΣFe is 41: a percentage? Fe3+/ΣFe is a fraction (41 % is 0.41)"]
