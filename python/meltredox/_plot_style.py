"""The look shared by the figures of meltredox.plot: a journal's column width, a colour-blind-safe
palette (Okabe & Ito 2008), one colour and one marker per model, and a legend that leaves the
axes their size however long it grows.
"""

import contextlib

import matplotlib.pyplot as plt
from matplotlib.lines import Line2D

# A journal's single column is about 3.5 in wide; the fonts are sized to be read there in print.
COLUMN_WIDTH = 3.5
# A page's text width (two columns): a figure of many analyses wraps into rows of it.
PAGE_WIDTH = 7.0
HEIGHT = 2.4
FONT_SIZE = 8.0
SMALL_FONT_SIZE = 7.0

RC = {
    "font.size": FONT_SIZE,
    "axes.labelsize": FONT_SIZE,
    "axes.titlesize": FONT_SIZE,
    "axes.linewidth": 0.6,
    "legend.fontsize": SMALL_FONT_SIZE,
    "legend.title_fontsize": SMALL_FONT_SIZE,
    "lines.linewidth": 1.2,
    "lines.markersize": 4.5,
    "errorbar.capsize": 1.5,
    "xtick.labelsize": SMALL_FONT_SIZE,
    "ytick.labelsize": SMALL_FONT_SIZE,
}

# Okabe & Ito's colours; their yellow is left out, too pale for a line on white.
BLACK, ORANGE, SKY_BLUE, GREEN, BLUE, VERMILLION, PURPLE = (
    "#000000", "#E69F00", "#56B4E9", "#009E73", "#0072B2", "#D55E00", "#CC79A7")
# Measured points and the range of the models, which are neither a model nor a melt.
GREY = "#7F7F7F"

# The project's own model first, then the published ones as the result columns name them.
THIS_MODEL = "Moretti2005"
MODEL_NAMES = {
    THIS_MODEL: "Moretti 2005",
    "KC91": "Kress & Carmichael 1991",
    "Borisov18": "Borisov et al. 2018",
    "ONeill18": "O'Neill et al. 2018",
    "Putirka16": "Putirka 2016",
}
# Colour and marker both tell the models apart, so a print in grey still does.
MODEL_COLOURS = {THIS_MODEL: BLACK, "KC91": ORANGE, "Borisov18": BLUE, "ONeill18": GREEN,
                 "Putirka16": PURPLE}
MODEL_MARKERS = {THIS_MODEL: "o", "KC91": "s", "Borisov18": "^", "ONeill18": "D",
                 "Putirka16": "v"}
# Colours for melts when one model is drawn; the line style changes once they are used up.
MELT_COLOURS = [BLUE, ORANGE, GREEN, PURPLE, SKY_BLUE, VERMILLION, BLACK]
LINE_STYLES = ["-", "--", ":", "-.", (0, (5, 1)), (0, (3, 1, 1, 1, 1, 1))]
MARKERS = ["o", "s", "^", "D", "v", "P", "X", "<", ">", "h"]

# Legends with more entries than this go to the right of the axes, the others above them.
_SHORT_LEGEND = 8


def model_label(model):
    return MODEL_NAMES.get(model, model)


def model_colour(model):
    return MODEL_COLOURS.get(model, GREY)


def model_marker(model):
    return MODEL_MARKERS.get(model, "o")


def melt_style(position):
    """Colour, line style and marker of the melt at ``position`` when colours mean melts: the
    seven colours with a solid line, then again dashed, and so on."""
    colours = len(MELT_COLOURS)
    return (MELT_COLOURS[position % colours],
            LINE_STYLES[(position // colours) % len(LINE_STYLES)],
            MARKERS[position % len(MARKERS)])


def melt_line_style(position):
    """The line style of the melt at ``position`` when colours mean models."""
    return LINE_STYLES[position % len(LINE_STYLES)]


@contextlib.contextmanager
def figure_style(owned):
    """The paper style for the artists drawn inside, when the figure is ours; a figure the
    caller made keeps its own style."""
    if not owned:
        yield
        return
    with plt.rc_context(RC):
        yield


def new_axes(ax, width=COLUMN_WIDTH, height=HEIGHT):
    """``ax``, or the Axes of a new figure in the paper style; and whether the figure is new."""
    if ax is not None:
        return ax, False
    with plt.rc_context(RC):
        figure, ax = plt.subplots(figsize=(width, height), layout="constrained")
        style_axes(ax)
    return ax, True


def new_axes_rows(count, width=COLUMN_WIDTH, height=HEIGHT):
    """The Axes of a new figure of ``count`` rows, one above the other on a shared y axis, in the
    paper style; and True, the figure being new."""
    if count == 1:
        ax, owned = new_axes(None, width, height)
        return [ax], owned
    with plt.rc_context(RC):
        figure, axes = plt.subplots(count, 1, figsize=(width, height * count), sharey=True,
                                    layout="constrained", squeeze=False)
        for ax in axes[:, 0]:
            style_axes(ax)
    return list(axes[:, 0]), True


def style_axes(ax):
    # Ticks are made when the figure is drawn, outside any rc context: their sizes are set here.
    ax.tick_params(labelsize=SMALL_FONT_SIZE, width=0.6, length=2.5)
    ax.xaxis.label.set_fontsize(FONT_SIZE)
    ax.yaxis.label.set_fontsize(FONT_SIZE)


def proxy(color=BLACK, linestyle="none", marker=None, fill=True, face=None, **keywords):
    """A legend entry that draws nothing on the axes: filled in ``face`` (its colour by default),
    or open."""
    return Line2D([], [], color=color, linestyle=linestyle, marker=marker,
                  markerfacecolor=(face or color) if fill else "white", markeredgecolor=color,
                  **keywords)


def outside_proxy():
    """The legend's entry for the points outside a model's calibration, drawn open."""
    return proxy(GREY, marker="o", fill=False, label="outside calibration")


def legend(ax, handles, owned, title=None):
    """A legend of ``handles``: above the axes when short, to the right of them when long. A
    figure of ours grows by the legend's height or width so that the axes keep their size."""
    if not handles:
        return None
    with figure_style(owned):
        return _place_legend(ax, handles, owned, title)


def _place_legend(ax, handles, owned, title):
    figure = ax.figure
    if len(handles) <= _SHORT_LEGEND:
        # The fewest rows that fit the axes' width, their columns as even as they can be.
        for rows in range(1, len(handles) + 1):
            columns = -(-len(handles) // rows)
            made = ax.legend(handles=handles, title=title, frameon=False, ncols=columns,
                             loc="lower center", bbox_to_anchor=(0.5, 1.0), borderaxespad=0.2,
                             handlelength=1.6, columnspacing=1.0)
            if columns == 1 or _width(made) <= _width_of_axes(ax) * 1.15:
                break
        if owned:
            figure.set_figheight(figure.get_figheight() + _height(made))
        return made
    # As many columns as it takes for the legend to be no taller than the axes.
    made = _right_legend(ax, handles, title, 1)
    tall = _height(made)
    axes_height = _height_of_axes(ax)
    if owned:
        # Beside a new figure's axes the legend may reach down to the tick labels' level.
        axes_height = max(axes_height, 0.95 * figure.get_figheight())
    if tall > axes_height:
        made = _right_legend(ax, handles, title, -(-len(handles) // int(
            len(handles) * axes_height / tall)))
    if owned:
        figure.set_figwidth(figure.get_figwidth() + _width(made) + 0.1)
    return made


def _right_legend(ax, handles, title, columns):
    return ax.legend(handles=handles, title=title, frameon=False, ncols=columns,
                     loc="upper left", bbox_to_anchor=(1.02, 1.0), borderaxespad=0.0,
                     handlelength=2.0)


def _renderer(figure):
    return figure.canvas.get_renderer()


def _width(artist):
    figure = artist.figure
    return artist.get_window_extent(_renderer(figure)).width / figure.dpi


def _height(artist):
    figure = artist.figure
    return artist.get_window_extent(_renderer(figure)).height / figure.dpi


def _width_of_axes(ax):
    return ax.get_position().width * ax.figure.get_figwidth()


def _height_of_axes(ax):
    return ax.get_position().height * ax.figure.get_figheight()
