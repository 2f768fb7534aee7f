"""The models' own errors within a run of meltredox.validate: the tables made from the run's
experiments, their coverage leave one study out, and what the run writes of them."""

import os

from . import _coverage, _coverage_report, _model_error, _model_error_source
from ._validation import MODELS

FIGURE = _coverage.FIGURE


class ModelErrorRun:
    """`table` the experiments as read, `residuals` their residuals.csv, `path` their file."""

    def __init__(self, table, residuals, path):
        self.residuals = residuals
        self.path = path
        self.studies = _model_error.studies_of(table, residuals)
        self.tables = {model: _model_error.fit_residuals(residuals, self.studies, model)
                       for model in MODELS}
        self.coverage = _coverage.coverage(residuals, self.studies)
        self._comparison = None

    def with_coverage(self, summary):
        return _coverage.with_coverage(summary, self.coverage)

    def comparison(self):
        if self._comparison is None:
            self._comparison = _coverage.comparison(self.residuals, self.studies)
        return self._comparison

    def figure(self):
        return _coverage.figure(self.coverage)

    def source_name(self):
        """The experiments' file as the table's provenance names it: its folder and name, the
        same from wherever the program is run."""
        absolute = os.path.abspath(self.path)
        return "/".join([os.path.basename(os.path.dirname(absolute)), os.path.basename(absolute)])

    def table_source(self):
        """models/model_error_table.cpp; ValueError when a model has no experiment to measure
        its error on."""
        missing = [model for model, table in self.tables.items() if table is None]
        if missing:
            raise ValueError("no experiment of the main sets gives a residual of " +
                             ", ".join(missing) + ": no model error table can be made")
        experiments, studies = _coverage_report.studies_line(self.residuals, self.studies)
        return _model_error_source.source(self.tables, self.source_name(), experiments, studies)

    def section(self, figure_link):
        present = {model: table for model, table in self.tables.items() if table is not None}
        return _coverage_report.section(self.coverage, self.comparison(), present, figure_link)
