"""Tables of melts as pandas DataFrames, read and computed as the batch program reads and
computes a CSV table: the same column spellings and units, the same choice of calculation per
row, the same result columns, row errors and warnings, and the same bits.

Which column is which, the unit conversions, the checks and the words all come from the
library's table layer (through meltredox._core); this module only moves DataFrame columns in and
out.
"""

import csv
import io
import pathlib
import warnings

import numpy as np
import pandas as pd

from . import _arrays, _core

# The fields whose columns state a melt's redox state rather than the melt itself.
_REDOX_FIELDS = {"Fe2O3", "FeO", "Fe3_FeT", "DNNO", "DFMQ"}
_OFFSET_FIELD = {"FMQ": "DFMQ", "NNO": "DNNO"}
_BLANKS = " \t\u00a0"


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


def _read_column(values, label, refused, errors):
    """A DataFrame column as float64: numbers as they are, text cells read as the batch program
    reads them; a cell that is not a number refuses its row with the reason."""
    if values.dtype.kind in "fiu":
        return np.ascontiguousarray(values.to_numpy(dtype=np.float64, na_value=np.nan))
    cells = values.to_numpy(dtype=object, na_value=None)
    numbers, ok = _core.parse_cells(cells)
    for row in np.flatnonzero(~ok):
        refused[row] = 1
        if not errors[row]:
            cell = cells[row]
            shown = f'"{cell}"' if isinstance(cell, str) else repr(cell)
            errors[row] = f"{label}: {shown} is not a number"
    return numbers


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
        if isinstance(buffer, str) or buffer is None:
            name = buffer_name(buffer or "FMQ")
            extra[_OFFSET_FIELD[name]] = (_OFFSET_FIELD[name], offset)
        else:
            # A buffer per row: each row's offset goes into that buffer's column.
            codes = np.broadcast_to(_arrays.buffer_codes(buffer), (rows,))
            offsets = np.broadcast_to(np.asarray(offset, dtype=np.float64), (rows,))
            nno = codes == _core.buffer_codes["NNO"]
            extra["DNNO"] = ("DNNO", np.where(nno, offsets, np.nan))
            extra["DFMQ"] = ("DFMQ", np.where(nno, np.nan, offsets))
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
        array = np.asarray(value, dtype=np.float64)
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
    **columns,
):
    """Every melt of a table, as the batch program computes the same table.

    ``table`` is a DataFrame (or a mapping of columns) with one melt per row, its columns
    spelled and in the units the batch program accepts (``SiO2``, ``SiO2_Liq``,
    ``SiO2 (wt%)``, ``FeOT``/``FeOt_Liq``, ``Fe2O3`` and ``FeO``, ``Fe3Fet_Liq``, ``T_K``/``T_C``,
    ``P_kbar``/``P_bar``/``P_MPa``/``P_GPa``, ``DNNO``/``DFMQ``, ...). Each row chooses its
    calculation: an offset splits its FeOT at that offset, a Fe3+/ΣFe or an Fe2O3 and FeO give
    its oxygen fugacity.

    What the table lacks may be given as keywords named like columns, each a number or an array
    of one value per row: ``T_K=1473.15``, ``T_C=``, ``P_kbar=``, ``P_MPa=``, ``H2O=``, ...; and
    ``offset=`` (numbers, NaN for a row without one) above ``buffer=`` ("FMQ", the default, or
    "NNO", or one per row). ``jobs`` is the number of threads (default: every core), ``models``
    adds published models ("KC91,Borisov18" or "all"), ``missing_as_zero`` lets the required
    oxides be absent.

    **Error bars.** With ``draws=N`` (1 to 1,048,576) each row's analytical uncertainties are
    propagated by N Monte Carlo draws, as ``meltredox-batch --draws N`` propagates them: the
    uncertainties are the table's ``X_sd``/``X_Err`` (absolute, in X's unit) and ``X_sd_pct``
    (in percent of the value) columns, keywords named so (``T_C_sd=20``), or ``sd=``, a DataFrame
    with the table's index whose columns are named like the input columns (``SiO2``, ``T_C``;
    absolute) or ``X_sd``, ``X_Err``, ``X_sd_pct``. ``seed`` (default 1) chooses the random
    numbers; a row's draws depend only on the seed and its position in the table.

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
    saying what was found and what is accepted. What is taken as 0 is said once as a
    TableNotice warning.
    """
    prepared = _prepare(table, buffer, offset, models, missing_as_zero, draws, sd, columns,
                        "calculate")
    table, layout, rows, given, spreads, refused, errors, models = prepared
    computed = _core.compute_table(layout, rows, given, refused if refused.any() else None,
                                   _arrays.threads(jobs), models, spreads, draws,
                                   _seed(seed))
    return _result_frame(table, computed, errors if refused.any() else None)


def draws(table, row, *, draws=1000, seed=None, sd=None, buffer=None, offset=None,
          missing_as_zero=False, **columns):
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
    prepared = _prepare(table, buffer, offset, None, missing_as_zero, draws, sd, columns,
                        "draws")
    table, layout, rows, given, spreads, refused, errors, _ = prepared
    position = table.index.get_loc(row)
    if not isinstance(position, (int, np.integer)):
        raise ValueError(f"row {row!r} is not one row of the table's index")
    if errors[position]:
        raise ValueError(f"row {row!r} is not computed: {errors[position]}")
    try:
        drawn = _core.draw_table_row(layout, rows, given, refused if refused.any() else None,
                                     spreads, int(position), draws, _seed(seed))
    except ValueError as error:
        reason = str(error).split(": ", 1)[-1]
        raise ValueError(f"row {row!r} is not computed: {reason}") from None
    frame = pd.DataFrame({**drawn["inputs"], **drawn["outputs"]})
    frame["status"] = _arrays.status_names(drawn["status"])
    frame.index.name = "draw"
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
    layout = _core.TableLayout(headers, missing_as_zero, monte_carlo)
    if layout.errors:
        raise ValueError("the table cannot be computed:\n  " + "\n  ".join(layout.errors))
    models = _model_list(models)
    clashes = layout.output_clashes(models, monte_carlo)
    if clashes:
        raise ValueError("; ".join(clashes))
    if layout.notices and layout.taken_as_zero:
        warnings.warn("; ".join(layout.notices), TableNotice, stacklevel=3)

    refused = np.zeros(rows, dtype=np.uint8)
    errors = [""] * rows
    width = len(table.columns)

    def read(column):
        if column < width:
            return _read_column(table.iloc[:, column], layout.label(column), refused, errors)
        values = extra[headers[column]]
        if isinstance(values, pd.Series):
            return _read_column(values, layout.label(column), refused, errors)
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
    return table, layout, rows, given, spreads, refused, errors, models


def _model_list(models):
    if models is None:
        return ""
    if isinstance(models, str):
        return models
    return ",".join(models)


def _result_frame(table, computed, cell_errors):
    error = computed["error"]
    if cell_errors is not None:
        error = np.where(np.array([bool(e) for e in cell_errors]),
                         np.array(cell_errors, dtype=object), error)
    texts = {"solver": computed["solver"], "warning": computed["warning"], "error": error,
             "outside_calibration": computed["outside_calibration"]}
    # The numbers come in the order of their names, the texts between them by name.
    numbers = iter(computed["numbers"])
    results = {name: texts[name] if name in texts else next(numbers)
               for name in computed["names"]}
    frame = pd.DataFrame(results, index=table.index, copy=False)
    return pd.concat([table, frame], axis=1)


def read_table(path, sheet=None):
    """A table of melts from a CSV file or an Excel workbook, its columns as they are.

    ``.xlsx``/``.xlsm`` (and ``.xls`` where xlrd is installed) are read with pandas, ``sheet`` a
    name or an index (default: the first sheet). Any other file is text, read as the batch
    program reads it: the separator (comma, semicolon or tab) is found from the header line,
    with a semicolon or a tab a decimal comma reads as a point, lines whose first character is
    ``#`` and blank lines are skipped, only empty cells are empty (``NA`` is text), and numbers
    are rounded exactly as the batch program rounds them. Columns of numbers come out as float64.
    """
    path = pathlib.Path(path)
    if path.suffix.lower() in (".xlsx", ".xlsm", ".xls", ".ods"):
        return pd.read_excel(path, sheet_name=0 if sheet is None else sheet)
    if sheet is not None:
        raise ValueError(f"{path.name} is a text table: it has no sheets")
    text = path.read_text(encoding="utf-8-sig")
    all_lines = text.splitlines()
    kept = [number for number, line in enumerate(all_lines)
            if (line and line[0] not in _SKIPPED_STARTS) or _is_row(line)]
    if not kept:
        raise ValueError(f"{path} has no header line")
    lines = all_lines if len(kept) == len(all_lines) else [all_lines[k] for k in kept]
    separator = _separator(lines[0])
    decimal_comma = separator in ";\t"
    _check_widths(path, lines, kept, separator)
    body = io.StringIO("\n".join(lines))
    options = dict(sep=separator, quotechar='"', keep_default_na=False, na_values=[""])
    # pandas' own number parsing, correctly rounded (round_trip) as the batch program rounds;
    # the columns it cannot read as numbers are read cell by cell below.
    table = pd.read_csv(body, decimal="," if decimal_comma else ".",
                        float_precision="round_trip", **options)
    for name in table.columns:
        column = table[name]
        if column.dtype.kind in "iu":
            table[name] = column.astype(np.float64)
        elif column.dtype.kind == "f" and np.isinf(column.to_numpy()).any():
            # pandas reads inf and Infinity, and 1e400 as inf; the batch program takes none
            # of them for a number: read the column again as text.
            body.seek(0)
            text_column = pd.read_csv(body, usecols=[name], dtype=str, **options)[name]
            table[name] = _number_column(text_column, decimal_comma)
        elif column.dtype == object:
            table[name] = _number_column(column.fillna(""), decimal_comma)
    return table


# A line that starts with one of these may be a comment or blank line.
_SKIPPED_STARTS = "#" + _BLANKS


def _is_row(line):
    """Whether a line is read: neither blank nor a comment (# first)."""
    return bool(line.strip(_BLANKS)) and not line.lstrip(_BLANKS).startswith("#")


def _check_widths(path, lines, numbers, separator):
    """Refuses a line with more or fewer cells than the header: a short one must not read as
    empty cells, and so as oxides of 0."""
    width = len(next(csv.reader([lines[0]], delimiter=separator, quotechar='"')))
    suspects = [k for k, line in enumerate(lines)
                if line.count(separator) != width - 1 or '"' in line]
    if any(lines[k].count('"') % 2 for k in suspects):
        # A quoted cell runs over several lines: only a reader of records can tell.
        records = csv.reader(io.StringIO("\n".join(lines)), delimiter=separator, quotechar='"')
        for record in records:
            if len(record) != width:
                _refuse_width(path, numbers[records.line_num - 1], len(record), width)
        return
    for k in suspects:
        cells = len(next(csv.reader([lines[k]], delimiter=separator, quotechar='"')))
        if cells != width:
            _refuse_width(path, numbers[k], cells, width)


def _refuse_width(path, index, cells, width):
    raise ValueError(f"{path}: the table cannot be read: line {index + 1} has {cells} cells, "
                     f"the header {width}")


def _separator(header):
    """The separator of a header line, as the batch program finds it: the one of comma,
    semicolon and tab that the line holds most of outside quotes, comma on a tie."""
    counts = {",": 0, ";": 0, "\t": 0}
    quoted = False
    for character in header:
        if character == '"':
            quoted = not quoted
        elif not quoted and character in counts:
            counts[character] += 1
    best = max(counts.values())
    return "," if counts[","] == best else (";" if counts[";"] == best else "\t")


def _number_column(cells, decimal_comma):
    """Text cells as float64 where every cell is a number or empty. Otherwise the cells that are
    numbers become floats and the others stay text, for calculate to refuse their rows."""
    numbers, ok = _core.parse_cells(cells.to_numpy(dtype=object), decimal_comma)
    if ok.all():
        return pd.Series(numbers, index=cells.index, name=cells.name)
    if not ok.any():
        return cells
    mixed = cells.to_numpy(dtype=object).copy()
    mixed[ok] = numbers[ok]
    return pd.Series(mixed, index=cells.index, name=cells.name, dtype=object)
