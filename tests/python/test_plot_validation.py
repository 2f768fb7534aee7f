"""The validation's residual figure: a panel per input and the calculated against the measured
Fe3+/ΣFe, each model in its colour and marker, the experiments outside a model's calibration
open, and each model's count, bias and RMS residual in the legend."""

import matplotlib

matplotlib.use("Agg")

import matplotlib.colors as mcolors  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import pandas as pd  # noqa: E402
import pytest  # noqa: E402

import meltredox.plot  # noqa: E402

# Two experiments, each computed by two models, as the validation program writes them.
RESIDUALS = pd.DataFrame(
    {
        "model": ["Moretti2005", "Moretti2005", "KC91", "KC91"],
        "set": ["dry_1bar", "hydrous", "dry_1bar", "hydrous"],
        "dlog_fe3_fe2": [0.10, -0.30, 0.20, 0.40],
        "dfe3_fet": [0.01, -0.03, 0.02, 0.05],
        "dlogfO2": [0.4, -1.2, 0.8, 1.6],
        "T_K": [1473.0, 1323.0, 1473.0, 1323.0],
        "P_bar": [1.0, 2000.0, 1.0, 2000.0],
        "SiO2": [50.0, 70.0, 50.0, 70.0],
        "H2O": [0.0, 5.0, 0.0, 5.0],
        "DNNO_exp": [0.0, 1.0, 0.0, 1.0],
        "Fe3_FeT_meas": [0.15, 0.30, 0.15, 0.30],
        "Fe3_FeT_calc": [0.16, 0.27, 0.17, 0.35],
        "inside_calibration": ["true", "true", "true", "false"],
    }
)


@pytest.fixture(autouse=True)
def close_figures():
    yield
    plt.close("all")


def points(ax):
    """(colour, marker, open, x, y) of each set of points on a panel."""
    return [(mcolors.to_hex(line.get_color()), line.get_marker(),
             mcolors.to_hex(line.get_markerfacecolor()) == "#ffffff",
             list(line.get_xdata()), list(line.get_ydata()))
            for line in ax.lines if line.get_marker() not in (None, "None", "none")]


def test_validation_draws_each_models_residuals_against_each_input(tmp_path):
    path = tmp_path / "residuals.csv"
    RESIDUALS.to_csv(path, index=False)
    figure = meltredox.plot.validation(path)
    panels, key = figure.axes[:-1], figure.axes[-1]
    assert [ax.get_xlabel() for ax in panels] == [
        "measured Fe³⁺/ΣFe (molar)", "T (K)", "P (bar)", "SiO₂ (wt%)", "H₂O (wt%)",
        "ΔNNO of the experiment\n(this model's NNO), log units"]
    assert panels[0].get_ylabel() == "calculated Fe³⁺/ΣFe (molar)"
    assert {ax.get_ylabel() for ax in panels[1:]} == {"Δlog(Fe³⁺/Fe²⁺), calc. − meas."}
    temperature = points(panels[1])
    # Moretti's two experiments filled; KC91's inside its calibration filled, the other open.
    assert sorted(temperature) == sorted([
        ("#000000", "o", False, [1473.0, 1323.0], [0.10, -0.30]),
        ("#e69f00", "s", False, [1473.0], [0.20]),
        ("#e69f00", "s", True, [1323.0], [0.40]),
    ])
    parity = panels[0]
    one_to_one = [line for line in parity.lines if line.get_marker() in (None, "None", "none")]
    assert one_to_one and list(one_to_one[0].get_xdata()) == list(one_to_one[0].get_ydata())
    texts = [t.get_text() for t in key.get_legend().get_texts()]
    assert texts == ["Moretti 2005: n = 2, bias −0.10, RMS 0.22",
                     "Kress & Carmichael 1991: n = 2, bias +0.30, RMS 0.32",
                     "outside calibration"]
    assert figure.get_figwidth() == pytest.approx(7.0)  # two journal columns
    figure.savefig(tmp_path / "validation.png")


def test_validation_chooses_residual_inputs_models_and_sets():
    figure = meltredox.plot.validation(RESIDUALS, y="dfe3_fet", x=["SiO2"], parity=False,
                                       models=["KC91"], sets="hydrous")
    (panel,) = figure.axes[:-1]
    assert panel.get_ylabel() == "ΔFe³⁺/ΣFe, calc. − meas."
    assert points(panel) == [("#e69f00", "s", True, [70.0], [0.05])]
    texts = [t.get_text() for t in figure.axes[-1].get_legend().get_texts()]
    assert texts[0] == "Kress & Carmichael 1991: n = 1, bias +0.050, RMS 0.050"
    # Booleans and 0/1 read like the words.
    for inside in ([True, True, True, False], [1, 1, 1, 0]):
        table = RESIDUALS.assign(inside_calibration=inside)
        panel = meltredox.plot.validation(table, x="T_K", parity=False).axes[0]
        assert [opened for _, _, opened, _, _ in points(panel)].count(True) == 1


@pytest.mark.parametrize(
    "change, keywords, message",
    [
        (lambda t: t.drop(columns="model"), {}, "no 'model' column"),
        (lambda t: t, {"y": "dlog_fe2"}, "no 'dlog_fe2' column"),
        (lambda t: t, {"x": "MgO"}, "no 'MgO' column"),
        (lambda t: t, {"models": "ONeill18"}, "no residuals of ONeill18"),
        (lambda t: t, {"sets": "dry_highP"}, "no residuals left"),
        (lambda t: t.assign(inside_calibration="maybe"), {}, "'maybe' is neither"),
    ],
)
def test_validation_refuses_what_it_cannot_draw(change, keywords, message):
    with pytest.raises(ValueError, match=message):
        meltredox.plot.validation(change(RESIDUALS), **keywords)
