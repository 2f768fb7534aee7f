"""Tables of melts as dask DataFrames: read from many files and computed partition by partition,
on a ``distributed`` cluster or dask's own threads, with the bits of one ``meltredox.calculate``
of the whole table, Monte Carlo draws included.

    import distributed
    import meltredox.dask

    with meltredox.dask.local_cluster(n_workers=4) as cluster, distributed.Client(cluster):
        table = meltredox.dask.read_table("survey/*.csv")      # one partition per file
        # or read_table("survey.csv", blocksize="64MB")       # a large file in partitions
        results = meltredox.dask.calculate(table, draws=1000)  # lazy, like any dask frame
        results.to_csv("results/part-*.csv")

A row's draws depend on the seed and the row's number in the whole table. Each partition is
computed with the number of its first row (``first_row=``), found from the partitions' lengths,
so a row gets the draws it has in one process whatever the partitions are.
"""

import collections
import glob
import os
import pathlib
import warnings

import dask
import dask.dataframe as dd
import numpy as np
import pandas as pd

from . import _core, _table

__all__ = ["calculate", "local_cluster", "read_table"]

# The keywords of calculate that never hold one value per row (jobs and first_row are this
# module's own).
_WHOLE_TABLE_KEYWORDS = {"models", "missing_as_zero", "draws", "seed"}

# The partitions' lengths of the frames read_table made, by the name of their graph: the same
# name is the same graph, so the same partitions (persist keeps the name too).
_known_lengths = collections.OrderedDict()
_KNOWN_LENGTHS_KEPT = 64

# The files read_table reads as workbooks, whatever their first bytes: never cut into blocks.
_WORKBOOK_SUFFIXES = (".xlsx", ".xlsm", ".xls", ".ods")


def local_cluster(**options):
    """A ``distributed.LocalCluster`` that listens on 127.0.0.1 only: its scheduler, its
    workers and their nannies, and the dashboards (the scheduler's at 127.0.0.1:8787, or a free
    port when that one is taken; each worker's on a free port). Every keyword is
    LocalCluster's, and one given wins: ``host="0.0.0.0"`` opens the cluster to the network.
    """
    from distributed import LocalCluster

    # distributed binds a dashboard left as None to every interface (the scheduler's at :8787,
    # the workers' at :0): only an address keeps it on this machine.
    options.setdefault("host", "127.0.0.1")
    options.setdefault("dashboard_address", "127.0.0.1:8787")
    options.setdefault("worker_dashboard_address", "127.0.0.1:0")
    return LocalCluster(**options)


def calculate(frame, *, jobs=None, first_row=0, sd=None, **keywords):
    """``meltredox.calculate`` of every partition of a dask DataFrame: a lazy dask DataFrame
    with the frame's partitions and index (a partition's index need not be unique), equal, once
    computed, to ``meltredox.calculate(frame.compute(), ...)`` bit for bit, draws included.

    The keywords are calculate's. Those given one value per row (``T_C=``, ``offset=``,
    ``buffer=``, ``H2O_sd_pct=``, ...) are arrays or Series of the whole table's length, taken
    by position, and ``sd=`` a pandas DataFrame of the whole table's rows; the values of a table
    too large for memory belong in its columns (``T_C``, ``SiO2_sd``, ...). ``first_row`` is the
    number of the frame's first row in a larger table (default 0).

    The partitions' lengths are computed once, here, to number each partition's rows as the
    whole table numbers them (a frame from :func:`read_table` knows them already; persist a
    costly frame first). The result's columns and types come from calculate of the frame's
    empty ``meta``, which also raises here, before anything is computed, what calculate would
    raise of the table (a missing column, an unknown keyword); its TableNotice is said here once.

    ``jobs`` is the number of threads of each partition's calculation. By default a task takes
    the cores its worker may use divided by the dask threads of all the workers on that
    machine, at least 1: one thread when the cluster runs a task per core (LocalCluster's
    default, dask-jobqueue's), every core for a single worker of one thread. Outside a
    distributed worker (dask's local threads or processes), one.
    """
    if not isinstance(frame, dd.DataFrame):
        raise TypeError(f"calculate needs a dask DataFrame, not {type(frame).__name__} "
                        "(meltredox.calculate computes a pandas one)")
    first_row = _table._first_row(first_row)
    if jobs is not None:
        _check_jobs(jobs)
    whole = {name: value for name, value in keywords.items() if name in _WHOLE_TABLE_KEYWORDS}
    per_row = {name: value for name, value in keywords.items() if name not in whole}

    lengths = _partition_lengths(frame)
    rows = sum(lengths)
    if first_row + rows > 2**64:
        raise ValueError(f"first_row={first_row} and {rows} rows go past row 2**64 - 1")
    offsets = np.concatenate([[0], np.cumsum(lengths, dtype=np.int64)])
    sliced = {name: _rows_of(name, value, rows) for name, value in per_row.items()}
    sd_rows = None if sd is None else _sd_rows(sd, rows)

    def part(begin, end):
        keywords = {name: value(begin, end) for name, value in sliced.items()}
        if sd_rows is not None:
            keywords["sd"] = sd_rows(begin, end)
        return keywords

    # The meta of the result, and every error calculate finds in the table's columns, now; its
    # notice is said to the caller.
    with warnings.catch_warnings(record=True) as notices:
        warnings.simplefilter("always", _table.TableNotice)
        meta = _table.calculate(frame._meta, jobs=1, **whole, **part(0, 0))
    for notice in notices:
        warnings.warn(notice.message, notice.category, stacklevel=2)
    threads_by_host = _dask_threads_by_host() if jobs is None else None
    parts = [
        dask.delayed(_calculate_partition, pure=True)(
            partition, first_row + int(offsets[i]), jobs, threads_by_host, whole,
            part(int(offsets[i]), int(offsets[i + 1])))
        for i, partition in enumerate(frame.to_delayed())
    ]
    return dd.from_delayed(parts, meta=meta, divisions=frame.divisions,
                           prefix="meltredox-calculate")


def _check_jobs(jobs):
    if isinstance(jobs, (bool, np.bool_)) or not isinstance(jobs, (int, np.integer)):
        raise TypeError(f"jobs must be a whole number of threads or None, not {jobs!r}")
    if jobs < 1:
        raise ValueError(f"jobs must be a positive number of threads or None, not {jobs!r}")


def _partition_lengths(frame):
    known = _known_lengths.get(frame._name)
    if known is not None and len(known) == frame.npartitions:
        return list(known)
    return [int(n) for n in frame.map_partitions(len).compute()]


def _rows_of(name, value, rows):
    """(begin, end) -> the keyword's value for the rows begin to end of the whole table."""
    if isinstance(value, (dd.DataFrame, dd.Series)):
        raise TypeError(f"{name}= is a dask collection: make it a column of the frame "
                        f"(frame.assign({name}=...)), or compute it")
    if isinstance(value, str) or np.ndim(value) == 0:
        return lambda begin, end: value
    values = value.to_numpy() if isinstance(value, (pd.Series, pd.Index)) else np.asarray(value)
    if values.ndim != 1 or len(values) != rows:
        raise ValueError(f"{name}= must be a number or {rows} values (one per row of the whole "
                         f"table), not shape {values.shape}")
    return lambda begin, end: values[begin:end]


def _sd_rows(sd, rows):
    if isinstance(sd, (dd.DataFrame, dd.Series)):
        raise TypeError("sd= is a dask collection: join its columns to the frame as X_sd "
                        "columns (frame.join), or compute it")
    if not isinstance(sd, pd.DataFrame):
        sd = pd.DataFrame(sd)
    if len(sd) != rows:
        raise ValueError(f"sd= must have a row for each of the table's {rows} rows, not {len(sd)}")
    return lambda begin, end: sd.iloc[begin:end]


def _usable_cores():
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def _dask_threads_by_host():
    """{host: dask threads of all its workers} of the current distributed client, or None."""
    try:
        from distributed import default_client
        client = default_client()
    except (ImportError, ValueError):
        return None
    threads = collections.Counter()
    for worker in client.scheduler_info().get("workers", {}).values():
        threads[worker.get("host")] += int(worker.get("nthreads", 1))
    return dict(threads)


def _task_jobs(threads_by_host):
    try:
        from distributed import get_worker
        from distributed.comm import get_address_host
        worker = get_worker()
    except (ImportError, ValueError):
        return 1
    threads = (threads_by_host or {}).get(get_address_host(worker.address))
    # A worker that joined after the call counts its own threads only.
    threads = threads or getattr(getattr(worker, "state", worker), "nthreads", 1)
    return max(1, _usable_cores() // max(1, threads))


def _calculate_partition(partition, first_row, jobs, threads_by_host, whole, keywords):
    with warnings.catch_warnings():
        # Said once, of the meta, where the call was made.
        warnings.simplefilter("ignore", _table.TableNotice)
        return _table.calculate(partition, jobs=jobs or _task_jobs(threads_by_host),
                                first_row=first_row, **whole, **keywords)


def read_table(paths, *, sheet=None, include_path_column=False, blocksize=None):
    """Many tables of melts as one dask DataFrame, one partition per file, each file read by
    ``meltredox.read_table`` (the batch program's own reader, its separators, decimal commas,
    comments and rounding; workbooks with pandas, ``sheet`` as there).

    ``blocksize`` (bytes, or a text such as ``"64MB"``, as ``dask.dataframe.read_csv`` takes it)
    cuts every CSV file larger than that into partitions of about that size, where the batch
    program's reader lets it be cut: between its records (a cell quoted over lines stays whole, a
    row with a stray quote keeps the lines the reader read for it), each partition after a file's
    first read with the file's header before it. A file whose parts would not read their text
    alike (UTF-16, or Windows-1252 found after the header) stays one partition, as does a
    workbook. ``None``, the default: one partition per file.

    ``paths`` is a path, a glob pattern (``"survey/*.csv"``, in sorted order) or a list of
    them. The rows are numbered across the files in their order (the index runs on from one file
    to the next, as if the files were one table), so :func:`calculate` gives each row the draws
    it would have in that table. ``include_path_column`` adds the file's path as a column
    (named ``path``, or the name given).

    Every file is read once here, on the cluster when there is one, for its columns, their
    types and its rows: the files must have the same columns; a column is a number column
    (float64) where every file has it so, else it holds objects in every partition. A row the
    reader refuses has its reason in the ``read_error`` column, which every partition has when
    one file has it, so that calculate refuses it with the batch program's reason, as in one
    process and wherever the row goes.
    """
    files = _files(paths)
    blocksize = _block_bytes(blocksize)
    path_column = "path" if include_path_column is True else (include_path_column or None)
    if path_column is not None and _core.read_header(str(path_column)) is not None:
        raise ValueError(f"include_path_column={path_column!r} names a column the tables read")
    # (file, block): block is None for a whole file, else the (begin, end, header) of a part.
    pieces = [(file, None) for file in files]
    if blocksize is not None:
        blocks = dask.compute(*[dask.delayed(_blocks, pure=False)(f, sheet, blocksize)
                                for f in files])
        pieces = [(file, block) for file, file_blocks in zip(files, blocks)
                  for block in file_blocks]
    shapes = dask.compute(*[dask.delayed(_shape, pure=False)(f, sheet, block)
                            for f, block in pieces])
    # A piece with rows it cannot read has their reasons in a column at its end: every partition
    # gets that column, so that the reasons stay with their rows.
    refused = any(columns[-1:] == [_table.REFUSALS] for columns, _, _ in shapes)
    if refused:
        shapes = [(columns, dtypes, rows) if _table.REFUSALS in columns
                  else (columns + [_table.REFUSALS], dtypes + ["object"], rows)
                  for columns, dtypes, rows in shapes]
    columns, dtypes = shapes[0][0], list(shapes[0][1])
    for (file, _), (other_columns, other_dtypes, _) in zip(pieces[1:], shapes[1:]):
        if other_columns != columns:
            raise ValueError(f"{file} has the columns {other_columns}, {files[0]} has {columns}")
        dtypes = [kept if kept == other else "object" for kept, other in zip(dtypes, other_dtypes)]
    if path_column is not None and path_column in columns:
        raise ValueError(f"include_path_column={path_column!r} is a column of the tables already")

    meta = pd.DataFrame({position: pd.Series(dtype=dtype) for position, dtype in
                         enumerate(dtypes)})
    meta.columns = pd.Index(columns, dtype=object)
    if path_column is not None:
        meta[path_column] = pd.Series(dtype=object)
    lengths = [rows for _, _, rows in shapes]
    # Files without rows add nothing, and would repeat a division.
    kept = [i for i, rows in enumerate(lengths) if rows > 0] or [0]
    offsets = np.concatenate([[0], np.cumsum(lengths, dtype=np.int64)])
    parts = [dask.delayed(_read_partition, pure=False)(*pieces[i], sheet, int(offsets[i]), dtypes,
                                                       path_column, refused) for i in kept]
    if lengths[kept[0]] > 0:
        divisions = [int(offsets[i]) for i in kept] + [int(offsets[kept[-1] + 1]) - 1]
    else:
        divisions = None
    frame = dd.from_delayed(parts, meta=meta, divisions=divisions, prefix="meltredox-read-table")
    _known_lengths[frame._name] = tuple(lengths[i] for i in kept)
    while len(_known_lengths) > _KNOWN_LENGTHS_KEPT:
        _known_lengths.popitem(last=False)
    return frame


def _files(paths):
    if isinstance(paths, (str, os.PathLike)):
        paths = [paths]
    files = []
    for path in paths:
        text = os.fspath(path)
        pattern = any(character in text for character in "*?[")
        matches = sorted(glob.glob(text)) if pattern else [text]
        if not matches:
            raise FileNotFoundError(f"no file matches {text}")
        files.extend(matches)
    if not files:
        raise ValueError("read_table needs at least one file")
    for file in files:
        if not pathlib.Path(file).is_file():
            raise FileNotFoundError(f"{file}: no such file")
    return files


def _block_bytes(blocksize):
    if blocksize is None:
        return None
    if isinstance(blocksize, str):
        from dask.utils import parse_bytes
        blocksize = parse_bytes(blocksize)
    if isinstance(blocksize, (bool, np.bool_)) or not isinstance(blocksize, (int, np.integer)):
        raise TypeError(f"blocksize must be a number of bytes, a text such as '64MB' or None, "
                        f"not {blocksize!r}")
    if blocksize < 1:
        raise ValueError(f"blocksize must be at least 1 byte, not {blocksize!r}")
    return int(blocksize)


def _blocks(file, sheet, blocksize):
    """The (begin, end, header) of each part of a CSV file larger than ``blocksize``, at the
    engine's split points; [None] for a file read whole."""
    path = pathlib.Path(file)
    size = path.stat().st_size
    if sheet is not None or size <= blocksize or path.suffix.lower() in _WORKBOOK_SUFFIXES:
        return [None]
    split = _core.split_table(str(path), parts=-(-size // blocksize))
    if len(split["parts"]) < 2:
        return [None]
    return [(begin, end, split["header"] if k > 0 else b"")
            for k, (begin, end, _, _, _) in enumerate(split["parts"])]


def _read_piece(file, sheet, block):
    if block is None:
        return _table.read_table(file, sheet)
    return _table._read_text_table(pathlib.Path(file), *block)


def _shape(file, sheet, block):
    table = _read_piece(file, sheet, block)
    return [str(name) for name in table.columns], [str(t) for t in table.dtypes], len(table)


def _read_partition(file, block, sheet, first_row, dtypes, path_column, refused):
    table = _read_piece(file, sheet, block)
    rows = len(table)
    table.index = pd.RangeIndex(first_row, first_row + rows)
    if refused and _table.REFUSALS not in table.columns:
        table[_table.REFUSALS] = pd.Series([""] * rows, index=table.index, dtype=object)
    for position, dtype in enumerate(dtypes):
        if str(table.dtypes.iloc[position]) != dtype:
            table.isetitem(position, table.iloc[:, position].astype(dtype))
    if path_column is not None:
        table[path_column] = pd.Series([file] * rows, index=table.index, dtype=object)
    return table
