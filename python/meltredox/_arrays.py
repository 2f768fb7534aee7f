"""The model on numpy arrays.

Every argument is a number or an array; they broadcast against each other as the arguments of a
numpy ufunc do, and every result has the broadcast shape. The work is done by the library's column
call, on ``jobs`` threads with the GIL released, so every value is bit-identical to the C++
library's for the same input, whatever the number of threads.

A numpy masked array's masked values are values not given: NaN in an iron, Fe3Fet or offset
argument (the row then chooses its calculation as NaN makes it), and a refused row for a masked
oxide, water, temperature or pressure ("SiO2 is not given"). A masked content is not taken as
0 wt%: an oxide that was not analysed is not one that is absent, and these calls have no warning
to flag it with; ``SiO2.filled(0.0)`` says so where 0 is meant.
"""

import numpy as np

from . import _core

# The keywords of the array calls, by chemical formula (the names of the library's registry of
# quantities), and the library's name of each column. Fe3+/ΣFe, T and P carry the Python tools'
# spellings with their units.
OXIDE_KEYWORDS = {name: column for name, column, role in _core.quantities
                  if role in ("required_oxide", "oxide")}
IRON_KEYWORDS = {**{name: column for name, column, role in _core.quantities
                    if role == "iron" and column.endswith("_wt")}, "Fe3Fet": "fe3_fet"}
CONDITION_KEYWORDS = {"T_K": "temperature_k", "P_kbar": "pressure_kbar", "offset": "offset"}

# The library's result quantities, in the order of its Result record.
RESULT_NAMES = _core.result_names

_PROBLEM_MESSAGES = np.array(_core.problem_messages, dtype=object)
_STATUS_NAMES = np.array(_core.status_names, dtype=object)
_HAS_RESULTS = np.array(_core.status_has_results, dtype=bool)
_BUFFER_NAMES = {"FMQ": "FMQ", "QFM": "FMQ", "NNO": "NNO"}
_OXIDE_QUANTITIES = {OXIDE_KEYWORDS[name]: _core.quantity_codes[name] for name in OXIDE_KEYWORDS}
_NOT_FINITE = _core.problem_kind_codes["not_finite"]
_MISSING = _core.problem_kind_codes["missing"]


def threads(jobs):
    """The library's thread count for ``jobs`` (1 to 1024, read as every front end reads it):
    None is every CPU this process may run on."""
    if jobs is None:
        return 0
    if isinstance(jobs, (bool, np.bool_)) or not isinstance(jobs, (int, np.integer)):
        raise TypeError(f"jobs must be a whole number of threads or None, not {jobs!r}")
    settings = _core.TableSettings()
    settings.set("jobs", str(int(jobs)))
    return settings.jobs


def _holds_booleans(value):
    """Whether a list (of lists) or an object array has a boolean among its entries."""
    try:
        entries = np.asarray(value, dtype=object)
    except ValueError:
        return False
    return any(isinstance(entry, (bool, np.bool_)) for entry in entries.flat)


def numbers(keyword, value):
    """``value`` as a float64 array, and its mask as a bool array (None when it has none).

    Masked values are NaN. Booleans are refused, as :func:`meltredox.calculate` refuses them:
    numpy would take True for 1 wt%. Any other argument that is not numbers is refused naming
    ``keyword``.
    """
    mask = None
    if np.ma.isMaskedArray(value):
        mask = np.ma.getmaskarray(value)
        value = np.ma.getdata(value)
    try:
        array = np.asarray(value)
    except ValueError as error:  # lists of unequal lengths
        raise ValueError(f"{keyword}: {error}") from None
    listed = isinstance(value, (list, tuple)) or array.dtype.kind == "O"
    if array.dtype.kind == "b" or (listed and _holds_booleans(value)):
        raise TypeError(f"{keyword} must be numbers, not booleans: {value!r}")
    try:
        array = np.asarray(array, dtype=np.float64)
    except (TypeError, ValueError) as error:
        raise type(error)(f"{keyword} must be numbers: {error}") from None
    if mask is not None:
        array = np.where(mask, np.nan, array)
    return array, mask


def buffer_code(name):
    """The library's code of a buffer named "FMQ" (or "QFM") or "NNO", in any case."""
    canonical = _BUFFER_NAMES.get(str(name).strip().upper()) if isinstance(name, str) else None
    if canonical is None:
        raise ValueError(f"unknown buffer {name!r}: expected 'FMQ' or 'NNO'")
    return _core.buffer_codes[canonical]


def buffer_codes(names):
    """Buffer codes for a scalar name (an int) or an array of names (a uint8 array)."""
    if isinstance(names, str):
        return buffer_code(names)
    if np.ma.isMaskedArray(names):
        raise TypeError("buffer cannot be a masked array: a row's buffer is not read without its "
                        "offset, so mask the offset of that row instead")
    names = np.asarray(names, dtype=object)
    unique, inverse = np.unique(names.astype(str), return_inverse=True)
    codes = np.array([buffer_code(name) for name in unique], dtype=np.uint8)
    return codes[inverse].reshape(names.shape)


def run_columns(columns, rows, buffers=None, buffer="FMQ", jobs=None):
    """The column call on flat float64 arrays keyed by the library's names.

    ``buffers`` is None or a uint8 code per row, ``buffer`` the buffer of every row otherwise.
    Returns the library's raw result columns (codes for status and problem).
    """
    return _core.calculate_columns(
        rows, columns, buffers, buffer_code(buffer), threads(jobs)
    )


def status_names(codes):
    """The status words of an array of status codes (an object array)."""
    return _STATUS_NAMES[codes]


def has_results(codes):
    """Which rows carry results."""
    return _HAS_RESULTS[codes]


def problem_messages(kinds, quantities):
    """The problem in words for each row; "" where there is none."""
    return _PROBLEM_MESSAGES[kinds, quantities]


def _broadcast_call(given, allowed, buffer, jobs):
    """Broadcasts the given arguments (keyword -> array-like) and runs the column call."""
    keywords = list(given)
    names = [allowed[key] for key in keywords]
    arrays = []
    masks = {}
    for keyword, name in zip(keywords, names):
        array, mask = numbers(keyword, given[keyword])
        arrays.append(array)
        if mask is not None and name in _OXIDE_QUANTITIES:
            masks[name] = mask
    buffers = None
    scalar_buffer = "FMQ"
    if isinstance(buffer, str):
        scalar_buffer = buffer
        buffer_code(buffer)
    else:
        buffers = buffer_codes(buffer)
        arrays.append(buffers)
        keywords.append("buffer")
    try:
        shape = np.broadcast_shapes(*(np.shape(array) for array in arrays))
    except ValueError:
        shapes = ", ".join(f"{keyword} {np.shape(array)}" for keyword, array in
                           zip(keywords, arrays) if np.ndim(array) > 0)
        raise ValueError(f"the arguments do not broadcast together: {shapes}") from None
    shaped = [np.broadcast_to(array, shape) for array in arrays]
    flat = {name: np.ascontiguousarray(array).reshape(-1) for name, array in zip(names, shaped)}
    if buffers is not None:
        buffers = np.ascontiguousarray(shaped[-1]).reshape(-1)
    rows = int(np.prod(shape, dtype=np.int64))
    raw = run_columns(flat, rows, buffers, scalar_buffer, jobs)
    for name, mask in masks.items():
        # The library saw NaN; a masked content is one not given, and said so.
        masked = (np.broadcast_to(mask, shape).reshape(-1)
                  & (raw["problem_kind"] == _NOT_FINITE)
                  & (raw["problem_quantity"] == _OXIDE_QUANTITIES[name]))
        raw["problem_kind"] = np.where(masked, _MISSING, raw["problem_kind"]).astype(np.uint8)
    return _shape_results(raw, shape)


def _shape_results(raw, shape):
    results = {
        "status": status_names(raw["status"]).reshape(shape),
        "error": problem_messages(raw["problem_kind"], raw["problem_quantity"]).reshape(shape),
        "newton_steps": raw["newton_steps"].reshape(shape),
    }
    for name in RESULT_NAMES:
        results[name] = raw[name].reshape(shape)
    return results


def _gather(melt, keywords, allowed):
    """Keyword arguments merged with the entries of ``melt``; None counts as not given."""
    merged = {}
    if melt is not None:
        if not callable(getattr(melt, "keys", None)):
            raise TypeError(f"melt must be a mapping of the keywords (a dict, a pandas Series), "
                            f"not {type(melt).__name__}")
        unknown = [key for key in melt.keys() if key not in allowed]
        if unknown:
            raise ValueError(
                f"unknown entries {unknown} in the melt; expected some of {sorted(allowed)} "
                "(meltredox.calculate reads the other spellings of a table)"
            )
        for key in melt.keys():
            if keywords.get(key) is not None:
                raise TypeError(f"{key} is given both in the melt and as a keyword")
            if melt[key] is not None:
                merged[key] = melt[key]
    for key, value in keywords.items():
        if value is not None:
            merged[key] = value
    return merged


def _require(given, names, what):
    missing = [name for name in names if given.get(name) is None]
    if missing:
        raise TypeError(f"{what} needs {', '.join(missing)}")


def _keywords(function, quantities, allowed):
    """The quantities given by keyword, each one the call takes: the melt's contents by their
    formulas (every content of the library's list), the iron and the conditions."""
    unknown = [name for name in quantities if name not in allowed]
    if unknown:
        raise TypeError(f"{function}() got an unexpected keyword argument {unknown[0]!r}: it "
                        f"takes {', '.join(allowed)}, as numbers or arrays (meltredox.calculate "
                        "reads the other spellings of a table)")
    return dict(quantities)


def iron_split(melt=None, *, buffer="FMQ", offset=0.0, jobs=None, **quantities):
    """Fe2O3 and FeO of melts whose total iron FeOT is given, at ``offset`` log units above
    ``buffer`` ("FMQ" or "NNO", or an array of them).

    The quantities are keywords: the melt's contents by their formulas (``SiO2=``, ``TiO2=``,
    ``Al2O3=`` ... ``H2O=``, every content of the library's list) and ``FeOT=``, in wt%, ``T_K=``
    in kelvin, ``P_kbar=`` in kbar; an oxide not given is 0. ``melt`` may be a mapping (a dict,
    a pandas Series) holding any of them. Returns a dict of arrays of the broadcast shape:
    ``status``, ``error`` ("" for a computed row), ``newton_steps`` and every quantity of the
    model (``fe2o3_wt``, ``feo_wt``, ``fe3_fet``, ``delta_nno``, ...). A row that cannot be
    computed is NaN with its reason in ``error``; no row raises.
    """
    allowed = {**OXIDE_KEYWORDS, "FeOT": "feot_wt", **CONDITION_KEYWORDS}
    keywords = {**_keywords("iron_split", quantities, allowed), "offset": offset}
    given = _gather(melt, keywords, allowed)
    _require(given, ["FeOT", "T_K", "P_kbar", "offset"], "iron_split")
    return _broadcast_call(given, allowed, buffer, jobs)


def oxygen_fugacity(melt=None, *, jobs=None, **quantities):
    """The oxygen fugacity at which the melts' iron is in equilibrium, as log10 fO2 and as
    offsets from NNO and FMQ.

    The iron is given as ``Fe2O3`` and ``FeO`` (wt%), or as ``FeOT`` (wt%) with a measured molar
    ``Fe3Fet`` = Fe3+/ΣFe; where both are given, a row with a Fe3Fet that is not NaN uses it.
    Other arguments and the result as for :func:`iron_split`.
    """
    allowed = {**OXIDE_KEYWORDS, **IRON_KEYWORDS, "T_K": "temperature_k", "P_kbar": "pressure_kbar"}
    keywords = _keywords("oxygen_fugacity", quantities, allowed)
    given = _gather(melt, keywords, allowed)
    _require(given, ["T_K", "P_kbar"], "oxygen_fugacity")
    split = "Fe2O3" in given and "FeO" in given
    fraction = "FeOT" in given and "Fe3Fet" in given
    if not (split or fraction):
        raise TypeError("oxygen_fugacity needs Fe2O3 and FeO, or FeOT and Fe3Fet")
    return _broadcast_call(given, allowed, "FMQ", jobs)
