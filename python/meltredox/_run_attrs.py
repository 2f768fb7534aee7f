"""What made a result frame, kept in its ``attrs``: the version, the published models beside
this one, the draws and the seed, and whether the draws included the models' own error."""

from . import _core

VERSION = "meltredox_version"
MODELS = "models"
DRAWS = "draws"
SEED = "seed"
MODEL_ERROR = "model_error"


def model_names(models):
    """The names of the models a models= argument ("kc91, all", a list) computes, in their
    order, as the columns name them."""
    if models is None:
        return []
    if not isinstance(models, str):
        models = ",".join(models)
    return list(_core.model_names(models)) if models else []


def run_attrs(*, models, draws, seed, model_error=False):
    """The attrs of a result frame made with these arguments (models as calculate took them)."""
    return {
        VERSION: _core.__version__,
        MODELS: model_names(models),
        DRAWS: int(draws),
        SEED: int(seed),
        MODEL_ERROR: bool(model_error),
    }
