#!/usr/bin/env bash
# Times meltredox-batch on a generated table of melts (a million rows by default, from
# melt_table.awk: both directions, four kinds of melt) and prints the median throughput over
# several runs, on one computing thread (-j 1, or JOBS), so that the figure is that of one
# core; the output goes to /dev/null so that the disk is not measured.
#
# Usage: bench/batch_throughput.sh [BINARY] [ROWS] [RUNS] [JOBS]
#   BINARY  the meltredox-batch to time (default: build/batch/meltredox-batch)
#   ROWS    rows of the generated table (default: 1000000)
#   RUNS    timed runs; the median is reported (default: 5)
#   JOBS    computing threads (default: 1); bench/batch_jobs.sh compares thread counts
set -euo pipefail

binary=${1:-build/batch/meltredox-batch}
rows=${2:-1000000}
runs=${3:-5}
jobs=${4:-1}
[ -x "$binary" ] || { echo "no executable $binary: build the project first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
table=$work/melts.csv

awk -v rows="$rows" -f "$(dirname "$0")/melt_table.awk" > "$table"
echo "table: $rows rows, $(( $(stat -c %s "$table") / 1000000 )) MB"

times=()
for ((run = 1; run <= runs; run++)); do
  start=$(date +%s%N)
  "$binary" -j "$jobs" "$table" -o /dev/null 2> /dev/null
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))  # microseconds
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( runs / 2 ))]}
awk -v rows="$rows" -v us="$median" -v all="${times[*]}" 'BEGIN {
  n = split(all, t, " ");
  for (i = 1; i <= n; i++) printf "run %d: %.3f s\n", i, t[i] / 1e6;
  printf "median: %.3f s, %.0f rows/s, %.0f ns per row\n", us / 1e6, rows / (us / 1e6), us * 1000 / rows
}'
