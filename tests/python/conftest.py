"""Where the tests find the built programs: from CTest's environment, else the default build."""

import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = ROOT / "build"


def _program(variable, default):
    path = pathlib.Path(os.environ.get(variable, BUILD / default))
    if not path.exists():
        pytest.fail(f"{path} not found: build the project first (or set {variable})")
    return path


@pytest.fixture(scope="session")
def batch_program():
    return _program("MELTREDOX_BATCH", "batch/meltredox-batch")


@pytest.fixture(scope="session")
def examples():
    return pathlib.Path(os.environ.get("MELTREDOX_EXAMPLES", ROOT / "examples"))


@pytest.fixture(scope="session")
def reference():
    """The C++ library's one-melt call: lines of melts in, lines of hexadecimal results out."""
    program = _program("MELTREDOX_REFERENCE", "python/meltredox_python_reference")

    def run(lines):
        done = subprocess.run(
            [str(program)], input="".join(line + "\n" for line in lines),
            capture_output=True, text=True, check=True,
        )
        return [line.split() for line in done.stdout.splitlines()]

    return run
