"""Tables of melts as pandas DataFrames, read and computed as the batch program reads and
computes a CSV table: the same column spellings and units, the same choice of calculation per
row, the same result columns, row errors and warnings, and the same bits.

Which column is which, the unit conversions, the checks and the words all come from the
library's table layer (through meltredox._core); this module only moves DataFrame columns in and
out.
"""

import pathlib
import warnings

import numpy as np
import pandas as pd

from . import _arrays, _core, _run_attrs

# The fields whose columns state a melt's redox state rather than the melt itself.
_REDOX_FIELDS = {"Fe2O3", "FeO", "Fe3_FeT", "DNNO", "DFMQ", "DQFM_Frost91", "DNNO_Frost91",
                 "logfO2"}
_OFFSET_FIELD = {"FMQ": "DFMQ", "NNO": "DNNO"}
# The buffers an offset= may be given above: the model's own, and Frost's (1991), as the Python
# petrology tools report offsets (DeltaQFM_Frost1991).
_KEYWORD_OFFSET_FIELD = {"FMQ": "DFMQ", "QFM": "DFMQ", "NNO": "DNNO",
                         "QFM_FROST91": "DQFM_Frost91", "FMQ_FROST91": "DQFM_Frost91",
                         "NNO_FROST91": "DNNO_Frost91"}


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
        if meaning is None and table[name].dtype == object:
            return name
    return None


# The result columns of a plain table, by the library's name of what each holds.
_RESULT_COLUMNS = {
    quantity: name
    for name, quantity, _ in _core.TableLayout(
        ["SiO2", "Al2O3", "MgO", "CaO", "Na2O", "FeOT", "T_K", "P_kbar", "DFMQ"]
    ).output_columns()
}


def result_column(quantity):
    """The name of the result column holding ``quantity`` ("fe3_fet" -> "Fe3_FeT_calc")."""
    return _RESULT_COLUMNS[quantity]


def has_results(table):
    """Whether the table is a result of calculate (it has the model's result columns)."""
    return all(name in table.columns for name in _RESULT_COLUMNS.values())


def _read_column(values, layout, column, refusals):
    """A DataFrame column as float64: numbers as they are, other cells read as every door reads
    a CSV cell; a cell that is not a number refuses its row (the first reason of a row is kept)."""
    if values.dtype == np.float64:
        return np.ascontiguousarray(values.to_numpy())  # the column's own numbers, not a copy
    if values.dtype.kind in "fiu":
        return np.ascontiguousarray(values.to_numpy(dtype=np.float64, na_value=np.nan))
    if values.dtype.kind == "b":
        cells = values.to_numpy(dtype=object)
    else:
        cells = values.to_numpy(dtype=object, na_value=None)
    numbers, refused = _core.read_cells(layout, column, cells)
    for row, reason in refused.items():
        refusals.setdefault(row, reason)
    return numbers


def _offset_field(buffer):
    """The offset column an offset= above ``buffer`` fills: DFMQ, DNNO, DQFM_Frost91 or
    DNNO_Frost91."""
    field = _KEYWORD_OFFSET_FIELD.get(buffer.strip().upper()) if isinstance(buffer, str) else None
    if field is None:
        raise ValueError(f"unknown buffer {buffer!r}: expected 'FMQ', 'NNO' (this model's), "
                         "'QFM_Frost91' or 'NNO_Frost91'")
    return field


def _aligned(table, header, value):
    """A keyword's values in the table's row order: a Series is taken by its index, which must
    hold the table's labels (in any order); anything else by position."""
    if not isinstance(value, pd.Series):
        return value
    if value.index.equals(table.index):
        return value
    if (value.index.is_unique and table.index.is_unique and len(value) == len(table)
            and value.index.isin(table.index).all()):
        return value.reindex(table.index)
    raise ValueError(f"{header}= is a Series whose index is not the table's: its values are "
                     "taken by index label, so give it the table's index (or pass .to_numpy() "
                     "to take them in order)")


def _keyword_columns(table, rows, buffer, offset, columns, function="calculate"):
    """The keywords that supply columns, as extra (header, values) pairs."""
    extra = {}
    spread_keywords = {}
    table_fields = {meaning[0]: str(name) for name, meaning in
                    zip(table.columns, _meanings(table.columns)) if meaning is not None}
    for keyword, value in columns.items():
        meaning = _core.read_header(keyword)
        if meaning is None:
            if _core.read_spread_header(keyword) is not None:
                # An uncertainty (T_C_sd=20): the layout checks it as it checks a column.
                spread_keywords[keyword] = value
                continue
            raise TypeError(
                f"{function}() got an unexpected keyword argument {keyword!r}: keywords are "
                "column names (T_K, T_C, P_kbar, P_MPa, H2O, FeOt, SiO2_Liq, ...), their "
                "uncertainties (T_C_sd, H2O_sd_pct, ...) or buffer, offset, jobs, models, "
                "missing_as_zero, draws, seed, sd"
            )
        extra[keyword] = (meaning[0], value)
    if offset is not None:
        offset = _aligned(table, "offset", offset)
        if isinstance(buffer, str) or buffer is None:
            field = _offset_field(buffer or "FMQ")
            extra[field] = (field, offset)
        else:
            # A buffer per row: each row's offset goes into that buffer's column.
            if np.ma.isMaskedArray(buffer):
                raise TypeError("buffer cannot be a masked array: a row's buffer is not read "
                                "without its offset, so mask the offset of that row instead")
            names = np.broadcast_to(np.asarray(_aligned(table, "buffer", buffer), dtype=object),
                                    (rows,))
            fields = np.array([_offset_field(str(name)) for name in names], dtype=object)
            offsets = np.broadcast_to(np.asarray(offset, dtype=np.float64), (rows,))
            for field in dict.fromkeys(fields):
                extra[field] = (field, np.where(fields == field, offsets, np.nan))
    elif buffer is not None:
        raise ValueError("buffer= names the buffer of offset=; give offset= with it (a table's "
                         "own offsets are in its DNNO or DFMQ column)")
    seen = {}
    for header, (field, _) in extra.items():
        if field in table_fields:
            raise ValueError(f"{header}= is given, but the table has a column for it already: "
                             f"{table_fields[field]!r}")
        if field in seen:
            raise ValueError(f"{seen[field]}= and {header}= give the same quantity")
        seen[field] = header
    values = {}
    for header, value in [*((h, v) for h, (_, v) in extra.items()), *spread_keywords.items()]:
        array = np.asarray(_aligned(table, header, value), dtype=np.float64)
        if array.ndim > 1 or (array.ndim == 1 and len(array) != rows):
            raise ValueError(f"{header}= must be a number or {rows} values, not shape "
                             f"{array.shape}")
        values[header] = np.ascontiguousarray(np.broadcast_to(array, (rows,)))
    return values


def _sd_columns(table, sd):
    """The columns of ``sd=`` as uncertainty columns: one named like an input column (``SiO2``,
    ``T_C``) is its absolute sd (``SiO2_sd``); one named ``X_sd``, ``X_Err`` or ``X_sd_pct``
    is what that name says."""
    if sd is None:
        return {}
    if not isinstance(sd, pd.DataFrame):
        sd = pd.DataFrame(sd, index=table.index)
    if not sd.index.equals(table.index):
        raise ValueError("sd= must have the table's index (one row of uncertainties per melt)")
    columns = {}
    for position, name in enumerate(sd.columns):
        header = str(name)
        if _core.read_spread_header(header) is None:
            if _core.read_header(header) is None:
                raise ValueError(f"sd= column {header!r} names no input column: name it like "
                                 "the column it belongs to (SiO2, FeOt_Liq, T_C, ...), or "
                                 "X_sd, X_Err, X_sd_pct")
            header += "_sd"
        columns[header] = sd.iloc[:, position]
    return columns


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
    **columns,
):
    """Every melt of a table, as the batch program computes the same table.

    ``table`` is a DataFrame (or a mapping of columns) with one melt per row, its columns
    spelled and in the units the batch program accepts (``SiO2``, ``SiO2_Liq``,
    ``SiO2 (wt%)``, ``FeOT``/``FeOt_Liq``, ``Fe2O3`` and ``FeO``, ``Fe3Fet_Liq``, ``T_K``/``T_C``,
    ``P_kbar``/``P_bar``/``P_MPa``/``P_GPa``, ``DNNO``/``DFMQ``, ``DQFM_Frost91``,
    ``logfO2_exp``, ...), or a Series: one melt (``df.iloc[0]``), whose results come back as a
    Series. Each row chooses its calculation: an offset splits its FeOT at that offset, a
    Fe3+/ΣFe or an Fe2O3 and FeO give its oxygen fugacity.

    What the table lacks may be given as keywords named like columns, each a number or an array
    of one value per row: ``T_K=1473.15``, ``T_C=``, ``P_kbar=``, ``P_MPa=``, ``H2O=``, ...; and
    ``offset=`` (numbers, NaN for a row without one) above ``buffer=`` ("FMQ", the default, or
    "NNO", this model's buffers; "QFM_Frost91" or "NNO_Frost91", Frost's (1991); or one per
    row). A keyword Series is taken by the labels of its index, which must be the table's. ``jobs`` is the number of threads (default: every core), ``models``
    adds published models ("KC91,Borisov18" or "all"), ``missing_as_zero`` lets the required
    oxides be absent.

    **Error bars.** With ``draws=N`` (1 to 1,048,576) each row's analytical uncertainties are
    propagated by N Monte Carlo draws, as ``meltredox-batch --draws N`` propagates them: the
    uncertainties are the table's ``X_sd``/``X_Err`` (absolute, in X's unit) and ``X_sd_pct``
    (in percent of the value) columns, keywords named so (``T_C_sd=20``), or ``sd=``, a DataFrame
    with the table's index whose columns are named like the input columns (``SiO2``, ``T_C``;
    absolute) or ``X_sd``, ``X_Err``, ``X_sd_pct``. ``seed`` (default 1) chooses the random
    numbers; a row's draws depend only on the seed and its position in the table.
    ``first_row=N`` (default 0) makes the frame's row i the table's row N + i, for a frame that
    is a part of a larger table: its rows get the draws they have in the whole.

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
    saying what was found and what is accepted. What is taken as 0, a "did you mean" for a
    column not read, draws without uncertainties and the rows whose Fe3+/ΣFe of 0 is read as not
    given are said as TableNotice warnings; the rows' doubts are in ``warning``.
    """
    one_melt = isinstance(table, pd.Series)
    if one_melt:
        table = _one_row(table)
    prepared = _prepare(table, buffer, offset, models, missing_as_zero, draws, sd, columns,
                        "calculate")
    table, layout, rows, given, spreads, refusals, models = prepared
    own_columns = {k: table.iloc[:, k] for k in range(table.shape[1])}
    numeric = [k for k, column in own_columns.items()
               if column.dtype == np.float64 and column.to_numpy().flags.c_contiguous]
    computed = _core.compute_table(layout, rows, given, refusals or None, _arrays.threads(jobs),
                                   models, spreads, draws, _seed(seed), _first_row(first_row, rows),
                                   [own_columns[k].to_numpy() for k in numeric])
    for notice in computed["notices"]:
        warnings.warn(notice, TableNotice, stacklevel=2)
    frame = _result_frame(table, own_columns, dict(zip(numeric, computed["copies"])), computed)
    frame.attrs.update(_run_attrs.run_attrs(models=models, draws=draws, seed=_seed(seed)))
    return frame.iloc[0] if one_melt else frame


def _one_row(melt):
    """A Series (one melt, its index the column names) as a table of one row."""
    return pd.DataFrame([melt.to_numpy(dtype=object)], columns=melt.index,
                        index=pd.Index([melt.name]))


def draws(table, row, *, draws=1000, seed=None, sd=None, buffer=None, offset=None,
          missing_as_zero=False, first_row=0, **columns):
    """The Monte Carlo draws behind one row of ``calculate(table, draws=..., seed=..., sd=...)``,
    for a histogram: a DataFrame of ``draws`` rows (the draw's number as index) holding each
    input the row gives as it was drawn, in the library's units (``SiO2`` ... ``H2O``, ``FeOT``,
    ``Fe2O3``, ``FeO``, ``Fe3_FeT``, ``T_K``, ``P_kbar``, the offset as ``DNNO`` or ``DFMQ``),
    the draw's results (``Fe3_FeT_calc``, ``Fe2O3_calc``, ``FeO_calc``, ``DNNO_calc``,
    ``DFMQ_calc``, ``logfO2``; NaN where the draw failed) and its ``status``.

    ``row`` is a label of the table's index; its draws are those ``calculate`` summarises for
    it. The other arguments are calculate's. Raises ValueError with the row's reason when the
    row cannot be computed or one of its uncertainties is refused.
    """
    seed = _seed(seed)
    first_row = _first_row(first_row)
    if isinstance(table, pd.Series):
        table = _one_row(table)
    prepared = _prepare(table, buffer, offset, None, missing_as_zero, draws, sd, columns,
                        "draws")
    table, layout, rows, given, spreads, refusals, _ = prepared
    try:
        position = table.index.get_loc(row)
    except KeyError:
        raise KeyError(f"row {row!r} is not in the table's index") from None
    if not isinstance(position, (int, np.integer)):
        raise ValueError(f"row {row!r} is not one row of the table's index")
    if position in refusals:
        raise ValueError(f"row {row!r} is not computed: {refusals[position]}")
    try:
        drawn = _core.draw_table_row(layout, rows, given, refusals or None, spreads,
                                     int(position), draws, seed, first_row)
    except ValueError as error:
        raise ValueError(f"row {row!r} is not computed: {error}") from None
    frame = pd.DataFrame({**drawn["inputs"], **drawn["outputs"]})
    frame["status"] = _arrays.status_names(drawn["status"])
    frame.index.name = "draw"
    frame.attrs.update(_run_attrs.run_attrs(models=None, draws=draws, seed=seed))
    return frame


def _seed(seed):
    if seed is None:
        return _core.default_seed
    if isinstance(seed, bool) or not isinstance(seed, (int, np.integer)):
        raise TypeError(f"seed must be a whole number, not {seed!r}")
    seed = int(seed)
    if not 0 <= seed < 2**64:
        raise ValueError(f"seed must be between 0 and 2**64 - 1, not {seed}")
    return seed


def _first_row(first_row, rows=0):
    if isinstance(first_row, bool) or not isinstance(first_row, (int, np.integer)):
        raise TypeError(f"first_row must be a whole number, not {first_row!r}")
    first_row = int(first_row)
    limit = _core.row_number_limit
    if not 0 <= first_row <= limit - rows:
        raise ValueError(f"first_row must be between 0 and {limit - rows} for {rows} rows (a table "
                         f"numbers at most {limit} rows, whose draws are kept apart), not "
                         f"{first_row}")
    return first_row


def _prepare(table, buffer, offset, models, missing_as_zero, draws, sd, columns, function):
    """The table's layout and its columns read as the batch program reads them."""
    if not isinstance(table, pd.DataFrame):
        table = pd.DataFrame(table)
    if isinstance(draws, bool) or not isinstance(draws, (int, np.integer)):
        raise TypeError(f"draws must be a whole number, not {draws!r}")
    if not 0 <= draws <= _core.max_draws:
        raise ValueError(f"draws must be between 0 and {_core.max_draws}, not {draws}")
    if sd is not None and draws == 0:
        raise ValueError("sd= gives the uncertainties to draw; give draws= with it (1000, say)")
    rows = len(table)
    extra = _keyword_columns(table, rows, buffer, offset, columns, function)
    extra.update(_sd_columns(table, sd))
    headers = [str(name) for name in table.columns] + list(extra)
    monte_carlo = draws > 0
    layout = _core.TableLayout(headers, missing_as_zero, monte_carlo, len(extra))
    if layout.errors:
        raise ValueError("the table cannot be computed:\n  " + "\n  ".join(layout.errors))
    models = _model_list(models)
    clashes = layout.output_clashes(models, monte_carlo)
    if clashes:
        raise ValueError("; ".join(clashes))
    if layout.notices and (layout.taken_as_zero or layout.hints):
        warnings.warn("; ".join(layout.notices), TableNotice, stacklevel=3)

    # The rows read_table could not read, with the batch program's reasons: they come first.
    refusals = _row_errors(table)
    width = len(table.columns)

    def read(column):
        if column < width:
            return _read_column(table.iloc[:, column], layout, column, refusals)
        values = extra[headers[column]]
        if isinstance(values, pd.Series):
            return _read_column(values, layout, column, refusals)
        return values

    given = {}
    for field in _core.field_names:
        column = layout.column_of(field)
        if column is not None:
            given[field] = read(column)
    # Without draws the uncertainty columns are not read: their cells cannot refuse a row.
    spreads = {}
    if monte_carlo:
        for column, field, kind in layout.spread_columns:
            spreads[(field, kind)] = read(column)
    return table, layout, rows, given, spreads, refusals, models


# read_table's rows that cannot be read, {index label: reason}, in the frame's attrs.
_ROW_ERRORS = "meltredox.row_errors"


def _row_errors(table):
    """{position: reason} of the rows of ``table`` that read_table could not read."""
    errors = table.attrs.get(_ROW_ERRORS)
    if not errors:
        return {}
    positions = {}
    for label, reason in errors.items():
        if label in table.index:
            position = table.index.get_loc(label)
            if isinstance(position, (int, np.integer)):
                positions[int(position)] = reason
    return positions


def _model_list(models):
    if models is None:
        return ""
    if isinstance(models, str):
        return models
    return ",".join(models)


def _result_frame(table, own_columns, copies, computed):
    """The table's own columns (the float64 ones as the run copied them, the others copied here,
    so that the result is a table of its own) and the results beside them, without being
    gathered into blocks, which would copy every column once more."""
    texts = {name: computed[name] for name in ("solver", "warning", "error", "outside_calibration")}
    # The numbers come in the order of their names, the texts between them by name.
    numbers = iter(computed["numbers"])
    results = {name: texts[name] if name in texts else next(numbers)
               for name in computed["names"]}
    columns = {k: copies[k] if k in copies else column.copy() for k, column in own_columns.items()}
    for name, values in results.items():
        columns[len(columns)] = values
    frame = pd.DataFrame(columns, index=table.index, copy=False)
    frame.columns = pd.Index([*table.columns, *results], dtype=object, tupleize_cols=False)
    return frame


def read_table(path, sheet=None):
    """A table of melts from a CSV file or an Excel workbook, its columns as they are.

    ``.xlsx``/``.xlsm`` (and ``.xls`` where xlrd is installed, ``.ods`` where odfpy is) are read
    with pandas, ``sheet`` a name or an index (default: the first sheet); a workbook saved under
    another name is known by its first bytes. Any other file is a text table (UTF-8, or
    Windows-1252 or UTF-16 as Excel saves them, said in a TableNotice), read by the batch
    program's own reader with its rules: the separator (comma,
    semicolon or tab) is found from the header line; with a semicolon or a tab a decimal comma
    reads as a point; lines whose first character is ``#`` and blank lines are skipped; only
    empty cells are empty (``NA`` is text); numbers are rounded exactly as the batch program
    rounds them. Columns whose every cell is a number (or empty) come out as float64, the others
    as objects (numbers as floats, the rest as text), and the headers as written, a repeated one
    included. A row the batch program could not read (a stray quote, more or fewer cells than the
    header) keeps its cells and is refused by :func:`calculate` with the batch program's reason.
    """
    path = pathlib.Path(path)
    if path.suffix.lower() in (".xlsx", ".xlsm", ".xls", ".ods") or _is_workbook(path):
        return _read_workbook(path, sheet)
    if sheet is not None:
        raise ValueError(f"{path.name} is a text table: it has no sheets")
    return _read_text_table(path)


def _read_text_table(path, begin=0, end=-1, header=b""):
    """The text table at ``path``, or its part from byte ``begin`` to ``end`` read with
    ``header`` before it (meltredox.dask's blocks)."""
    read = _core.read_csv(str(path), "", begin, end, header)
    for notice in (read["encoding_notice"], read["comment_notice"]):
        if notice:
            warnings.warn(f"{path.name}: {notice}", TableNotice, stacklevel=3)
    headers = read["headers"]
    # Built by position, without consolidating the columns into one block (no copy).
    frame = pd.DataFrame(dict(enumerate(read["columns"])), index=pd.RangeIndex(read["rows"]),
                         copy=False)
    frame.columns = pd.Index(headers, dtype=object) if headers else frame.columns
    if read["row_errors"]:
        frame.attrs[_ROW_ERRORS] = dict(read["row_errors"])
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
        return pd.read_excel(path, sheet_name=0 if sheet is None else sheet)
    except (OSError, ImportError):
        raise
    except Exception as error:
        # pandas reports a missing sheet, a workbook without sheets or a file that is no
        # workbook in its own terms (ValueError, OptionError, BadZipFile, ...): say which file.
        if sheet is not None and isinstance(error, (IndexError, KeyError, ValueError)):
            raise ValueError(f"{path}: no sheet {sheet!r}: {error}") from None
        raise ValueError(f"{path}: cannot be read as a workbook: {error}") from None
