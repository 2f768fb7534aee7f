"""Each model's own error, measured on experiments: the distribution of its residual
r = Δlog10(Fe3+/Fe2+), calculated − measured at the experiment's fO2, per domain of the melts it
is applied to.

A domain is a cell of the model's calibration (inside or outside it, as ``outside_calibration``
judges the row) crossed with a band of ΔNNO (this model's NNO buffer): below −1, −1 to +3, and
+3 and above. The residuals of every model widen in the reduced band (little Fe3+, whose relative
error is large) and the biases of this model and of ONeill18 drift with ΔNNO, so that one
distribution per side of the calibration covers reduced melts far less often than it claims.

Each domain with at least MIN_EXPERIMENTS experiments from MIN_STUDIES studies gets its own
median and spread (half its 16–84 % range); the shape of the distribution, the quantiles of the
residuals standardised by their own domain's median and spread, is pooled over the model's
experiments, whose tails a single domain holds too few of to estimate. A domain with fewer
experiments falls back to its side of the calibration over every band, and that to every
experiment of the model (the widest domain). Within every estimate an experiment weighs
1/sqrt(size of its study): studies differ by more than their own scatter (laboratory, method,
apparatus), and a melt a user brings is a new study, which a handful of large studies should not
speak for alone.

The quantile function of every domain is kept at the probabilities k/GRID_STEPS, k = 0 ...
GRID_STEPS; between them it is linear, beyond the outermost experiments it stays at their
residuals. The 2.5, 16, 50, 84 and 97.5 % quantiles are grid points.
"""

import math

import numpy as np

# The ΔNNO band edges: reduced below the first, oxidised from the second on.
BAND_EDGES = (-1.0, 3.0)
BANDS = ("reduced", "middle", "oxidised")
SIDES = ("inside", "outside")
MIN_EXPERIMENTS = 30
MIN_STUDIES = 5
STUDY_WEIGHT_POWER = 0.5
GRID_STEPS = 200
PROBABILITIES = np.arange(GRID_STEPS + 1) / GRID_STEPS
# The grid index of each quantile the one-melt intervals need.
QUANTILE_INDEX = {2.5: 5, 16.0: 32, 50.0: 100, 84.0: 168, 97.5: 195}

CELL, SIDE, WIDEST = "cell", "side", "widest"


def band_of(delta_nno):
    """The band of each ΔNNO: 0 reduced, 1 middle, 2 oxidised, -1 where it is not known (NaN)."""
    values = np.asarray(delta_nno, dtype=float)
    bands = np.digitize(values, BAND_EDGES)  # x < −1 → 0, −1 ≤ x < 3 → 1, x ≥ 3 → 2
    return np.where(np.isnan(values), -1, bands)


def side_of(inside):
    """0 inside the calibration, 1 outside."""
    return np.where(np.asarray(inside, dtype=bool), 0, 1)


def weighted_quantiles(values, weights, probabilities):
    """The weighted empirical quantile function at `probabilities`: each sorted value sits at the
    middle of its weight (i − 1/2)/n with equal weights) and the function is linear between them,
    flat beyond the outermost ones."""
    order = np.argsort(values, kind="stable")
    values, weights = values[order], weights[order]
    cumulative = np.cumsum(weights)
    positions = (cumulative - 0.5 * weights) / cumulative[-1]
    return np.interp(probabilities, positions, values)


class Domain:
    """One domain's distribution: `side` (0 inside, 1 outside, None either), `band` (0, 1, 2,
    None any), the experiments and studies it was measured on, its median and spread, and its
    quantile function on the grid."""

    def __init__(self, side, band, experiments, studies, location, scale):
        self.side, self.band = side, band
        self.experiments, self.studies = experiments, studies
        self.location, self.scale = location, scale
        self.quantiles = None

    @property
    def level(self):
        return WIDEST if self.side is None else (SIDE if self.band is None else CELL)

    def name(self, plain=False):
        """The domain in words ("outside its calibration, ΔNNO below −1"); `plain`: in ASCII,
        DNNO and -, as a row's warning writes it."""
        if self.side is None:
            return "every experiment"
        side = f"{SIDES[self.side]} its calibration"
        text = f"{side}, every ΔNNO" if self.band is None else f"{side}, {band_label(self.band)}"
        return text.replace("Δ", "D").replace("\u2212", "-") if plain else text

    def quantile(self, percent):
        return float(self.quantiles[QUANTILE_INDEX[percent]])


def band_label(band):
    low, high = BAND_EDGES
    return [f"ΔNNO below {_number(low)}", f"ΔNNO {_number(low)} to {_signed(high)}",
            f"ΔNNO {_signed(high)} and above"][band]


def _number(value):
    return f"{value:g}".replace("-", "\u2212")


def _signed(value):
    return f"{value:+g}".replace("-", "\u2212")


class ModelError:
    """A model's domains, the most specific first and the widest last; `domain_of` finds a
    row's."""

    def __init__(self, model, domains, by_side=True, by_band=True):
        self.model = model
        self.domains = domains
        self.by_side, self.by_band = by_side, by_band
        self.shape = None  # the standardised residuals' quantiles on the grid
        self._by_key = {(d.side, d.band): d for d in domains}

    def domain_of(self, side, band):
        """(domain, fell back): the row's cell if it was measured, else its side of the
        calibration, else every experiment; `band` −1 (ΔNNO unknown) skips the cell."""
        if band >= 0 and (side, band) in self._by_key:
            return self._by_key[(side, band)], False
        if (side, None) in self._by_key:
            return self._by_key[(side, None)], True
        return self._by_key[(None, None)], True

    def quantiles_of(self, inside, delta_nno):
        """The quantile grid of each row's domain (rows × grid) and whether it fell back."""
        sides = side_of(inside) if self.by_side else np.zeros(len(inside), dtype=int)
        bands = band_of(delta_nno) if self.by_band else np.zeros(len(inside), dtype=int)
        grid = np.empty((len(sides), GRID_STEPS + 1))
        fell_back = np.zeros(len(sides), dtype=bool)
        for k, (side, band) in enumerate(zip(sides, bands)):
            domain, fell_back[k] = self.domain_of(int(side), int(band))
            grid[k] = domain.quantiles
        return grid, fell_back


def _measured(values, weights, studies, side, band, own_shape):
    """A Domain from its experiments, or None when they are too few to stand for it (the widest
    domain is always made while there is an experiment)."""
    widest = side is None
    count = len(values)
    distinct = len(set(studies))
    if count == 0 or (not widest and (count < MIN_EXPERIMENTS or distinct < MIN_STUDIES)):
        return None
    low, location, high = weighted_quantiles(values, weights, np.array([0.16, 0.5, 0.84]))
    scale = 0.5 * (high - low)
    if not widest and not scale > 0.0:
        return None
    domain = Domain(side, band, count, distinct, float(location), float(scale))
    if own_shape:
        domain.quantiles = weighted_quantiles(values, weights, PROBABILITIES)
    return domain


def fit(model, residual, inside, delta_nno, studies, by_side=True, by_band=True,
        pooled_shape=True, study_power=STUDY_WEIGHT_POWER):
    """The ModelError of `model` from its experiments: residual r, inside its calibration or
    not, ΔNNO and study of each (rows with a residual only); None without any. The keywords
    make the simpler tables the choice was measured against: no split by the calibration or by
    ΔNNO, each domain's own empirical quantiles, other weights of the studies."""
    residual = np.asarray(residual, dtype=float)
    keep = np.isfinite(residual)
    residual = residual[keep]
    if len(residual) == 0:
        return None
    sides = side_of(inside)[keep] if by_side else np.zeros(len(residual), dtype=int)
    bands = band_of(delta_nno)[keep] if by_band else np.zeros(len(residual), dtype=int)
    studies = np.asarray(studies, dtype=object)[keep]
    _, inverse, counts = np.unique(studies, return_inverse=True, return_counts=True)
    weights = counts[inverse].astype(float) ** -study_power

    own = not pooled_shape
    domains = []
    for side in range(len(SIDES)):
        for band in range(len(BANDS)):
            chosen = (sides == side) & (bands == band)
            domain = _measured(residual[chosen], weights[chosen], studies[chosen], side, band,
                               own)
            if domain is not None:
                domains.append(domain)
    for side in range(len(SIDES)):
        chosen = sides == side
        domain = _measured(residual[chosen], weights[chosen], studies[chosen], side, None, own)
        if domain is not None:
            domains.append(domain)
    domains.append(_measured(residual, weights, studies, None, None, own))
    table = ModelError(model, domains, by_side, by_band)
    if own:
        return table

    # The shape: every experiment standardised by the domain a row like it is given.
    standard = np.zeros(len(residual))
    for k, (side, band) in enumerate(zip(sides, bands)):
        domain, _ = table.domain_of(int(side), int(band))
        if domain.scale > 0.0:
            standard[k] = (residual[k] - domain.location) / domain.scale
    table.shape = weighted_quantiles(standard, weights, PROBABILITIES)
    for domain in domains:
        domain.quantiles = domain.location + domain.scale * table.shape
    return table


def fit_residuals(residuals, studies, model):
    """fit() on the main-set rows of residuals.csv's `model`; `studies` gives each row's."""
    rows = residuals["model"].to_numpy() == model
    main = ~residuals["set"].astype(str).str.startswith("out_").to_numpy()
    chosen = rows & main
    return fit(model, residuals["dlog_Fe3_Fe2"].to_numpy(dtype=float)[chosen],
               residuals["inside_calibration"].to_numpy(dtype=bool)[chosen],
               residuals["DNNO"].to_numpy(dtype=float)[chosen],
               np.asarray(studies, dtype=object)[chosen])


def studies_of(table, residuals):
    """Each residual row's study: the experiments' `study` or `ref` column, else the text of
    `sample` before its first ':' (validation/experiments.csv's samples are ref:run), else the
    sample itself, which makes every experiment its own study."""
    rows = residuals["row"].to_numpy()
    for column in ("study", "ref"):
        if column in table.columns:
            named = table[column].fillna("").astype(str).to_numpy()
            if (named != "").all():
                return named[rows]
    samples = residuals["sample"].fillna("").astype(str)
    return samples.str.split(":", n=1).str[0].to_numpy()


def cross_validated(residuals, studies, model, **options):
    """The quantile grid of each of `model`'s residual rows from a table made without the row's
    own study (rows × grid), NaN where no experiment of another study is left; `options` go to
    fit()."""
    rows = np.flatnonzero(residuals["model"].to_numpy() == model)
    mine = residuals.iloc[rows]
    studies = np.asarray(studies, dtype=object)
    grid = np.full((len(rows), GRID_STEPS + 1), math.nan)
    main = ~mine["set"].astype(str).str.startswith("out_").to_numpy()
    residual = mine["dlog_Fe3_Fe2"].to_numpy(dtype=float)
    inside = mine["inside_calibration"].to_numpy(dtype=bool)
    delta_nno = mine["DNNO"].to_numpy(dtype=float)
    own = studies[rows]
    for study in dict.fromkeys(own):
        left_out = own == study
        training = main & ~left_out
        table = fit(model, residual[training], inside[training], delta_nno[training],
                    own[training], **options)
        if table is not None:
            grid[left_out], _ = table.quantiles_of(inside[left_out], delta_nno[left_out])
    return grid
