"""meltredox.plot.validation on what the validation program writes: its residuals.csv from a sample
of the shipped experiments, drawn as the parity and residual panels, each model (or set) in its
colour and marker, the experiments outside a model's calibration open, the legend's statistics
those of the file."""

import re
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")

import matplotlib.colors as mcolors  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402
import pytest  # noqa: E402

import meltredox.plot  # noqa: E402
from conftest import ROOT  # noqa: E402

MODELS = ["Moretti2005", "KC91", "Borisov18", "ONeill18", "Putirka16"]
LABELS = {"Moretti2005": "Moretti 2005", "KC91": "Kress & Carmichael 1991",
          "Borisov18": "Borisov et al. 2018", "ONeill18": "O'Neill et al. 2018",
          "Putirka16": "Putirka 2016"}
COLOURS = {"Moretti2005": "#000000", "KC91": "#e69f00", "Borisov18": "#0072b2",
           "ONeill18": "#009e73", "Putirka16": "#cc79a7"}
GREYS = {"#4d4d4d", "#7f7f7f", "#a6a6a6"}
DLOG = "Δlog₁₀(Fe³⁺/Fe²⁺)\ncalculated − measured"
FE3_MEASURED, FE3_CALCULATED = "measured Fe³⁺/ΣFe (molar)", "calculated Fe³⁺/ΣFe (molar)"
DNNO_BINS = [-np.inf, -4, -2, -1, 0, 1, 2, 3, 4, 5, np.inf]


@pytest.fixture(scope="module")
def residuals_csv(tmp_path_factory):
    """The program's residuals.csv of up to 16 experiments of each set of the shipped file."""
    table = pd.read_csv(ROOT / "validation" / "experiments.csv", float_precision="round_trip")
    picked = table.groupby("set", group_keys=False).apply(
        lambda rows: rows.sample(min(len(rows), 16), random_state=7))
    folder = tmp_path_factory.mktemp("validation")
    picked.to_csv(folder / "sample.csv", index=False)
    done = subprocess.run([sys.executable, "-m", "meltredox.validate", str(folder / "sample.csv"),
                           "--out", str(folder / "out")], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return folder / "out" / "residuals.csv"


@pytest.fixture(scope="module")
def residuals(residuals_csv):
    return pd.read_csv(residuals_csv)


@pytest.fixture(autouse=True)
def close_figures():
    yield
    plt.close("all")


def points(ax):
    """{(colour, marker, open): (x, y)} of the points of a panel."""
    drawn = {}
    for line in ax.lines:
        if line.get_linestyle() != "None" or line.get_marker() in (None, "None", "none"):
            continue
        key = (mcolors.to_hex(line.get_color()), line.get_marker(),
               mcolors.to_hex(line.get_markerfacecolor()) == "#ffffff")
        assert key not in drawn, key
        drawn[key] = (np.asarray(line.get_xdata(), float), np.asarray(line.get_ydata(), float))
    return drawn


def trend_lines(ax):
    return [line for line in ax.lines
            if line.get_linestyle() != "None" and line.get_marker() == "o"]


def legend(figure):
    made = figure.axes[-1].get_legend()
    return made.get_title().get_text(), [t.get_text() for t in made.get_texts()]


STATISTICS = re.compile(r"^(.*): n = (\d+), bias ([+−]\d+\.\d+), RMS (\d+\.\d+)$")


def statistics(text):
    """(name, n, bias, RMS) of a legend entry."""
    name, n, bias, rms = STATISTICS.match(text).groups()
    return name, int(n), float(bias.replace("−", "-")), float(rms)


def expected(rows, column):
    values = rows[column].to_numpy(float)
    values = values[np.isfinite(values)]
    return len(values), values.mean(), np.sqrt(np.mean(values ** 2))


def sorted_pairs(x, y):
    return sorted(zip(np.round(x, 9), np.round(y, 9)))


def test_each_model_against_each_input_of_the_programs_file(residuals_csv, residuals, tmp_path):
    figure = meltredox.plot.validation(residuals_csv)
    panels = figure.axes[:-1]
    assert [ax.get_xlabel() for ax in panels] == [
        FE3_MEASURED, "ΔNNO of the experiment\n(this model's NNO, log units)", "T (K)",
        "SiO₂ (wt%, anhydrous)", "P (bar)", "H₂O (wt%)"]
    assert panels[0].get_ylabel() == FE3_CALCULATED
    assert panels[1].get_ylabel() == DLOG and panels[3].get_ylabel() == DLOG
    assert [ax.get_xscale() for ax in panels] == ["linear"] * 4 + ["log", "linear"]
    # The residual panels share one scale.
    assert len({ax.get_ylim() for ax in panels[1:]}) == 1
    assert figure.get_figwidth() == pytest.approx(7.0)  # two journal columns

    for ax, column in zip(panels, ["Fe3_FeT_meas", "DNNO", "T_K", "SiO2_anhydrous", "P_bar",
                                   "H2O"]):
        drawn = points(ax)
        y = "Fe3_FeT_calc" if column == "Fe3_FeT_meas" else "dlog_Fe3_Fe2"
        # One colour and one marker per model, filled inside its calibration and open outside.
        assert len({colour for colour, _, _ in drawn}) == len(MODELS)
        assert len({marker for _, marker, _ in drawn}) == len(MODELS)
        for model in MODELS:
            mine = residuals[residuals["model"] == model]
            (marker,) = {m for c, m, _ in drawn if c == COLOURS[model]}
            for opened in (False, True):
                rows = mine[mine["inside_calibration"] != opened]
                want = rows[np.isfinite(rows[column]) & np.isfinite(rows[y])]
                x, values = drawn.get((COLOURS[model], marker, opened), ([], []))
                shown = np.isfinite(x) & np.isfinite(values)
                assert sorted_pairs(x[shown], values[shown]) == \
                    sorted_pairs(want[column], want[y]), (model, column, opened)
    assert any(opened for _, _, opened in points(panels[2]))

    title, texts = legend(figure)
    assert "Δlog₁₀(Fe³⁺/Fe²⁺)" in title
    assert texts[-1] == "outside calibration"
    for model, text in zip(MODELS, texts):
        name, n, bias, rms = statistics(text)
        count, mean, root = expected(residuals[residuals["model"] == model], "dlog_Fe3_Fe2")
        assert (name, n) == (LABELS[model], count)
        assert bias == pytest.approx(mean, abs=0.005) and rms == pytest.approx(root, abs=0.005)
    figure.savefig(tmp_path / "validation.png")


def test_one_model_by_set_with_its_trend_as_the_program_draws_it(residuals):
    figure = meltredox.plot.validation(residuals, models=["KC91"], by="set", trend=True)
    panels = figure.axes[:-1]
    title, texts = legend(figure)
    assert title.startswith("Kress & Carmichael 1991:") and title.endswith("by set")
    kc91 = residuals[residuals["model"] == "KC91"]
    names = list(dict.fromkeys(kc91["set"]))
    main = [s for s in names if not s.startswith("out_")]
    apart = [s for s in names if s.startswith("out_")]
    assert main and apart
    entries = [statistics(text) for text in texts[:len(names)]]
    assert [name for name, _, _, _ in entries] == main + apart
    for name, n, bias, rms in entries:
        count, mean, root = expected(kc91[kc91["set"] == name], "dlog_Fe3_Fe2")
        assert n == count and bias == pytest.approx(mean, abs=0.005), name
    assert texts[len(names):] == ["outside calibration", "mean per bin, sets not named out_*"]

    # Each set has the colour and marker its legend entry shows; those shown apart are grey.
    made = figure.axes[-1].get_legend()
    # legendHandles before matplotlib 3.7
    handles = getattr(made, "legend_handles", None) or made.legendHandles
    handles = handles[:len(names)]
    styles = [(mcolors.to_hex(h.get_color()), h.get_marker()) for h in handles]
    assert len(set(styles)) == len(names)
    drawn = points(panels[1])
    for name, (colour, marker) in zip(main + apart, styles):
        assert (colour in GREYS) == name.startswith("out_"), name
        mine = kc91[(kc91["set"] == name) & np.isfinite(kc91["dlog_Fe3_Fe2"])]
        pairs = sum((sorted_pairs(*drawn[(colour, marker, opened)]) for opened in (False, True)
                     if (colour, marker, opened) in drawn), [])
        assert sorted(pairs) == sorted_pairs(mine["DNNO"], mine["dlog_Fe3_Fe2"]), name

    # The trend: the main sets' mean residual per bin of ΔNNO, of three experiments or more.
    assert not trend_lines(panels[0])
    (line,) = trend_lines(panels[1])
    rows = kc91[~kc91["set"].str.startswith("out_")].dropna(subset=["DNNO", "dlog_Fe3_Fe2"])
    groups = rows.groupby(pd.cut(rows["DNNO"], DNNO_BINS), observed=True)
    means = groups[["DNNO", "dlog_Fe3_Fe2"]].mean()[groups.size() >= 3]
    assert len(means) >= 3
    assert np.allclose(line.get_xdata(), means["DNNO"])
    assert np.allclose(line.get_ydata(), means["dlog_Fe3_Fe2"])
    assert all(len(trend_lines(ax)) == 1 for ax in panels[1:])


def test_a_parity_panel_per_model_and_the_fugacitys_residual(residuals):
    figure = meltredox.plot.validation(residuals, y="dFe3_FeT", x=[], parity="each")
    panels = figure.axes[:-1]
    assert [ax.get_title() for ax in panels] == [LABELS[m] for m in MODELS]
    assert len({(ax.get_xlim(), ax.get_ylim()) for ax in panels}) == 1
    for ax, model in zip(panels, MODELS):
        assert {colour for colour, _, _ in points(ax)} == {COLOURS[model]}
        (one_to_one,) = [line for line in ax.lines if line.get_linestyle() == "-"]
        assert list(one_to_one.get_xdata()) == list(one_to_one.get_ydata())
    title, texts = legend(figure)
    assert "ΔFe³⁺/ΣFe" in title
    # A fraction's residuals with three decimals.
    assert re.search(r"bias [+−]\d\.\d{3}, RMS \d\.\d{3}$", texts[0])

    figure = meltredox.plot.validation(residuals, y="dlogfO2", x="DNNO",
                                       models=["Moretti2005", "KC91"])
    parity, against = figure.axes[:-1]
    assert parity.get_xlabel() == "log fO₂ of the experiment (bar)"
    assert parity.get_ylabel() == "calculated log fO₂ (bar)"
    assert against.get_ylabel().startswith("Δlog fO₂ (log units)")
    ours = residuals[residuals["model"] == "Moretti2005"]
    x = np.concatenate([x for (colour, _, _), (x, _) in points(parity).items()
                        if colour == COLOURS["Moretti2005"]])
    assert sorted(x) == sorted(ours["logfO2_exp"][np.isfinite(ours["logfO2_calc"])])


def test_models_sets_and_the_ways_a_table_says_inside(residuals):
    figure = meltredox.plot.validation(residuals, x="H2O", parity=False, models="ONeill18",
                                       sets=["hydrous", "dry_highP"])
    (panel,) = figure.axes[:-1]
    wanted = residuals[(residuals["model"] == "ONeill18") &
                       residuals["set"].isin(["hydrous", "dry_highP"])]
    x = np.concatenate([x for x, _ in points(panel).values()])
    assert sorted(x) == sorted(wanted["H2O"])
    assert figure.get_figwidth() == pytest.approx(3.5)  # one panel, one column
    # Booleans, words and 0/1 read alike.
    opened = {}
    for inside in (residuals["inside_calibration"],
                   residuals["inside_calibration"].map({True: "yes", False: "no"}),
                   residuals["inside_calibration"].astype(int)):
        panel = meltredox.plot.validation(residuals.assign(inside_calibration=inside),
                                          x="T_K", parity=False).axes[0]
        opened[len(opened)] = sum(len(x) for (_, _, o), (x, _) in points(panel).items() if o)
    assert len(set(opened.values())) == 1
    assert opened[0] == (~residuals["inside_calibration"]).sum()


def set_styles(figure, count):
    """{legend name: (colour, marker)} of the first ``count`` legend entries."""
    made = figure.axes[-1].get_legend()
    handles = getattr(made, "legend_handles", None) or made.legendHandles
    texts = [t.get_text().split(":")[0] for t in made.get_texts()]
    return {text: (mcolors.to_hex(h.get_color()), h.get_marker())
            for text, h in list(zip(texts, handles))[:count]}


def test_a_sets_colour_and_marker_follow_its_name_not_the_table(residuals):
    whole = set_styles(meltredox.plot.validation(residuals, models="KC91", by="set"),
                       residuals["set"].nunique())
    # Fewer sets, in another order, one of them renamed: the others keep their styles, and a
    # set of another name has the same style however the rows are ordered.
    part = residuals[residuals["set"].isin(["hydrous", "out_slag", "dry_highP"])]
    part = part.assign(set=part["set"].replace("dry_highP", "my_runs"))
    styles = []
    for rows in (part, part.iloc[::-1]):
        figure = meltredox.plot.validation(rows, models="KC91", by="set")
        styles.append(set_styles(figure, 3))
        plt.close(figure)
    assert styles[0] == styles[1]
    assert styles[0]["hydrous"] == whole["hydrous"]
    assert styles[0]["out_slag"] == whole["out_slag"]
    assert styles[0]["my_runs"][0] not in GREYS
    assert styles[0]["my_runs"] not in whole.values()


@pytest.mark.parametrize(
    "change, keywords, message",
    [
        (lambda t: t.drop(columns="model"), {}, "no 'model' column"),
        (lambda t: t, {"y": "dlog_fe3_fe2"}, "no 'dlog_fe3_fe2' column"),
        (lambda t: t, {"x": "MgO"}, "no 'MgO' column"),
        (lambda t: t, {"models": "MELTS"}, "no residuals of MELTS"),
        (lambda t: t, {"sets": "no_such_set"}, "no residuals left"),
        (lambda t: t.assign(inside_calibration="maybe"), {}, "'maybe' is neither"),
        (lambda t: t, {"by": "colour"}, "by='colour'"),
        (lambda t: t, {"parity": "both"}, "parity='both'"),
        (lambda t: t.drop(columns="set"), {"by": "set"}, "need a 'set' column"),
        (lambda t: t, {"x": [], "parity": False}, "nothing to draw"),
    ],
)
def test_what_cannot_be_drawn_is_refused_by_name(residuals, change, keywords, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        meltredox.plot.validation(change(residuals), **keywords)
