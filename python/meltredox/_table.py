"""Tables: DataFrames in the spellings and units of the batch program."""


def calculate(df, **kwargs):
    raise NotImplementedError


def read_table(path, sheet=None):
    raise NotImplementedError
