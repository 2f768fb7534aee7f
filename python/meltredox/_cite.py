"""What to cite: this software and the papers of the models a run used, as meltredox-batch
--cite prints them (the same records, from the library's table layer)."""

import pandas as pd

from . import _core
from ._run_attrs import MODELS


class Citations(str):
    """The references of a run as text: plain references first, each with what the run took
    from it, then BibTeX, as ``meltredox-batch --cite`` prints them. ``.plain`` holds the plain
    references alone (one a line), ``.bibtex`` the BibTeX entries alone (for a ``.bib`` file),
    ``.references`` the records (authors, year, title, journal, ...)."""

    def __new__(cls, made):
        text = super().__new__(cls, made["text"])
        text.references = list(made["references"])
        text.plain = "\n".join(r["text"] for r in text.references) + "\n"
        text.bibtex = "\n".join(r["bibtex"] for r in text.references)
        return text

    def __repr__(self):
        return str(self)


def _model_names(models):
    if models is None:
        return ""
    if isinstance(models, (pd.DataFrame, pd.Series)):
        if MODELS not in models.attrs:
            raise ValueError("this frame does not say which models made it (no "
                             f"attrs[{MODELS!r}]): pass models= as calculate was given it")
        models = models.attrs[MODELS]
    if isinstance(models, str):
        return models
    names = list(models)
    if not all(isinstance(name, str) for name in names):
        raise TypeError(f"models must be names such as 'KC91', not {models!r}")
    return ",".join(names)


def cite(models=None):
    """How to cite this software and the papers of the models a run used.

    ``models`` is what ``calculate`` was given (None: this model alone; "KC91,Borisov18",
    "all", or a list of names), or a result of ``calculate``, whose ``attrs`` say which models
    made it. The references are this software (with its version), this model (Moretti 2005),
    Frost (1991), whose buffers give the DQFM_Frost91 and DNNO_Frost91 columns, and Liu et al.
    (2005), whose water solubility a row's warning uses; then each published model's paper.

    Returns a str (plain text, then BibTeX), printed as it is::

        print(meltredox.cite(results))
        open("meltredox.bib", "w").write(meltredox.cite(models="all").bibtex)

    An unknown model name is a ValueError naming the accepted ones.
    """
    return Citations(_core.citations(_model_names(models)))
