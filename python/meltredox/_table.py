"""Tables of melts as pandas DataFrames, read and computed as the batch program reads and
computes a CSV table: the same column spellings and units, the same choice of calculation per
row, the same result columns, row errors and warnings, and the same bits.

The table itself is the engine's (``_core.Table``, in C++): which column is which, the cells
read by the rules of a CSV cell, the options with their bounds and words, and the run. This
module keeps what is the DataFrame's: its index, the alignment of a keyword Series by it, and
the frame of results.
"""

import collections.abc
import pathlib
import warnings

import numpy as np
import pandas as pd

from . import _arrays, _core, _run_attrs

# The fields whose columns state a melt's redox state rather than the melt itself.
_REDOX_FIELDS = {"Fe2O3", "FeO", "Fe3_FeT", "DNNO", "DFMQ", "DQFM_Frost91", "DNNO_Frost91",
                 "logfO2"}
_OFFSET_FIELD = {"FMQ": "DFMQ", "NNO": "DNNO"}

# The column where read_table puts the reason of a row it cannot read, and calculate reads it.
REFUSALS = _core.refusal_header

_OPTION_KEYWORDS = ("buffer, offset, jobs, models, missing_as_zero, draws, seed, sd, first_row, "
                    "model_error")


class TableNotice(UserWarning):
    """Said once about a table that computes: absent contents taken as 0, columns not read."""


def buffer_name(buffer):
    """"FMQ" or "NNO" for a buffer named in any case (or "QFM"); ValueError otherwise."""
    code = _arrays.buffer_code(buffer)
    return "NNO" if code == _core.buffer_codes["NNO"] else "FMQ"


def _meanings(columns):
    """(field, unit) or None for each column name."""
    return [_core.read_header(str(name)) for name in columns]


def _column_with(table, field):
    for name, meaning in zip(table.columns, _meanings(table.columns)):
        if meaning is not None and meaning[0] == field:
            return name
    return None


def offset_column(table, buffer):
    """The table's offset column for ``buffer``; ValueError when it has none."""
    field = _OFFSET_FIELD[buffer_name(buffer)]
    name = _column_with(table, field)
    if name is None:
        raise ValueError(f"no {field} column among {list(map(str, table.columns))}")
    return name


def fraction_column(table):
    """The table's measured Fe3+/ΣFe column; ValueError when it has none."""
    name = _column_with(table, "Fe3_FeT")
    if name is None:
        raise ValueError(f"no Fe3+/ΣFe column among {list(map(str, table.columns))} "
                         f"(accepted: {_core.accepted_headers('Fe3_FeT')})")
    return name


def without_redox_columns(table):
    """The table without the columns of its Fe2O3, FeO, Fe3+/ΣFe and offsets."""
    drop = [name for name, meaning in zip(table.columns, _meanings(table.columns))
            if meaning is not None and meaning[0] in _REDOX_FIELDS]
    return table.drop(columns=drop)


def sample_column(table):
    """The first column that is not read and holds text: the melts' names, if any."""
    for name, meaning in zip(table.columns, _meanings(table.columns)):
        if (meaning is None and table[name].dtype == object
                and not _core.is_refusal_header(str(name))):
            return name
    return None


# The result columns of a plain table, by the library's name of what each holds.
_RESULT_COLUMNS = dict(_core.result_columns)


def result_column(quantity):
    """The name of the result column holding ``quantity`` ("fe3_fet" -> "Fe3_FeT_calc")."""
    return _RESULT_COLUMNS[quantity]


def has_results(table):
    """Whether the table is a result of calculate (it has the model's result columns)."""
    return all(name in table.columns for name in _RESULT_COLUMNS.values())


def _whole_number(keyword, value, what="a whole number"):
    """A whole number's text for the engine's reader of options; TypeError for anything else
    (True is an int to Python)."""
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{keyword} must be {what}, not {value!r}")
    return str(int(value))


def _models_text(models):
    if isinstance(models, str):
        return models
    names = list(models)
    if not all(isinstance(name, str) for name in names):
        raise TypeError(f"models must be a text (\"KC91,Borisov18\", \"all\") or a list of "
                        f"models' names, not {models!r}")
    return ",".join(names)


def _settings(draws=0, seed=None, first_row=0, models=None, model_error=None, jobs=None):
    """The run's settings, every option read by the engine's one reader of them: the same
    bounds and words as the batch program's and the page's, after the keyword's name."""
    settings = _core.TableSettings()
    settings.set("draws", _whole_number("draws", draws))
    if seed is not None:
        settings.set("seed", _whole_number("seed", seed))
    settings.set("first_row", _whole_number("first_row", first_row))
    if models is not None:
        settings.set("models", _models_text(models))
    if model_error is not None:
        if not isinstance(model_error, (bool, np.bool_)):
            raise TypeError(f"model_error must be True or False, not {model_error!r}")
        if settings.draws == 0:
            raise ValueError("model_error= says whether the draws add each model's own error; "
                             "give draws= with it")
        settings.set("model_error", "on" if model_error else "off")
    if jobs is not None:
        settings.set("jobs", _whole_number("jobs", jobs, "a whole number of threads or None"))
    return settings


def _first_row(first_row, rows=0):
    """``first_row`` checked as calculate checks it (the rows that follow it are checked when
    the table is computed)."""
    return _settings(first_row=first_row).first_row


def _offset_field(buffer):
    """The offset column an offset= above ``buffer`` fills: DFMQ, DNNO, DQFM_Frost91 or
    DNNO_Frost91; said once where a name may be taken for another buffer (QFM: this model's
    FMQ, not Frost's QFM that the Python petrology tools mean)."""
    settings = _core.TableSettings()
    settings.set("buffer", buffer if isinstance(buffer, str) else repr(buffer))
    notice = _core.buffer_notice(buffer) if isinstance(buffer, str) else ""
    if notice:
        warnings.warn(notice, TableNotice, stacklevel=5)
    return settings.offset_field


def _aligned(table, header, value):
    """A keyword's values in the table's row order: a Series is taken by its index, which must
    hold the table's labels (in any order); anything else by position."""
    if not isinstance(value, pd.Series):
        return value
    if value.index.equals(table.index):
        return value.to_numpy()
    if (value.index.is_unique and table.index.is_unique and len(value) == len(table)
            and value.index.isin(table.index).all()):
        return value.reindex(table.index).to_numpy()
    raise ValueError(f"{header}= is a Series whose index is not the table's: its values are "
                     "taken by index label, so give it the table's index (or pass .to_numpy() "
                     "to take them in order)")


def _keyword_columns(table, rows, buffer, offset, columns, function):
    """The values given by keyword, as (header, its name in messages, value, whether it is read
    as a column's cells are), in the order given."""
    extra = []
    for keyword, value in columns.items():
        why = _core.check_constant_name(keyword)
        if why:
            raise TypeError(f"{function}() got an unexpected keyword argument {keyword!r}: {why}; "
                            f"the other keywords are {_OPTION_KEYWORDS}")
        extra.append((keyword, keyword, _aligned(table, keyword, value), False))
    if offset is not None:
        offset = _aligned(table, "offset", offset)
        if isinstance(buffer, str) or buffer is None:
            extra.append((_offset_field(buffer or "FMQ"), "offset", offset, False))
        else:
            # A buffer per row: each row's offset goes into that buffer's column.
            if np.ma.isMaskedArray(buffer):
                raise TypeError("buffer cannot be a masked array: a row's buffer is not read "
                                "without its offset, so mask the offset of that row instead")
            names = np.broadcast_to(np.asarray(_aligned(table, "buffer", buffer), dtype=object),
                                    (rows,))
            fields = {name: _offset_field(name) for name in dict.fromkeys(names)}
            per_row = np.array([fields[name] for name in names], dtype=object)
            if np.ma.isMaskedArray(offset):
                offsets = np.where(np.ma.getmaskarray(offset), None,
                                   np.ma.getdata(offset).astype(object))
            elif isinstance(offset, (list, tuple)):
                offsets = np.array(offset, dtype=object)
            else:
                offsets = np.asarray(offset)
            if offsets.ndim > 1 or (offsets.ndim == 1 and len(offsets) != rows):
                raise ValueError(f"offset= must be a number or {rows} values, not shape "
                                 f"{offsets.shape}")
            offsets = np.broadcast_to(offsets, (rows,)) if offsets.ndim == 0 else offsets
            for field in dict.fromkeys(fields.values()):
                extra.append((field, "offset", np.where(per_row == field, offsets, None), False))
    elif buffer is not None:
        raise ValueError("buffer= names the buffer of offset=; give offset= with it (a table's "
                         "own offsets are in its DNNO or DFMQ column)")
    return extra


def _sd_columns(table, sd):
    """The columns of ``sd=`` as uncertainty columns: one named like an input column (``SiO2``,
    ``T_C``) is its absolute sd (``SiO2_sd``); one named ``X_sd``, ``X_Err`` or ``X_sd_pct``
    is what that name says."""
    if sd is None:
        return []
    if not isinstance(sd, pd.DataFrame):
        sd = pd.DataFrame(sd, index=table.index)
    if not sd.index.equals(table.index):
        raise ValueError("sd= must have the table's index (one row of uncertainties per melt)")
    columns = []
    for position, name in enumerate(sd.columns):
        header = str(name)
        if _core.read_spread_header(header) is None:
            if _core.read_header(header) is None:
                raise ValueError(f"sd= column {header!r} names no input column: name it like "
                                 "the column it belongs to (SiO2, FeOt_Liq, T_C, ...), or "
                                 "X_sd, X_Err, X_sd_pct")
            header += "_sd"
        columns.append((header, f"column {name} of sd=", sd.iloc[:, position].to_numpy(), True))
    return columns


def _is_one_melt(table):
    """A Series, or a mapping whose every value is one value (a dict of scalars): one melt."""
    if isinstance(table, pd.Series):
        return True
    return (isinstance(table, collections.abc.Mapping) and len(table) > 0
            and all(np.ndim(value) == 0 for value in table.values()))


def _as_frame(table, function):
    if isinstance(table, pd.DataFrame):
        return table
    if _is_one_melt(table):
        melt = table if isinstance(table, pd.Series) else pd.Series(table, dtype=object)
        return pd.DataFrame([melt.to_numpy(dtype=object)], columns=melt.index,
                            index=pd.Index([melt.name]))
    try:
        return pd.DataFrame(table)
    except (TypeError, ValueError) as error:
        raise TypeError(f"{function}() takes a DataFrame, a mapping of columns (or of one "
                        f"melt's values), or a Series, not {type(table).__name__}: "
                        f"{error}") from None


def _prepare(table, buffer, offset, missing_as_zero, settings, sd, columns, function):
    """The engine's table of ``table`` and the keywords, its columns read."""
    if not isinstance(missing_as_zero, (bool, np.bool_)):
        raise TypeError(f"missing_as_zero must be True or False, not {missing_as_zero!r}")
    if sd is not None and settings.draws == 0:
        raise ValueError("sd= gives the uncertainties to draw; give draws= with it (1000, say)")
    rows = len(table)
    extra = _keyword_columns(table, rows, buffer, offset, columns, function)
    extra += _sd_columns(table, sd)
    core = _core.Table(list(table.columns), rows, [header for header, *_ in extra],
                       [name if data else f"keyword {name}" for _, name, _, data in extra],
                       bool(missing_as_zero), settings)
    if core.errors:
        raise ValueError("the table cannot be computed:\n  " + "\n  ".join(core.errors))
    notices = core.notices
    if notices and (core.takes_zero or core.hints):
        warnings.warn("; ".join(notices), TableNotice, stacklevel=3)
    for column in core.columns_to_read():
        core.read_column(column, table.iloc[:, column].to_numpy())
    for k, (_, name, value, data) in enumerate(extra):
        core.read_extra(k, value, name, data)
    return core


def calculate(
    table,
    *,
    buffer=None,
    offset=None,
    jobs=None,
    models=None,
    missing_as_zero=False,
    draws=0,
    seed=None,
    sd=None,
    first_row=0,
    model_error=None,
    **columns,
):
    """Every melt of a table, as the batch program computes the same table.

    ``table`` is a DataFrame (or a mapping of columns) with one melt per row, its columns
    spelled and in the units the batch program accepts (``SiO2``, ``SiO2_Liq``,
    ``SiO2 (wt%)``, ``FeOT``/``FeOt_Liq``, ``Fe2O3`` and ``FeO``, ``Fe3Fet_Liq``, ``T_K``/``T_C``,
    ``P_kbar``/``P_bar``/``P_MPa``/``P_GPa``, ``DNNO``/``DFMQ``, ``DQFM_Frost91``,
    ``logfO2_exp``, ...), or one melt: a Series (``df.iloc[0]``) or a mapping of one value per
    column, whose results come back as a Series. Each row chooses its calculation: an offset
    splits its FeOT at that offset, a Fe3+/ΣFe or an Fe2O3 and FeO give its oxygen fugacity.
    Every cell is read as the batch program reads a CSV cell: a text that is not a number (and a
    boolean, a date) refuses its row, with the reason in ``error``; so does a row whose
    ``read_error`` cell (see :func:`read_table`) holds a reason.

    What the table lacks may be given as keywords named like columns, each a number or an array
    of one value per row: ``T_K=1473.15``, ``T_C=``, ``P_kbar=``, ``P_MPa=``, ``H2O=``, ...; and
    ``offset=`` (numbers, NaN for a row without one) above ``buffer=`` ("FMQ", the default, or
    "NNO", this model's buffers; "QFM_Frost91" or "NNO_Frost91", Frost's (1991); or one per
    row). A keyword Series is taken by the labels of its index, which must be the table's.
    ``jobs`` is the number of threads (default: every CPU this process may run on, at most
    1024), ``models`` adds published models ("KC91,Borisov18" or "all"), ``missing_as_zero``
    lets the required oxides be absent.

    **Error bars.** With ``draws=N`` (1 to 1,048,576) each row's analytical uncertainties are
    propagated by N Monte Carlo draws, as ``meltredox-batch --draws N`` propagates them: the
    uncertainties are the table's ``X_sd``/``X_Err`` (absolute, in X's unit) and ``X_sd_pct``
    (in percent of the value) columns, keywords named so (``T_C_sd=20``), or ``sd=``, a DataFrame
    with the table's index whose columns are named like the input columns (``SiO2``, ``T_C``;
    absolute) or ``X_sd``, ``X_Err``, ``X_sd_pct``. ``seed`` (default 1) chooses the random
    numbers; a row's draws depend only on the seed and its position in the table.
    ``first_row=N`` (default 0) makes the frame's row i the table's row N + i, for a frame that
    is a part of a larger table: its rows get the draws they have in the whole.
    ``model_error=True`` or ``False`` (with draws only) says whether the draws add each
    model's own error.

    Returns a new DataFrame with the table's index: its own columns, then the batch program's
    result columns (``Fe2O3_calc``, ``FeO_calc``, ``Fe3_FeT_calc``, ``DNNO_calc``, ``DFMQ_calc``,
    ``logfO2``, ... ``K21``), with draws the statistics of Fe3_FeT_calc, Fe2O3_calc, FeO_calc,
    DNNO_calc, DFMQ_calc and logfO2 (``X_mean``, ``X_sd``, ``X_p2.5``, ``X_p16``, ``X_p50``,
    ``X_p84``, ``X_p97.5``) and ``mc_failed``, ``solver``, ``warning``, ``error``, then
    ``outside_calibration`` (the models, ``;``-separated, whose calibration the row lies outside:
    ``Moretti2005`` for this one) and, with ``models``, ``Fe3_FeT_spread`` and ``DFMQ_spread``
    (max − min over the models computed, this one included). A row that
    cannot be computed has NaN results and its reason in ``error``; it never raises. A table
    that cannot be read (a required column missing, a quantity given twice) raises ValueError
    saying what was found and what is accepted; an option out of its bounds raises ValueError in
    the batch program's words after the keyword's name (``draws: 2000000 is not in range 0 to
    1048576``), a keyword of the wrong type TypeError naming it. What is taken as 0, a "did you
    mean" for a column not read, draws without uncertainties and the rows whose Fe3+/ΣFe of 0 is
    read as not given are said as TableNotice warnings; the rows' doubts are in ``warning``.
    """
    one_melt = _is_one_melt(table)
    table = _as_frame(table, "calculate")
    settings = _settings(draws, seed, first_row, models, model_error, jobs)
    core = _prepare(table, buffer, offset, missing_as_zero, settings, sd, columns, "calculate")
    own = [table.iloc[:, k] for k in range(table.shape[1])]
    numeric = [k for k, column in enumerate(own)
               if column.dtype == np.float64 and column.to_numpy().flags.c_contiguous]
    computed = core.compute([own[k].to_numpy() for k in numeric])
    for notice in computed["notices"]:
        warnings.warn(notice, TableNotice, stacklevel=2)
    frame = _result_frame(table, own, dict(zip(numeric, computed["copies"])), computed)
    frame.attrs.update(_run_attrs.run_attrs(
        models=models, draws=settings.draws, seed=settings.seed,
        model_error=settings.draws > 0 and settings.model_error))
    return frame.iloc[0] if one_melt else frame


def draws(table, row, *, draws=1000, seed=None, sd=None, buffer=None, offset=None,
          missing_as_zero=False, first_row=0, model_error=None, models=None, **columns):
    """The Monte Carlo draws behind one row of ``calculate(table, draws=..., seed=..., sd=...)``,
    for a histogram: a DataFrame of ``draws`` rows (the draw's number as index) holding each
    input the row gives as it was drawn, in the library's units (``SiO2`` ... ``H2O``, ``FeOT``,
    ``Fe2O3``, ``FeO``, ``Fe3_FeT``, ``T_K``, ``P_kbar``, the offset as ``DNNO`` or ``DFMQ``),
    with the model's own error r drawn into the draw (``model_error``: log10(Fe3+/Fe2+)
    calculated − measured, absent with ``model_error=False``), the draw's results
    (``Fe3_FeT_calc``, ``Fe2O3_calc``, ``FeO_calc``, ``DNNO_calc``, ``DFMQ_calc``, ``logfO2``;
    NaN where the draw failed), with ``models`` each published model's (``Fe3_FeT_<model>``
    where the row has an offset, ``logfO2_<model>`` where it gives its iron), and its
    ``status``.

    ``row`` is a label of the table's index; its draws are those ``calculate`` summarises for
    it. The other arguments are calculate's. Raises ValueError with the row's reason when the
    row cannot be computed or one of its uncertainties is refused.
    """
    table = _as_frame(table, "draws")
    settings = _settings(draws, seed, first_row, models, model_error)
    if settings.draws == 0:
        raise ValueError("draws: the draws of a row are at least 1")
    core = _prepare(table, buffer, offset, missing_as_zero, settings, sd, columns, "draws")
    try:
        position = table.index.get_loc(row)
    except KeyError:
        raise KeyError(f"row {row!r} is not in the table's index") from None
    if not isinstance(position, (int, np.integer)):
        raise ValueError(f"row {row!r} is not one row of the table's index")
    try:
        drawn = core.draw_row(int(position))
    except ValueError as error:
        raise ValueError(f"row {row!r} is not computed: {error}") from None
    frame = pd.DataFrame({**drawn["inputs"], **drawn["outputs"]})
    frame["status"] = _arrays.status_names(drawn["status"])
    frame.index.name = "draw"
    frame.attrs.update(_run_attrs.run_attrs(models=models, draws=settings.draws,
                                            seed=settings.seed, model_error=settings.model_error))
    return frame


def model_error_intervals(table, *, buffer=None, offset=None, models=None, missing_as_zero=False,
                          **columns):
    """The intervals each model's own error alone gives every row's result, with no draws:
    {model: DataFrame with the table's index and the columns ``p2.5``, ``p16``, ``p50``, ``p84``,
    ``p97.5``}, this model ("Moretti2005") first, then each of ``models``. Of the model's
    Fe3+/ΣFe for a row with an offset, of its log fO2 for a row that gives its iron; NaN for a
    row without a result. The arguments are calculate's."""
    table = _as_frame(table, "model_error_intervals")
    settings = _settings(0, None, 0, models, None, None)
    core = _prepare(table, buffer, offset, missing_as_zero, settings, None, columns,
                    "model_error_intervals")
    return {model: pd.DataFrame(columns, index=table.index)
            for model, columns in core.model_error_intervals().items()}


def _result_frame(table, own, copies, computed):
    """The table's own columns (the float64 ones as the run copied them, the others copied here,
    so that the result is a table of its own) and the results beside them, in the engine's
    order, without being gathered into blocks, which would copy every column once more."""
    columns = {k: copies[k] if k in copies else column.copy() for k, column in enumerate(own)}
    for values in computed["columns"]:
        columns[len(columns)] = values
    frame = pd.DataFrame(columns, index=table.index, copy=False)
    frame.columns = pd.Index([*table.columns, *computed["names"]], dtype=object,
                             tupleize_cols=False)
    return frame


def read_table(path, sheet=None, *, jobs=None):
    """A table of melts from a CSV file or an Excel workbook, ready for :func:`calculate`.

    ``.xlsx``/``.xlsm`` (and ``.xls`` where xlrd is installed, ``.ods`` where odfpy is) are read
    with pandas, ``sheet`` a name or an index (default: the first sheet); a workbook saved under
    another name is known by its first bytes. Any other file is a text table (UTF-8, or
    Windows-1252 or UTF-16 as Excel saves them, said in a TableNotice), read by the batch
    program's own reader with its rules: the separator (comma, semicolon or tab) is found from
    the header line; with a semicolon or a tab a decimal comma reads as a point; lines whose
    first character is ``#`` and blank lines are skipped; numbers are rounded exactly as the
    batch program rounds them. A workbook's cells are read by the same rules (``NA`` is text, a
    blank row is skipped, a repeated header is kept as it is).

    The columns the model reads (the quantities, in any spelling) are float64; a cell there that
    is not a number (``NA``, ``n.d.``) is NaN, and its row's reason, as the batch program gives
    it, is in a ``read_error`` column at the end, as is the reason of a row the reader could not
    read (a stray quote, more or fewer cells than the header: it keeps its cells and its place).
    :func:`calculate` refuses a row whose ``read_error`` is not empty, wherever the row goes
    (filtered, joined to another table, written out and read again); clear the cell once the row
    is mended. Uncertainty columns (``SiO2_sd``) and the model's own result columns are float64
    too, keeping a cell that is not a number as it is. Every other column keeps its text as
    written (``007`` stays ``"007"``); empty cells are NaN. ``jobs`` is the number of threads that
    read the cells (default: every CPU).
    """
    path = pathlib.Path(path)
    if path.suffix.lower() in (".xlsx", ".xlsm", ".xls", ".ods") or _is_workbook(path):
        return _read_workbook(path, sheet)
    if sheet is not None:
        raise ValueError(f"{path.name} is a text table: it has no sheets")
    return _read_text_table(path, jobs=jobs)


def _read_text_table(path, begin=0, end=-1, header=b"", jobs=None):
    """The text table at ``path``, or its part from byte ``begin`` to ``end`` read with
    ``header`` before it (meltredox.dask's blocks)."""
    read = _core.read_csv(str(path), "", _arrays.threads(jobs), begin, end, header)
    for notice in (read["encoding_notice"], read["comment_notice"]):
        if notice:
            warnings.warn(f"{path.name}: {notice}", TableNotice, stacklevel=3)
    return _frame(read)


def _frame(read):
    """A DataFrame of read_csv's columns, built by position, without consolidating them into one
    block (no copy)."""
    frame = pd.DataFrame(dict(enumerate(read["columns"])), index=pd.RangeIndex(read["rows"]),
                         copy=False)
    frame.columns = pd.Index(read["headers"], dtype=object)
    return frame


def _is_workbook(path):
    """Whether the file begins as a workbook does (a ZIP archive: .xlsx, .ods; an OLE file: .xls),
    whatever its name."""
    try:
        with open(path, "rb") as file:
            head = file.read(8)
    except OSError:
        return False  # read_csv says why
    return head.startswith(b"PK\x03\x04") or head == b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"


def _read_workbook(path, sheet):
    try:
        # The cells as they are: no header row taken, no text read as missing.
        cells = pd.read_excel(path, sheet_name=0 if sheet is None else sheet, header=None,
                              dtype=object, keep_default_na=False, na_filter=False)
    except (OSError, ImportError):
        raise
    except Exception as error:
        # pandas reports a missing sheet, a workbook without sheets or a file that is no
        # workbook in its own terms (ValueError, OptionError, BadZipFile, ...): say which file.
        if sheet is not None and isinstance(error, (IndexError, KeyError, ValueError)):
            raise ValueError(f"{path}: no sheet {sheet!r}: {error}") from None
        raise ValueError(f"{path}: cannot be read as a workbook: {error}") from None
    try:
        read = _core.read_workbook(cells.to_numpy(dtype=object))
    except ValueError as error:
        raise ValueError(f"{path}: {error}") from None
    # A workbook's cells have types of their own: a column of numbers the model does not read
    # is numbers, as the workbook has it.
    return _frame(read).infer_objects()
