#!/usr/bin/env bash
# Times meltredox-batch on tables of one row whose header has many columns besides the melt's
# (single-letter names passed through, as a wide spreadsheet export has), to show how reading a
# header grows with its width. Prints the median of several runs for each width.
#
# Usage: bench/wide_header.sh [BINARY] [RUNS] [WIDTHS...]
#   BINARY  the meltredox-batch to time (default: build/batch/meltredox-batch)
#   RUNS    timed runs per width; the median is reported (default: 5)
#   WIDTHS  extra columns of each table (default: 65000 260000 520000; a row of 1 MiB holds
#           about 524000 of them)
set -euo pipefail

binary=${1:-build/batch/meltredox-batch}
runs=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
widths=("$@")
[ ${#widths[@]} -gt 0 ] || widths=(65000 260000 520000)
[ -x "$binary" ] || { echo "no executable $binary: build the project first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for width in "${widths[@]}"; do
  table=$work/wide_$width.csv
  awk -v n="$width" 'BEGIN {
    head = "SiO2,Al2O3,FeOT,MgO,CaO,Na2O,T_C,P_kbar,DFMQ"; row = "50,15,10,8,11,2.5,1200,1,0";
    for (i = 0; i < n; i++) { head = head ",x"; row = row "," }
    print head; print row }' > "$table"
  times=()
  for ((run = 1; run <= runs; run++)); do
    start=$(date +%s%N)
    "$binary" "$table" -o /dev/null 2> /dev/null || { echo "the run of $width columns failed" >&2; exit 1; }
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  awk -v w="$width" -v us="${sorted[$(( runs / 2 ))]}" \
    'BEGIN { printf "%7d columns: median %.3f s\n", w + 9, us / 1e6 }'
done
