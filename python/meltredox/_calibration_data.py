"""Which studies each model was fitted to, by the study keys of validation/experiments.csv (its
``ref`` column), so that a model can be scored on experiments it has not seen.

The lists and the reasons for each are in docs/models.md (Calibration data). Where a paper's
data set is not held in this repository the list is this project's reading, said there as such:
a key left out may still have been fitted, a key put in may not have been.
"""

import numpy as np

# The 1-atm studies Kress & Carmichael (1991) combined with their own: docs/models.md lists them
# as the paper does. Borisov18, ONeill18 and Putirka16 refit the same wet-chemical data base.
_KC91 = ("S1980", "K1983", "KC1988", "KC1989", "KC1991")

STUDIES = {
    # Moretti (2005) does not list its calibration experiments in anything held here: no study
    # is marked, which is not the same as none having been fitted.
    "Moretti2005": (),
    "KC91": _KC91,
    # The authors' own 1-atm studies (Borisov & McCammon 2010; Borisov et al. 2013, 2017 and
    # the paper's own experiments) beside the wet-chemical data base.
    "Borisov18": ("BM2010", "B2013", "B2017", "B2018") + _KC91,
    # The Mössbauer studies of the same authors (Jayasuriya et al. 2004; Berry et al. 2018, the
    # companion paper) beside the data base its composition terms come from.
    "ONeill18": ("J2004", "Be2018") + _KC91,
    # A simpler refit of KC91's kind of data: at least KC91's studies.
    "Putirka16": _KC91,
}


def in_calibration_data(model, refs):
    """Whether each experiment, by its study key, comes from a study ``model`` was fitted to."""
    fitted = STUDIES.get(model, ())
    return np.array([str(ref) in fitted for ref in refs], dtype=bool)
