"""Validation of this model and of the published models against experiments.

    python -m meltredox.validate FILE.csv --out DIR [--figures DIR] [--markdown FILE.md]

FILE.csv (or a workbook) holds experiments, read as every door reads a table: the oxides SiO2
... P2O5 and FeOT (wt%), H2O (wt%) in any spelling the doors take (SiO2_Liq, FeOt_Liq, H2O_Liq,
...), the measured iron as Fe3_FeT_meas (molar Fe3+/ΣFe) or Fe2O3_meas and FeO_meas (wt%), or as
the table's Fe3+/ΣFe column (Fe3Fet_Liq) or Fe2O3 and FeO, T and P in any of their units (T_K,
T_C, P_bar, P_MPa, ...), the imposed log10 fO2 (logfO2_exp, bar) or an offset from a buffer
(DNNO, DQFM_Frost91, ...), and optionally set, sample and ref (the study's key). A table that
lacks one of them, gives one twice or holds a cell that is no number is refused, naming it,
before anything is written. Every model runs both ways through the table
engine; the program writes DIR/residuals.csv (one row per experiment and model, with whether the
experiment's study is one the model was fitted to), DIR/summary.csv (bias and sd per model and
set, over every row as set "all", and over the main sets' experiments at natural fO2 and those
from studies the model was not fitted to, with the coverage of each model's error bars, cover68
and cover95), DIR/coverage.csv (the coverage at every nominal level, leave one study out) and PNG
figures (drawn by meltredox.plot.validation), and with --markdown the page docs/validation.md is
made of. --model-error-table FILE also writes each model's own error, measured on the
experiments, as the C++ source models/model_error_table.cpp.

Exit status: 0 written; 2 the table cannot be read or lacks a column, or a file cannot be
written (nothing half-written is left).
"""

import argparse
import os
import sys

import pandas as pd

from . import _model_error_run, _validation


def _write_text(path, text):
    """Written beside its final name and moved there, so that no half-written file is left."""
    partial = f"{path}.partial"
    try:
        with open(partial, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
        os.replace(partial, path)
    finally:
        if os.path.exists(partial):
            os.remove(partial)


# The figures' files, which docs/validation.md links: each model's, and every model's
# calculated against measured Fe3+/ΣFe.
FIGURES = {**{model: f"validation_residuals_{model}.png" for model in _validation.MODELS},
           "measured": "validation_calculated_vs_measured.png"}
_FIGURE_DPI = 150


def _write_figure(figure, path):
    """Written beside its final name and moved there, so that no half-written file is left."""
    import matplotlib.pyplot as plt

    partial = f"{path}.partial"
    try:
        figure.savefig(partial, format="png", dpi=_FIGURE_DPI)
        os.replace(partial, path)
    finally:
        plt.close(figure)
        if os.path.exists(partial):
            os.remove(partial)


def write_figures(residuals, folder):
    """Each model's residuals by set (calculated against measured Fe3+/ΣFe and the residual
    against ΔNNO, T, SiO2, P and H2O, with its trend) and every model's calculated against
    measured Fe3+/ΣFe, drawn by meltredox.plot.validation into ``folder``; {what: path}."""
    from . import plot  # matplotlib only here

    paths = {}
    for what, name in FIGURES.items():
        if what == "measured":
            figure = plot.validation(residuals, y="dFe3_FeT", x=[], parity="each")
        else:
            figure = plot.validation(residuals, models=[what], by="set", trend=True)
        paths[what] = os.path.join(folder, name)
        _write_figure(figure, paths[what])
    return paths


def _csv_text(frame):
    # Shortest round-trip digits, so that the numbers read back as the same doubles.
    return frame.to_csv(index=False, lineterminator="\n", float_format=None)


def validate(path, out, figures=None, markdown=None, jobs=None, model_error_table=None):
    """Runs the validation of the experiments in `path` and writes its files; returns
    (residuals, summary) as DataFrames."""
    table = _validation.read_experiments(path)
    experiments = _validation.experiments_from(table)
    residuals = _validation.residuals(experiments, jobs=jobs)
    summary = _validation.summary(residuals)
    model_error = _model_error_run.ModelErrorRun(table, residuals, path)
    summary = model_error.with_coverage(summary)
    # Made before any file is written: a table that cannot be made leaves nothing behind.
    table_text = model_error.table_source() if model_error_table is not None else None
    os.makedirs(out, exist_ok=True)
    _write_text(os.path.join(out, "residuals.csv"), _csv_text(residuals))
    _write_text(os.path.join(out, "summary.csv"), _csv_text(summary))
    _write_text(os.path.join(out, "coverage.csv"), _csv_text(model_error.coverage))
    if table_text is not None:
        _write_text(model_error_table, table_text)
    figure_folder = figures if figures is not None else out
    os.makedirs(figure_folder, exist_ok=True)
    paths = write_figures(residuals, figure_folder)
    paths["coverage"] = os.path.join(figure_folder, _model_error_run.FIGURE)
    _write_figure(model_error.figure(), paths["coverage"])
    if markdown is not None:
        from . import _validation_report

        folder = os.path.dirname(os.path.abspath(markdown))
        os.makedirs(folder, exist_ok=True)
        _write_text(markdown, _validation_report.report(residuals, summary, paths, markdown, path,
                                                        jobs=jobs, model_error=model_error))
    return residuals, summary


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python -m meltredox.validate",
        description="Residuals of this model (Moretti2005) and of the published models (KC91, "
                    "Borisov18, ONeill18, Putirka16) against experiments with a measured "
                    "Fe3+/Fe2+, run through the table engine both ways.",
        epilog="Columns, in any spelling and unit the batch program reads: the oxides and FeOT "
               "(wt%, absent ones 0; SiO2, Al2O3, MgO, CaO, Na2O required), H2O (wt%), Fe3_FeT_meas or Fe2O3_meas and FeO_meas (or Fe3Fet_Liq, "
               "or Fe2O3 and FeO), T (T_K, T_C, ...), P (P_bar, P_MPa, ...), logfO2_exp (or an "
               "offset such as DNNO); set, sample and ref optional. See docs/validation.md.")
    parser.add_argument("file", help="the experiments, CSV")
    parser.add_argument("--out", required=True, help="folder for residuals.csv, summary.csv "
                        "and (without --figures) the figures")
    parser.add_argument("--figures", help="folder for the PNG figures (default: --out)")
    parser.add_argument("--markdown", help="also write the report as Markdown to this file")
    parser.add_argument("-j", "--jobs", type=int, default=None,
                        help="threads (default: every CPU this process may run on)")
    parser.add_argument("--model-error-table", metavar="FILE",
                        help="also write each model's own error, measured on the main sets, as "
                             "C++ source (models/model_error_table.cpp)")
    args = parser.parse_args(argv)
    import matplotlib

    matplotlib.use("Agg")  # a program: its figures go to files, never to a display
    try:
        residuals, summary = validate(args.file, args.out, args.figures, args.markdown,
                                      args.jobs, args.model_error_table)
    except (OSError, ValueError, pd.errors.ParserError) as error:
        print(f"meltredox.validate: {args.file}: {error}", file=sys.stderr)
        return 2
    computed = int(summary[summary["set"] == _validation.ALL_ROWS]["n"].min())
    rows = int(residuals["row"].max()) + 1 if len(residuals) else 0
    print(f"{rows} experiments, every model computed for at least {computed}; wrote "
          f"{os.path.join(args.out, 'summary.csv')} and residuals.csv", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
