#!/usr/bin/env bash
# Times meltredox-batch on a generated table of melts (a million rows by default, from
# melt_table.awk: both directions, four kinds of melt) with -j 1, 2, 4 and 8, to /dev/null so
# that the disk is not measured. The runs of the thread counts take turns, so that the load of a
# shared machine falls on all of them alike; each figure is the median of RUNS. Checks that
# every thread count gives the bytes of -j 1, and prints the throughput and the speed-up over
# -j 1 against the target of 0.6 N.
#
# Usage: bench/batch_jobs.sh [BINARY] [ROWS] [RUNS] [JOBS...]
set -euo pipefail

binary=${1:-build/batch/meltredox-batch}
rows=${2:-1000000}
runs=${3:-7}
shift $(( $# < 3 ? $# : 3 ))
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(1 2 4 8)
[ -x "$binary" ] || { echo "no executable $binary: build the project first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
table=$work/melts.csv
awk -v rows="$rows" -f "$(dirname "$0")/melt_table.awk" > "$table"
echo "table: $rows rows, $(( $(stat -c %s "$table") / 1000000 )) MB; $(nproc) cores; runs: $runs"

reference=$("$binary" -j 1 "$table" 2> /dev/null | sha256sum)
for n in "${jobs[@]}"; do
  same=$("$binary" -j "$n" "$table" 2> /dev/null | sha256sum)
  [ "$same" = "$reference" ] || { echo "-j $n gives other bytes than -j 1" >&2; exit 1; }
done
echo "every -j gives the bytes of -j 1"

declare -A times
for ((run = 1; run <= runs; run++)); do
  for n in "${jobs[@]}"; do
    start=$(date +%s%N)
    "$binary" -j "$n" "$table" -o /dev/null 2> /dev/null
    end=$(date +%s%N)
    times[$n]+="$(( (end - start) / 1000 )) "
  done
done

median() { printf '%s\n' $1 | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
base=$(median "${times[${jobs[0]}]}")
printf '%-6s %12s %14s %10s %12s\n' jobs "median s" "rows/s" speed-up "target 0.6N"
for n in "${jobs[@]}"; do
  us=$(median "${times[$n]}")
  awk -v n="$n" -v us="$us" -v base="$base" -v rows="$rows" 'BEGIN {
    speed = base / us
    printf "%-6d %12.3f %14.0f %10.2f %12s\n", n, us / 1e6, rows / (us / 1e6), speed,
      (speed >= 0.6 * n ? "met" : "NOT met")
  }'
done
