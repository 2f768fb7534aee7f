"""The plots draw the computed data and save as PNG and SVG without a display."""

import matplotlib

matplotlib.use("Agg")

import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402
import pytest  # noqa: E402

import meltredox  # noqa: E402
import meltredox.plot  # noqa: E402

MELTS = pd.DataFrame(
    {
        "sample": ["basalt", "andesite"],
        "SiO2_Liq": [50.0, 58.5], "TiO2_Liq": [1.5, 0.9], "Al2O3_Liq": [15.0, 17.0],
        "FeOt_Liq": [10.0, 6.5], "MnO_Liq": [0.2, 0.15], "MgO_Liq": [8.0, 3.5],
        "CaO_Liq": [11.0, 7.0], "Na2O_Liq": [2.5, 3.5], "K2O_Liq": [0.5, 1.5],
        "P2O5_Liq": [0.2, 0.2], "H2O_Liq": [1.0, 2.0], "T_K": [1473.15, 1373.15],
        "P_kbar": [1.0, 2.0], "DFMQ": [0.5, 1.0],
    }
)


def saved(ax, tmp_path, name):
    """The figure saves as a PNG and as an SVG without a display."""
    png, svg = tmp_path / (name + ".png"), tmp_path / (name + ".svg")
    ax.figure.savefig(png)
    ax.figure.savefig(svg)
    assert png.read_bytes().startswith(b"\x89PNG\r\n")
    assert b"<svg" in svg.read_bytes()[:1000]


def test_ferric_curve_draws_the_iron_split_of_each_melt(tmp_path):
    offsets = np.linspace(-2.0, 2.0, 9)
    measured = pd.DataFrame({"DFMQ": [-1.0, 0.0, 1.0], "Fe3Fet": [0.1, 0.15, 0.2]})
    ax = meltredox.plot.ferric_curve(MELTS, offsets=offsets, measured=measured)
    curves, points = ax.lines[:2], ax.lines[2]
    for k, line in enumerate(curves):
        assert line.get_label() == MELTS["sample"][k]
        row = MELTS.iloc[k]
        expected = meltredox.iron_split(
            SiO2=row.SiO2_Liq, TiO2=row.TiO2_Liq, Al2O3=row.Al2O3_Liq, FeOT=row.FeOt_Liq,
            MnO=row.MnO_Liq, MgO=row.MgO_Liq, CaO=row.CaO_Liq, Na2O=row.Na2O_Liq,
            K2O=row.K2O_Liq, P2O5=row.P2O5_Liq, H2O=row.H2O_Liq, T_K=row.T_K, P_kbar=row.P_kbar,
            buffer="FMQ", offset=offsets,
        )
        assert np.array_equal(line.get_xdata(), offsets)
        assert np.array_equal(line.get_ydata(), expected["fe3_fet"])
        assert np.all(np.diff(line.get_ydata()) > 0)  # more oxidised with the offset
    assert np.array_equal(points.get_xdata(), measured["DFMQ"])
    assert np.array_equal(points.get_ydata(), measured["Fe3Fet"])
    assert ax.get_xlabel().startswith("ΔFMQ")
    saved(ax, tmp_path, "curve")


def test_ferric_curve_of_one_melt_against_nno_with_conditions_as_keywords(tmp_path):
    melt = MELTS.drop(columns=["T_K", "P_kbar"]).iloc[0]
    ax = meltredox.plot.ferric_curve(melt, buffer="NNO", offsets=[-1.0, 0.0, 1.0], T_K=1473.15,
                                     P_kbar=1.0, measured=([0.0], [0.15]))
    at_nno = meltredox.calculate(MELTS.iloc[[0]].drop(columns="DFMQ"), buffer="NNO", offset=0.0)
    assert ax.lines[0].get_ydata()[1] == at_nno["Fe3_FeT_calc"].iloc[0]
    assert ax.get_xlabel().startswith("ΔNNO")
    saved(ax, tmp_path, "curve_nno")


def test_ferric_curve_sets_the_published_models_beside_this_one(tmp_path):
    offsets = np.linspace(-1.0, 1.0, 5)
    ax = meltredox.plot.ferric_curve(MELTS.iloc[[0]], offsets=offsets, models=["kc91", "ONeill18"])
    labels = [line.get_label() for line in ax.lines]
    assert labels == ["basalt", "basalt, KC91", "basalt, ONeill18"]
    at = meltredox.calculate(MELTS.iloc[[0] * 5].reset_index(drop=True).drop(columns="DFMQ"),
                             offset=offsets, models="KC91,ONeill18")
    assert np.array_equal(ax.lines[1].get_ydata(), at["Fe3_FeT_KC91"].to_numpy())
    assert np.array_equal(ax.lines[2].get_ydata(), at["Fe3_FeT_ONeill18"].to_numpy())
    assert ax.lines[1].get_color() == ax.lines[0].get_color()
    assert ax.lines[1].get_linestyle() == "--"
    assert len(meltredox.plot.ferric_curve(MELTS.iloc[[0]], offsets=offsets, models="all").lines) == 5
    with pytest.raises(ValueError, match="KC93"):
        meltredox.plot.ferric_curve(MELTS.iloc[[0]], offsets=offsets, models=["KC93"])
    saved(ax, tmp_path, "curve_models")


def test_oxygen_species_draws_each_melts_oxygen(tmp_path):
    results = meltredox.calculate(MELTS)
    ax = meltredox.plot.oxygen_species(results)
    assert len(ax.containers) == 4
    for container, column in zip(ax.containers, ["O_bridging", "O_nonbridging", "O_free", "OH"]):
        heights = [bar.get_height() for bar in container]
        assert heights == list(results[column])
    assert [t.get_text() for t in ax.get_xticklabels()] == ["basalt", "andesite"]
    assert ax.get_yscale() == "log"
    # The melts themselves are computed first.
    again = meltredox.plot.oxygen_species(MELTS, log=False)
    assert [bar.get_height() for bar in again.containers[0]] == list(results["O_bridging"])
    saved(ax, tmp_path, "species")


def test_plot_arguments_that_do_not_fit_raise():
    with pytest.raises(ValueError, match="labels"):
        meltredox.plot.ferric_curve(MELTS, labels=["one"])
    with pytest.raises(ValueError, match="buffer"):
        meltredox.plot.ferric_curve(MELTS, buffer="IW")
