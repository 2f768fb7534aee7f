#!/usr/bin/env bash
# Times meltredox-batch -j 1 on the generated table of melts (melt_table.awk: half the rows an
# iron split at a DNNO offset, half a fugacity from Fe2O3 and FeO) against the library's column
# call on the same rows on one thread (bench/column_call_timing.cpp, the melts as raw float64
# columns, buffer NNO), and prints the medians and their ratio. The runs take turns so that the
# load of a shared machine falls on all alike. With a second batch binary (OTHER, e.g. an
# earlier build) it is timed in the same turns, checked to give the same bytes, and compared.
#
# Usage: bench/batch_column_ratio.sh [BINARY] [TIMING] [ROWS] [RUNS] [OTHER]
#   BINARY  the meltredox-batch to time (default: build/batch/meltredox-batch)
#   TIMING  the column call's timing program (default: build/python/meltredox_column_call_timing,
#           built with the tests and the Python module)
#   ROWS    rows of the generated table (default: 1000000)
#   RUNS    turns; each figure is the median of RUNS (default: 7)
#   OTHER   another meltredox-batch to time in the same turns (optional)
set -euo pipefail

binary=${1:-build/batch/meltredox-batch}
timing=${2:-build/python/meltredox_column_call_timing}
rows=${3:-1000000}
runs=${4:-7}
other=${5:-}
for program in "$binary" "$timing" $other; do
  [ -x "$program" ] || { echo "no executable $program: build the project first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
table=$work/melts.csv
awk -v rows="$rows" -f "$(dirname "$0")/melt_table.awk" > "$table"
# The same rows as the column call's 17 columns, in column_call_timing.cpp's order.
/usr/bin/python3 - "$table" "$work/columns.bin" <<'PYTHON'
import sys
import numpy as np
import pandas as pd
table = pd.read_csv(sys.argv[1])
order = ["SiO2", "TiO2", "Al2O3", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O",
         "FeOT", "Fe2O3", "FeO", "Fe3Fet", "T_K", "P_kbar", "DNNO"]
columns = [table[name].to_numpy(float) if name in table else np.full(len(table), np.nan)
           for name in order]
np.concatenate(columns).tofile(sys.argv[2])
PYTHON
echo "table: $rows rows, $(( $(stat -c %s "$table") / 1000000 )) MB; $(nproc) cores; load $(cut -d' ' -f1 /proc/loadavg); runs: $runs"
if [ -n "$other" ]; then
  # An earlier build may write fewer columns or warnings: then the rows are not the same work.
  if [ "$("$binary" -j 1 "$table" 2> /dev/null | sha256sum)" = "$("$other" -j 1 "$table" 2> /dev/null | sha256sum)" ]; then
    echo "both batch programs write the same bytes"
  else
    echo "the two batch programs write other bytes (other columns or warnings)"
  fi
fi

batch_times=()
other_times=()
column_times=()
for ((run = 1; run <= runs; run++)); do
  start=$(date +%s%N)
  "$binary" -j 1 "$table" -o /dev/null 2> /dev/null || [ $? -eq 1 ]
  end=$(date +%s%N)
  batch_times+=($(( (end - start) / 1000 )))
  if [ -n "$other" ]; then
    start=$(date +%s%N)
    "$other" -j 1 "$table" -o /dev/null 2> /dev/null || [ $? -eq 1 ]
    end=$(date +%s%N)
    other_times+=($(( (end - start) / 1000 )))
  fi
  seconds=$("$timing" "$work/columns.bin" "$rows" 1 1 NNO | cut -d' ' -f1)
  column_times+=($(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1e6 }'))
done

median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
batch=$(median "${batch_times[@]}")
column=$(median "${column_times[@]}")
awk -v b="$batch" -v c="$column" -v rows="$rows" 'BEGIN {
  printf "meltredox-batch -j 1:        %.3f s (%.0f ns a row)\n", b / 1e6, b * 1000 / rows
  printf "column call, one thread:     %.3f s (%.0f ns a row)\n", c / 1e6, c * 1000 / rows
  printf "batch / column call:         %.2f\n", b / c
}'
if [ -n "$other" ]; then
  earlier=$(median "${other_times[@]}")
  awk -v b="$batch" -v o="$earlier" 'BEGIN {
    printf "other batch program -j 1:    %.3f s\n", o / 1e6
    printf "other / this:                %.2f\n", o / b
  }'
fi
