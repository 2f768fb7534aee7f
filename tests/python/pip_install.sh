#!/usr/bin/env bash
# pip install --no-build-isolation from the checkout into a fresh virtual environment that sees
# Debian's packages, with no package index at all, then imports the installed package from
# outside the source tree.
# Usage: pip_install.sh PYTHON SOURCE_DIR WORK_DIR
set -euo pipefail
python=$1 source=$2 work=$3

rm -rf "$work"
mkdir -p "$work"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --quiet --no-build-isolation --no-index "$source"
cd "$work"
"$work/venv/bin/python" - "$work" <<'PY'
import sys
import meltredox

assert meltredox.__file__.startswith(sys.argv[1]), meltredox.__file__
one = meltredox.calculate_melt(SiO2=50, Al2O3=15, FeOT=10, MgO=8, CaO=11, Na2O=2.5, T_K=1473.15,
                               P_kbar=1, offset=0)
assert one.status == "converged", one
print("installed meltredox", meltredox.__version__)
PY
