"""The sets of experiments the validation reports beside the experiments' own (their ``set``
column, and all of them): subsets of the main sets, the sets not named out_*, that say more than
their average.

- ``natural_fO2``: the experiments at −2 < ΔNNO ≤ +2, the range of most terrestrial magmas; the
  1-bar experiments are mostly far more oxidised (many in air), and a model's bias there can
  hide in its average over them.
- ``outside_calibration_data``: the experiments from studies the model was not fitted to
  (``in_calibration_data`` false), for each model its own.
"""

NATURAL_FO2 = "natural_fO2"
NATURAL_DNNO = (-2.0, 2.0)  # left-open, as the trend bins
OUTSIDE_CALIBRATION_DATA = "outside_calibration_data"
NAMES = (NATURAL_FO2, OUTSIDE_CALIBRATION_DATA)


def natural(rows):
    """Whether each row's ΔNNO is in the natural range."""
    low, high = NATURAL_DNNO
    return (rows["DNNO"] > low) & (rows["DNNO"] <= high)


def derived(rows):
    """[(name, rows)] of one model's residuals: the main sets' rows at natural fO2, and those
    from studies the model was not fitted to."""
    main = rows[~rows["set"].astype(str).str.startswith("out_")]
    return [(NATURAL_FO2, main[natural(main)]),
            (OUTSIDE_CALIBRATION_DATA, main[~main["in_calibration_data"].astype(bool)])]
