"""The array calls and the one-melt call against the C++ library's one-melt call, bit for bit."""

import threading

import numpy as np
import pytest

import meltredox

OXIDES = ["SiO2", "TiO2", "Al2O3", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O"]
BASALT = dict(SiO2=50.0, TiO2=1.5, Al2O3=15.0, MnO=0.2, MgO=8.0, CaO=11.0, Na2O=2.5, K2O=0.5,
              P2O5=0.2, H2O=1.0)


def random_melts(rows, seed):
    """Melts across the model's range, with every tenth row refused for a different reason."""
    rng = np.random.default_rng(seed)
    melts = {
        "SiO2": rng.uniform(40, 78, rows), "TiO2": rng.uniform(0, 3, rows),
        "Al2O3": rng.uniform(10, 20, rows), "MnO": rng.uniform(0, 0.3, rows),
        "MgO": rng.uniform(0, 12, rows), "CaO": rng.uniform(0.5, 13, rows),
        "Na2O": rng.uniform(1, 5, rows), "K2O": rng.uniform(0, 5, rows),
        "P2O5": rng.uniform(0, 0.5, rows), "H2O": rng.uniform(0, 6, rows),
        "T_K": rng.uniform(1000, 1700, rows), "P_kbar": rng.uniform(0, 10, rows),
        "FeOT": rng.uniform(0.5, 14, rows), "Fe2O3": rng.uniform(0.1, 4, rows),
        "FeO": rng.uniform(0.5, 12, rows), "Fe3Fet": rng.uniform(0.02, 0.6, rows),
        "offset": rng.uniform(-4, 4, rows),
    }
    bad = np.arange(0, rows, 10)
    faults = [("SiO2", -1.0), ("T_K", 0.0), ("offset", 20.0), ("Fe3Fet", 1.2), ("Fe2O3", 0.0),
              ("P_kbar", 0.0005), ("H2O", np.nan), ("FeOT", np.inf)]
    for k, row in enumerate(bad):
        name, value = faults[k % len(faults)]
        melts[name][row] = value
    return melts


def reference_lines(kind, melts, buffer="FMQ"):
    """The melts as lines for the reference program, every number as an exact hexadecimal."""
    h = float.hex
    rows = len(melts["SiO2"])
    lines = []
    for i in range(rows):
        if kind == "split":
            head = f"split {buffer} {h(melts['offset'][i])} {h(melts['FeOT'][i])}"
        elif kind == "fugacity":
            head = f"fugacity {h(melts['Fe2O3'][i])} {h(melts['FeO'][i])}"
        else:
            head = f"fraction {h(melts['FeOT'][i])} {h(melts['Fe3Fet'][i])}"
        numbers = [melts["T_K"][i], melts["P_kbar"][i]] + [melts[name][i] for name in OXIDES]
        lines.append(head + " " + " ".join(h(float(x)) for x in numbers))
    return lines


def assert_bits_equal(results, reference_rows):
    """Every number of the array results equals the reference's bits (NaN where it is NaN)."""
    statuses = [row[0] for row in reference_rows]
    assert list(results["status"]) == statuses
    for column, name in enumerate(meltredox._arrays.RESULT_NAMES, start=1):
        expected = np.array([float.fromhex(row[column]) for row in reference_rows])
        got = results[name]
        both_nan = np.isnan(expected) & np.isnan(got)
        same = expected.view(np.int64) == got.view(np.int64)
        assert np.all(same | both_nan), f"{name} differs in rows {np.flatnonzero(~(same | both_nan))[:5]}"


def call(kind, melts, buffer="FMQ", jobs=None):
    oxides = {name: melts[name] for name in OXIDES}
    at = dict(T_K=melts["T_K"], P_kbar=melts["P_kbar"], jobs=jobs)
    if kind == "split":
        return meltredox.iron_split(**oxides, FeOT=melts["FeOT"], buffer=buffer,
                                    offset=melts["offset"], **at)
    if kind == "fugacity":
        return meltredox.oxygen_fugacity(**oxides, Fe2O3=melts["Fe2O3"], FeO=melts["FeO"], **at)
    return meltredox.oxygen_fugacity(**oxides, FeOT=melts["FeOT"], Fe3Fet=melts["Fe3Fet"], **at)


@pytest.mark.parametrize("kind, buffer", [("split", "NNO"), ("split", "FMQ"),
                                          ("fugacity", "FMQ"), ("fraction", "FMQ")])
def test_array_calls_give_the_libraries_bits_on_any_number_of_threads(reference, kind, buffer):
    # Enough rows that four threads each get a block of their own.
    melts = random_melts(12000, seed=len(kind) + len(buffer))
    expected = reference(reference_lines(kind, melts, buffer))
    for jobs in (1, 4, None):
        assert_bits_equal(call(kind, melts, buffer, jobs), expected)


def test_refused_rows_are_nan_with_the_reason_and_never_raise():
    melts = random_melts(80, seed=7)
    results = call("split", melts)
    refused = results["status"] == "invalid_input"
    assert refused.sum() >= 6
    assert np.all(np.isnan(results["fe2o3_wt"][refused]))
    assert np.all(results["error"][refused] != "")
    assert np.all(results["error"][~refused] == "")
    assert results["error"][0] == "SiO2 is negative"
    assert results["error"][10] == "the temperature must be above 0 K"
    assert results["error"][20] == "the offset is more than 15 log units from the buffer"


def test_arguments_broadcast_like_a_ufunc():
    temperatures = np.array([1400.0, 1500.0])[:, None]
    offsets = np.linspace(-2, 2, 5)
    grid = meltredox.iron_split(**BASALT, FeOT=10.0, T_K=temperatures, P_kbar=1.0, offset=offsets,
                                buffer=np.array(["NNO", "fmq"])[:, None])
    assert grid["fe3_fet"].shape == grid["status"].shape == (2, 5)
    for i, (temperature, buffer) in enumerate([(1400.0, "NNO"), (1500.0, "FMQ")]):
        for j, offset in enumerate(offsets):
            one = meltredox.calculate_melt(**BASALT, FeOT=10.0, T_K=temperature, P_kbar=1.0,
                                           buffer=buffer, offset=float(offset))
            assert grid["fe3_fet"][i, j] == one.fe3_fet
            assert grid["delta_fmq"][i, j] == one.delta_fmq

    scalar = meltredox.oxygen_fugacity(BASALT, Fe2O3=1.6, FeO=8.4, T_K=1473.15, P_kbar=1.0)
    assert scalar["delta_nno"].shape == ()
    assert scalar["status"] == "converged"


def test_melt_mapping_and_the_per_row_choice_of_iron():
    # Fe3Fet where it is given, Fe2O3 and FeO elsewhere.
    mixed = meltredox.oxygen_fugacity(BASALT, FeOT=10.0, Fe3Fet=[0.15, np.nan], Fe2O3=1.6,
                                      FeO=8.4, T_K=1473.15, P_kbar=1.0)
    fraction = meltredox.oxygen_fugacity(BASALT, FeOT=10.0, Fe3Fet=0.15, T_K=1473.15, P_kbar=1.0)
    split = meltredox.oxygen_fugacity(BASALT, Fe2O3=1.6, FeO=8.4, T_K=1473.15, P_kbar=1.0)
    assert mixed["log_fo2"][0] == fraction["log_fo2"]
    assert mixed["log_fo2"][1] == split["log_fo2"]


@pytest.mark.parametrize(
    "arguments, error, words",
    [
        (dict(FeOT=10.0, P_kbar=1.0), TypeError, "T_K"),
        (dict(FeOT=10.0, T_K=1473.0, P_kbar=1.0, buffer="IW"), ValueError, "unknown buffer"),
        (dict(FeOT=10.0, T_K=1473.0, P_kbar=1.0, jobs=0), ValueError, "jobs"),
        (dict(FeOT=[10.0, 9.0], T_K=[1473.0, 1400.0, 1300.0], P_kbar=1.0), ValueError,
         r"do not broadcast together: FeOT \(2,\), T_K \(3,\)"),
        (dict(FeOT=10.0, T_K=1473.0, P_kbar=1.0, jobs=True), TypeError, "jobs"),
        (dict(FeOT=10.0, T_K=1473.0, P_kbar=1.0, jobs="2"), TypeError, "jobs"),
        (dict(FeOT="ten", T_K=1473.0, P_kbar=1.0), ValueError, "FeOT must be numbers"),
        (dict(FeOT=[[10.0, 9.0], [8.0]], T_K=1473.0, P_kbar=1.0), ValueError, "FeOT"),
        (dict(FeOT=10.0, T_K=1473.0, P_kbar=1.0, buffer=np.ma.masked_array(["NNO", "FMQ"])),
         TypeError, "buffer cannot be a masked array"),
    ],
)
def test_calls_that_cannot_be_made_raise(arguments, error, words):
    with pytest.raises(error, match=words):
        meltredox.iron_split(BASALT, **arguments)


@pytest.mark.parametrize("value", [True, [True, False], [1.5, True], np.array([1, 0], dtype=bool),
                                   np.ma.masked_array([True, False], mask=[True, False])])
def test_booleans_are_refused_naming_the_argument(value):
    # numpy would take True for 1 wt%.
    with pytest.raises(TypeError, match="TiO2 must be numbers, not booleans"):
        meltredox.iron_split(BASALT | {"TiO2": value}, FeOT=10.0, T_K=1473.0, P_kbar=1.0)
    with pytest.raises(TypeError, match="Fe3Fet must be numbers, not booleans"):
        meltredox.oxygen_fugacity(BASALT, FeOT=10.0, Fe3Fet=value, T_K=1473.0, P_kbar=1.0)
    if value is True:
        for keyword in ("TiO2", "offset"):
            arguments = dict(BASALT, FeOT=10.0, T_K=1473.0, P_kbar=1.0, offset=0.0)
            arguments[keyword] = True
            with pytest.raises(TypeError, match=f"{keyword} must be a number"):
                meltredox.calculate_melt(**arguments)


def test_masked_values_are_values_not_given():
    masked = np.ma.masked_array
    at = dict(T_K=1473.15, P_kbar=1.0)
    plain = meltredox.iron_split(BASALT, FeOT=[10.0, 10.0, 10.0], T_K=[1473.15, 0.0, 1473.15],
                                 P_kbar=1.0)
    # A masked SiO2 is not analysed: never its hidden 1e9, never 0 wt%. A row with an earlier
    # problem keeps it.
    sio2 = masked([1e9, 1e9, 50.0], mask=[True, True, False])
    split = meltredox.iron_split(BASALT | {"SiO2": sio2}, FeOT=10.0, T_K=[1473.15, 0.0, 1473.15],
                                 P_kbar=1.0)
    assert list(split["error"]) == ["SiO2 is not given", "the temperature must be above 0 K", ""]
    assert np.isnan(split["fe2o3_wt"][0]) and split["fe2o3_wt"][2] == plain["fe2o3_wt"][2]
    # A masked iron, Fe3Fet, offset or temperature is NaN: not given in that row.
    rows = meltredox.iron_split(BASALT, FeOT=masked([10.0, 10.0], mask=[True, False]),
                                offset=masked([0.0, 9.0], mask=[False, True]), **at)
    assert rows["error"][0] == "FeOT is not given"
    assert rows["error"][1].startswith("nothing to compute: give an offset")
    fugacity = meltredox.oxygen_fugacity(BASALT, FeOT=10.0, Fe3Fet=masked([0.2, 0.9], mask=[0, 1]),
                                         Fe2O3=1.6, FeO=8.4, **at)
    assert fugacity["log_fo2"][1] == meltredox.oxygen_fugacity(BASALT, Fe2O3=1.6, FeO=8.4,
                                                               **at)["log_fo2"]
    hot = meltredox.iron_split(BASALT, FeOT=10.0, T_K=masked([1473.15, 5.0], mask=[0, 1]),
                               P_kbar=1.0)
    assert list(hot["error"]) == ["", "temperature is not given"]
    # Masks broadcast with their arrays, and a mask that hides nothing changes nothing.
    grid = meltredox.iron_split(BASALT | {"H2O": masked([[1.0], [2.0]], mask=[[False], [True]])},
                                FeOT=10.0, offset=[0.0, 1.0, 2.0], **at)
    assert (grid["error"][1] == "H2O is not given").all() and (grid["error"][0] == "").all()
    same = meltredox.iron_split(BASALT | {"SiO2": masked(50.0, mask=False)}, FeOT=10.0, **at)
    assert same["fe2o3_wt"] == meltredox.iron_split(BASALT, FeOT=10.0, **at)["fe2o3_wt"]


def test_melt_mappings_are_read_strictly():
    with pytest.raises(ValueError, match="SiO2_Liq"):
        meltredox.iron_split({"SiO2_Liq": 50.0}, FeOT=10.0, T_K=1473.0, P_kbar=1.0)
    with pytest.raises(TypeError, match="both"):
        meltredox.iron_split(BASALT, SiO2=49.0, FeOT=10.0, T_K=1473.0, P_kbar=1.0)
    with pytest.raises(TypeError, match="Fe2O3 and FeO"):
        meltredox.oxygen_fugacity(BASALT, FeO=8.0, T_K=1473.0, P_kbar=1.0)
    with pytest.raises(TypeError, match="melt must be a mapping"):
        meltredox.iron_split([50.0, 15.0], FeOT=10.0, T_K=1473.0, P_kbar=1.0)


def test_one_melt_call_and_its_repr():
    split = meltredox.calculate_melt(**BASALT, FeOT=10.0, T_K=1473.15, P_kbar=1.0, buffer="NNO",
                                     offset=0.0)
    assert split.status == "converged" and split.error == "" and split.computed
    # The worked example of the console: 1.62 Fe2O3, 8.38 FeO.
    assert round(split.fe2o3_wt, 2) == 1.62 and round(split.feo_wt, 2) == 8.38
    text = repr(split)
    assert text.startswith("MeltResult(iron split at NNO+0: converged after")
    assert "Fe₂O₃ 1.61916 wt%" in text and "ΔFMQ (this model's FMQ) 0.656569" in text

    refused = meltredox.calculate_melt(**BASALT, Fe2O3=0.0, FeO=8.4, T_K=1473.15, P_kbar=1.0)
    assert not refused.computed and np.isnan(refused.log_fo2)
    assert repr(refused) == (
        "MeltResult(oxygen fugacity: invalid_input: "
        "Fe2O3 is zero: the oxygen fugacity needs Fe2O3 and FeO)"
    )
    assert refused.as_dict()["status"] == "invalid_input"
    with pytest.raises(TypeError, match="unexpected keyword arguments \\['T_C'\\]"):
        meltredox.calculate_melt(**BASALT, FeOT=10.0, T_C=1200.0, P_kbar=1.0, offset=0.0)
    with pytest.raises(TypeError, match="number"):
        meltredox.calculate_melt(**BASALT, FeOT=[10.0, 9.0], T_K=1473.15, P_kbar=1.0, offset=0.0)


def test_concurrent_python_threads_get_their_own_results():
    melts = random_melts(5000, seed=11)
    alone = call("split", melts, jobs=2)
    results = [None] * 4

    def work(k):
        results[k] = call("split", melts, jobs=2)

    workers = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    for result in results:
        assert np.array_equal(result["fe3_fet"], alone["fe3_fet"], equal_nan=True)


def test_importing_the_package_leaves_matplotlib_and_dask_alone():
    import subprocess
    import sys

    code = ("import sys, meltredox; meltredox.calculate_melt(SiO2=50, FeOT=10, T_K=1473.15, "
            "P_kbar=1, offset=0); print(sorted(m for m in ('matplotlib', 'dask') if m in sys.modules))")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert done.stdout.strip() == "[]"
    assert meltredox.__version__.count(".") == 2
