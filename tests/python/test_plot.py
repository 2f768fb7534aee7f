"""The figures draw the computed data, tell the models apart, carry the error bars, name the unit
and the buffer on their axes, mark what lies outside a calibration, keep a long legend off the
axes, and save as PNG and SVG without a display."""

import matplotlib

matplotlib.use("Agg")

import matplotlib.colors as mcolors  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402
import pytest  # noqa: E402
from matplotlib.container import ErrorbarContainer  # noqa: E402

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
MODELS = ["KC91", "Borisov18", "ONeill18", "Putirka16"]


@pytest.fixture(autouse=True)
def close_figures():
    yield
    plt.close("all")


@pytest.fixture(scope="module")
def inclusions(examples):
    """The example melt inclusions (three with XANES, one split at a given ΔFMQ) with their
    draws and every model."""
    table = meltredox.read_table(examples / "melt_inclusions_with_errors.csv")
    return table, meltredox.calculate(table, draws=400, seed=7, models="all")


def saved(ax, tmp_path, name):
    """The figure saves as a PNG and as an SVG without a display."""
    png, svg = tmp_path / (name + ".png"), tmp_path / (name + ".svg")
    ax.figure.savefig(png)
    ax.figure.savefig(svg)
    assert png.read_bytes().startswith(b"\x89PNG\r\n")
    assert b"<svg" in svg.read_bytes()[:1000]


def errorbars(ax):
    return [c for c in ax.containers if isinstance(c, ErrorbarContainer)]


def bar_ends(container, axis):
    """The lower and upper ends of a container's error bars along ``axis`` (0: x, 1: y)."""
    lines = container.lines[2]
    index = 0 if container.has_xerr and axis == 0 else (1 if container.has_xerr else 0)
    segments = np.array(lines[index].get_segments())
    return segments[:, 0, axis], segments[:, 1, axis]


def legend_texts(ax):
    return [t.get_text() for t in ax.get_legend().get_texts()]


def colour(artist):
    return mcolors.to_hex(artist.get_color())


def opened(container):
    """Whether a container's points are drawn open (white inside)."""
    return mcolors.to_hex(container.lines[0].get_markerfacecolor()) == "#ffffff"


def test_ferric_curve_draws_the_iron_split_of_each_melt(tmp_path):
    offsets = np.linspace(-2.0, 2.0, 9)
    measured = pd.DataFrame({"DFMQ": [-1.0, 0.0, 1.0], "Fe3Fet": [0.1, 0.15, 0.2]})
    ax = meltredox.plot.ferric_curve(MELTS, offsets=offsets, measured=measured)
    curves = ax.lines[:2]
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
    assert colour(curves[0]) != colour(curves[1])
    (points,) = errorbars(ax)
    assert np.array_equal(points.lines[0].get_xdata(), measured["DFMQ"])
    assert np.array_equal(points.lines[0].get_ydata(), measured["Fe3Fet"])
    assert not points.has_xerr and not points.has_yerr  # no uncertainties given
    # Points of no melt drawn: black, named once.
    assert colour(points.lines[0]) == "#000000" and "measured" in legend_texts(ax)
    assert ax.get_xlabel() == "ΔFMQ (this model's FMQ), log units"
    assert ax.get_ylabel() == "Fe³⁺/ΣFe (molar)"
    saved(ax, tmp_path, "curve")


def test_ferric_curve_reaches_every_measured_point():
    # Points at +3.4 and +6 (one with its bar to +6.3) lay beyond the curves' default end, +3.
    measured = pd.DataFrame({"DFMQ": [-1.0, 3.4, 6.0], "DFMQ_sd": [0.1, 0.1, 0.3],
                             "Fe3Fet": [0.1, 0.4, 0.6]})
    for given in (measured, (measured["DFMQ"], measured["Fe3Fet"])):
        ax = meltredox.plot.ferric_curve(MELTS, measured=given)
        x = ax.lines[0].get_xdata()
        assert x[0] == -3.0 and x[-1] >= 6.3 and x[-1] <= 7.0
        assert np.allclose(np.diff(x), 0.05)
        assert ax.get_xlim()[1] >= x[-1]
    x = meltredox.plot.ferric_curve(MELTS, measured=measured[:1]).lines[0].get_xdata()
    assert np.array_equal(x, np.linspace(-3.0, 3.0, 121))  # points within: the usual range
    low = pd.DataFrame({"DFMQ": [-4.2], "Fe3Fet": [0.05]})
    assert meltredox.plot.ferric_curve(MELTS, measured=low).lines[0].get_xdata()[0] <= -4.2


def test_ferric_curve_of_one_melt_against_nno_with_conditions_as_keywords(tmp_path):
    melt = MELTS.drop(columns=["T_K", "P_kbar"]).iloc[0]
    ax = meltredox.plot.ferric_curve(melt, buffer="NNO", offsets=[-1.0, 0.0, 1.0], T_K=1473.15,
                                     P_kbar=1.0, measured=([0.0], [0.15], [0.2], [0.02]))
    at_nno = meltredox.calculate(MELTS.iloc[[0]].drop(columns="DFMQ"), buffer="NNO", offset=0.0)
    assert ax.lines[0].get_ydata()[1] == at_nno["Fe3_FeT_calc"].iloc[0]
    assert ax.get_xlabel() == "ΔNNO (this model's NNO), log units"
    (points,) = errorbars(ax)
    assert [e.tolist() for e in bar_ends(points, 0)] == [[-0.2], [0.2]]
    assert np.allclose(bar_ends(points, 1), [[0.13], [0.17]])
    saved(ax, tmp_path, "curve_nno")


def test_ferric_curve_gives_each_published_model_its_colour_and_each_melt_a_line_style(tmp_path):
    offsets = np.linspace(-1.0, 1.0, 5)
    ax = meltredox.plot.ferric_curve(MELTS, offsets=offsets, models="all")
    labels = [line.get_label() for line in ax.lines]
    assert labels == [f"{melt}{suffix}" for melt in MELTS["sample"]
                      for suffix in [""] + [f", {m}" for m in MODELS]]
    at = meltredox.calculate(MELTS.iloc[[1] * 5].reset_index(drop=True).drop(columns="DFMQ"),
                             offset=offsets, models="all")
    for k, model in enumerate(MODELS):
        assert np.array_equal(ax.lines[6 + k].get_ydata(), at[f"Fe3_FeT_{model}"].to_numpy())
    basalt, andesite = ax.lines[:5], ax.lines[5:]
    assert len({colour(line) for line in basalt}) == 5
    assert [colour(line) for line in basalt] == [colour(line) for line in andesite]
    assert {line.get_linestyle() for line in basalt} != {line.get_linestyle() for line in andesite}
    # One entry per model and one per melt, not one per curve.
    assert legend_texts(ax) == ["Moretti 2005", "Kress & Carmichael 1991", "Borisov et al. 2018",
                                "O'Neill et al. 2018", "Putirka 2016", "basalt", "andesite",
                                "this model's own error, 16–84 %"]
    one = meltredox.plot.ferric_curve(MELTS.iloc[[0]], offsets=offsets, models=["kc91"])
    assert [line.get_label() for line in one.lines] == ["basalt", "basalt, KC91"]
    assert one.get_legend().get_title().get_text() == "basalt"
    with pytest.raises(ValueError, match="KC93"):
        meltredox.plot.ferric_curve(MELTS.iloc[[0]], offsets=offsets, models=["KC93"])
    saved(ax, tmp_path, "curve_models")


def test_ferric_curve_takes_a_result_frame_as_measured_points(inclusions, tmp_path):
    table, results = inclusions
    results = results.assign(outside_calibration=["", "KC91", "Moretti2005;ONeill18", ""])
    ax = meltredox.plot.ferric_curve(table, offsets=np.linspace(-1, 3, 9), measured=results)
    points = errorbars(ax)
    curves = {line.get_label(): colour(line) for line in ax.lines[:4]}
    drawn = {}
    for container in points:
        line = container.lines[0]
        for x, y in zip(line.get_xdata(), line.get_ydata()):
            drawn[(x, y)] = (colour(line), opened(container), container)
    for k, row in results.iterrows():
        # Measured Fe3+/ΣFe where the row has one (MI-1 to 3), computed where not (MI-4).
        y = row.Fe3_FeT if not np.isnan(row.Fe3_FeT) else row.Fe3_FeT_calc
        point_colour, is_open, container = drawn[(row.DFMQ_calc, y)]
        assert point_colour == curves[row["sample"]]
        assert is_open == (k == 2)  # outside this model's calibration only for MI-3
        assert container.has_xerr and container.has_yerr
    mi4 = drawn[(results.DFMQ_calc[3], results.Fe3_FeT_calc[3])][2]
    low, high = bar_ends(mi4, 0)
    assert low[0] == results["DFMQ_calc_p16"][3] and high[0] == results["DFMQ_calc_p84"][3]
    assert "16th–84th percentile" in ax.get_legend().get_title().get_text()
    assert "outside calibration" in legend_texts(ax)
    # Without draws the bars are the uncertainties given with the measurements.
    plain = meltredox.calculate(table)
    ax = meltredox.plot.ferric_curve(table, offsets=[0.0, 1.0], measured=plain)
    ends = [bar_ends(c, 1) for c in errorbars(ax) if c.has_yerr]
    assert any(np.isclose(high[0] - low[0], 0.04) for low, high in ends)  # ±0.02 XANES
    saved(ax, tmp_path, "curve_measured")


def test_a_long_legend_goes_beside_the_axes_which_keep_their_size():
    melts = MELTS.iloc[[0, 1] * 15].reset_index(drop=True)
    melts["sample"] = [f"melt inclusion {k + 1}" for k in range(30)]
    short = meltredox.plot.ferric_curve(melts.iloc[:3], offsets=[0.0, 1.0])
    long = meltredox.plot.ferric_curve(melts, offsets=[0.0, 1.0])
    widths = []
    for ax in (short, long):
        ax.figure.canvas.draw()
        box, legend = ax.get_window_extent(), ax.get_legend().get_window_extent()
        widths.append(box.width / ax.figure.dpi)
        if ax is short:
            assert legend.y0 >= box.y1 - 1  # above the axes
        else:
            assert legend.x0 >= box.x1  # to their right
            assert legend.y0 >= 0 and legend.y1 <= ax.figure.bbox.height  # and all of it seen
    assert widths[1] > 0.9 * widths[0]
    assert len(legend_texts(long)) == 30 + 1  # the melts and the band


def test_results_draw_each_analysis_with_its_error_bars(inclusions, tmp_path):
    _, results = inclusions
    results = results.assign(outside_calibration=["", "Moretti2005", "KC91", ""])
    ax = meltredox.plot.results(results)
    assert [t.get_text() for t in ax.get_xticklabels()] == list(results["sample"])
    assert ax.get_ylabel() == "ΔFMQ (this model's FMQ), log units"
    computed = [c for c in errorbars(ax) if colour(c.lines[0]) == "#000000"]
    points = {x: (y, c) for c in computed
              for x, y in zip(c.lines[0].get_xdata(), c.lines[0].get_ydata())}
    assert sorted(points) == [0, 1, 2, 3]
    for k in range(4):
        y, container = points[k]
        assert y == results["DFMQ_calc"][k]
        assert opened(container) == (k == 1)
        low, high = bar_ends(container, 1)
        row = list(container.lines[0].get_xdata()).index(k)
        # matplotlib draws y - (y - p16): the percentile to its last bits or so.
        assert (low[row], high[row]) == pytest.approx(
            (results["DFMQ_calc_p16"][k], results["DFMQ_calc_p84"][k]), rel=1e-13, abs=1e-13)
    texts = legend_texts(ax)
    assert "calculated, 16th–84th percentile of the draws" in texts
    assert "outside calibration" in texts
    # MI-4's ΔFMQ was given (1.0 ± 0.3): drawn beside the computed one.
    (given,) = [c for c in errorbars(ax) if c not in computed]
    assert given.lines[0].get_ydata().tolist() == [1.0]
    assert np.allclose(bar_ends(given, 1), [[0.7], [1.3]])
    assert "measured ±1σ" in texts
    saved(ax, tmp_path, "results")


@pytest.mark.parametrize(
    "y, x, errors, ylabel, legend",
    [
        ("Fe3_FeT", None, "sd", "Fe³⁺/ΣFe (molar)", "calculated, ±1 sd of the draws"),
        ("logfO2", "MgO", "p2.5-p97.5", "log fO₂ (fO₂ in bar)",
         "calculated, 2.5th–97.5th percentile of the draws"),
        ("DQFM_Frost91", "T_C", "p16-p84", "ΔQFM (Frost 1991), log units", "calculated"),
        ("Fe3_FeT_KC91", None, None, "Fe³⁺/ΣFe (molar)", "Kress & Carmichael 1991"),
    ],
)
def test_results_of_any_quantity_against_any_column(inclusions, y, x, errors, ylabel, legend):
    table, results = inclusions
    ax = meltredox.plot.results(results, y=y, x=x, errors=errors, measured=False)
    assert ax.get_ylabel() == ylabel
    assert legend_texts(ax)[0] == legend
    (container,) = errorbars(ax)
    column = {"Fe3_FeT": "Fe3_FeT_calc"}.get(y, y)
    line = container.lines[0]
    finite = results[column].notna().to_numpy()
    assert np.array_equal(line.get_ydata(), results[column].to_numpy()[finite])
    if x is not None:
        assert np.array_equal(line.get_xdata(), table[x].to_numpy()[finite])
        assert ax.get_xlabel() == {"MgO": "MgO (wt%)", "T_C": "T (°C)"}[x]
        # An input drawn on x carries the uncertainty given with it.
        low, high = bar_ends(container, 0)
        assert np.allclose(high - low, 2 * table[x + "_sd"].to_numpy()[finite])
    if errors == "sd":
        low, high = bar_ends(container, 1)
        assert np.allclose((high - low) / 2, results["Fe3_FeT_calc_sd"])
    assert container.has_yerr == (y in ("Fe3_FeT", "logfO2"))


def test_results_compute_melts_first_and_refuse_what_they_cannot_draw(inclusions):
    table, _ = inclusions
    ax = meltredox.plot.results(table, y="Fe3_FeT", draws=50)
    assert errorbars(ax)[0].has_yerr
    plain = meltredox.plot.results(MELTS, y="DFMQ")
    assert not errorbars(plain)[0].has_yerr  # no draws, no bars
    assert legend_texts(plain)[0] == "calculated"
    results = meltredox.calculate(MELTS)
    with pytest.raises(ValueError, match="no column 'Fe3_FeT_KC91'"):
        meltredox.plot.results(results, y="Fe3_FeT_KC91")
    with pytest.raises(ValueError, match="errors="):
        meltredox.plot.results(results, errors="p5-p95")
    with pytest.raises(TypeError, match="already a result"):
        meltredox.plot.results(results, T_K=1400.0)


def test_models_set_the_five_side_by_side(inclusions, examples, tmp_path):
    melts = meltredox.read_table(examples / "melts.csv").iloc[:4]
    results = meltredox.calculate(melts, models="all").assign(
        outside_calibration=["", "KC91", "", "Borisov18;Putirka16"])
    ax = meltredox.plot.models(results)
    assert ax.get_ylabel() == "Fe³⁺/ΣFe (molar)"  # each row is split at a given fO2
    points = errorbars(ax)
    by_colour = {}
    for container in points:
        line = container.lines[0]
        by_colour.setdefault((colour(line), line.get_marker()), []).append(container)
    assert len(by_colour) == 5  # five colours, five markers
    assert len({c for c, _ in by_colour}) == 5 and len({m for _, m in by_colour}) == 5
    for model in ["calc"] + MODELS:
        column = f"Fe3_FeT_{model}"
        found = [c for c in points if set(c.lines[0].get_ydata()) & set(results[column])]
        ys = sorted(y for c in found for y in c.lines[0].get_ydata())
        assert ys == sorted(results[column])
        for container in found:
            for y in container.lines[0].get_ydata():
                row = int(np.flatnonzero(results[column].to_numpy() == y)[0])
                expected = model in results["outside_calibration"][row].split(";")
                assert opened(container) == expected
    # The grey range spans the five models of each row.
    ranges = [p for p in ax.patches]
    grid = results[[f"Fe3_FeT_{m}" for m in ["calc"] + MODELS]].to_numpy()
    assert np.allclose([p.get_y() for p in ranges], grid.min(axis=1))
    assert np.allclose([p.get_height() for p in ranges], np.ptp(grid, axis=1))
    assert legend_texts(ax)[:5] == ["Moretti 2005", "Kress & Carmichael 1991",
                                    "Borisov et al. 2018", "O'Neill et al. 2018", "Putirka 2016"]
    saved(ax, tmp_path, "models")

    # Inclusions with measured Fe3+/ΣFe: each model's fO2, against Frost's QFM.
    _, with_draws = inclusions
    ax = meltredox.plot.models(with_draws)
    assert ax.get_ylabel() == "ΔQFM (Frost 1991), log units"
    kc91 = [c for c in errorbars(ax) if colour(c.lines[0]) == colour(points[1].lines[0])]
    shown = sorted(y for c in errorbars(ax) for y in c.lines[0].get_ydata())
    assert set(with_draws["DQFM_Frost91_KC91"].dropna()) <= set(shown)
    assert kc91
    fe3 = meltredox.plot.models(with_draws, y="Fe3_FeT")
    own = [c for c in errorbars(fe3) if colour(c.lines[0]) == "#000000"]
    assert own[0].has_yerr  # this model's draws
    assert "16th–84th percentile" in legend_texts(fe3)[0]
    # The measured Fe3+/ΣFe as a line across each group.
    assert sorted(s[0][1] for s in fe3.collections[-1].get_segments()) == sorted(
        with_draws["Fe3_FeT"].dropna())


def test_models_of_many_analyses_wrap_into_rows_of_a_page(examples, tmp_path):
    # 40 analyses made a strip 19 in wide: now rows of a page, each analysis drawn once.
    melts = meltredox.read_table(examples / "melts.csv")
    melts = melts.iloc[np.arange(40) % len(melts)].reset_index(drop=True)
    melts["sample"] = [f"S{k}" for k in range(40)]
    results = meltredox.calculate(melts, models="all")
    ax = meltredox.plot.models(results, y="Fe3_FeT")
    figure = ax.figure
    assert figure.get_figwidth() <= 7.0
    rows = figure.axes
    assert len(rows) == 4 and rows[0] is ax
    names = [t.get_text() for a in rows for t in a.get_xticklabels()]
    assert names == list(melts["sample"])
    shown = sorted(y for a in rows for c in errorbars(a) for y in c.lines[0].get_ydata()
                   if np.isfinite(y))
    expected = results[[f"Fe3_FeT_{m}" for m in ["calc"] + MODELS]].to_numpy().ravel()
    assert shown == sorted(expected[np.isfinite(expected)])
    assert rows[1].get_shared_y_axes().joined(rows[0], rows[1])
    assert ax.get_legend() is not None and all(a.get_legend() is None for a in rows[1:])
    saved(ax, tmp_path, "models_wrapped")
    # A few analyses stay one strip, and a given Axes takes them all.
    assert len(meltredox.plot.models(results.iloc[:6]).figure.axes) == 1
    _, given = plt.subplots()
    assert meltredox.plot.models(results, ax=given) is given and len(given.get_xticks()) == 40


def test_models_need_the_published_models(examples):
    plain = meltredox.calculate(MELTS)
    with pytest.raises(ValueError, match='models="all"'):
        meltredox.plot.models(plain)
    with pytest.raises(ValueError, match="y="):
        meltredox.plot.models(meltredox.calculate(MELTS, models="all"), y="MgO")
    # Melts are computed with every model first.
    assert len(errorbars(meltredox.plot.models(MELTS))) >= 5


def test_oxygen_species_draws_each_melts_oxygen(tmp_path):
    results = meltredox.calculate(MELTS)
    ax = meltredox.plot.oxygen_species(results)
    assert len(ax.containers) == 4
    for container, column in zip(ax.containers, ["O_bridging", "O_nonbridging", "O_free", "OH"]):
        heights = [bar.get_height() for bar in container]
        assert heights == list(results[column])
    assert len({mcolors.to_hex(c.patches[0].get_facecolor()) for c in ax.containers}) == 4
    assert [t.get_text() for t in ax.get_xticklabels()] == ["basalt", "andesite"]
    assert ax.get_yscale() == "log"
    # The melts themselves are computed first.
    again = meltredox.plot.oxygen_species(MELTS, log=False)
    assert [bar.get_height() for bar in again.containers[0]] == list(results["O_bridging"])
    saved(ax, tmp_path, "species")


def test_figures_draw_into_the_callers_axes_and_leave_its_size():
    figure, (left, right) = plt.subplots(1, 2, figsize=(8, 3))
    assert meltredox.plot.ferric_curve(MELTS, offsets=[0.0, 1.0], ax=left) is left
    assert meltredox.plot.results(MELTS, ax=right) is right
    assert tuple(figure.get_size_inches()) == (8, 3)


def test_plot_arguments_that_do_not_fit_raise():
    with pytest.raises(ValueError, match="labels"):
        meltredox.plot.ferric_curve(MELTS, labels=["one"])
    with pytest.raises(ValueError, match="buffer"):
        meltredox.plot.ferric_curve(MELTS, buffer="IW")
    with pytest.raises(ValueError, match="no DFMQ column"):
        meltredox.plot.ferric_curve(MELTS, measured=pd.DataFrame({"Fe3Fet": [0.1]}))
    with pytest.raises(ValueError, match="3 arrays"):
        meltredox.plot.ferric_curve(MELTS, measured=([0.0], [0.1], [0.2]))


def test_ferric_curve_shades_this_models_own_error():
    offsets = np.linspace(-2.0, 2.0, 9)
    ax = meltredox.plot.ferric_curve(MELTS.iloc[:1], offsets=offsets)
    (band,) = ax.collections
    assert band.get_label().endswith(", own error 68 %")
    melt = MELTS.drop(columns="DFMQ").iloc[[0] * len(offsets)].reset_index(drop=True)
    own = meltredox.model_error_intervals(melt, buffer="FMQ", offset=offsets)["Moretti2005"]
    # The band's outline holds the 16th and 84th percentiles, about the curve.
    vertices = band.get_paths()[0].vertices
    curve = ax.lines[0].get_ydata()
    assert np.all(own["p16"].to_numpy() < curve) and np.all(curve < own["p84"].to_numpy())
    for y in own["p16"].tolist() + own["p84"].tolist():
        assert np.isclose(vertices[:, 1], y).any()
    assert "this model's own error, 16–84 %" in legend_texts(ax)
    assert not meltredox.plot.ferric_curve(MELTS.iloc[:1], offsets=offsets, band=False).collections
