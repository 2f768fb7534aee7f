#!/usr/bin/env bash
# Times where a large table is cut into shards: meltredox-batch --split-points alone (one pass of
# the engine's reader over the file) and examples/shards.sh split (the same, then the shard files
# written), on a generated table of melts (melt_table.awk) whose every 500th sample name is quoted
# over two lines; prints the median of several runs and the split's peak memory, which does not
# grow with the table.
#
# Usage: bench/split_points_timing.sh [BINARY] [ROWS] [RUNS] [SHARDS_SCRIPT]
#   BINARY         the meltredox-batch to time (default: build/batch/meltredox-batch)
#   ROWS           rows of the generated table (default: 2000000)
#   RUNS           timed runs; the median is reported (default: 5)
#   SHARDS_SCRIPT  the shards script to time (default: examples/shards.sh)
set -euo pipefail

here=$(dirname "$0")
binary=${1:-build/batch/meltredox-batch}
rows=${2:-2000000}
runs=${3:-5}
script=${4:-$here/../examples/shards.sh}
[ -x "$binary" ] || { echo "no executable $binary: build the project first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
table=$work/melts.csv
awk -v rows="$rows" -f "$here/melt_table.awk" |
  awk 'NR > 1 && NR % 500 == 0 { sub(/^[^,]*/, "\"&\nrim\"") } { print }' > "$table"
echo "table: $rows rows, $(($(stat -c %s "$table") / 1000000)) MB"

median() {  # median COMMAND...: the median wall time of RUNS runs, in seconds
  local times=() start end
  for ((run = 1; run <= runs; run++)); do
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" \
    'NR == int(runs / 2) + 1 { printf "%.3f", $1 / 1e6 }'
}

cat_time=$(median cat "$table")
split_time=$(median "$binary" --split-points 8 "$table")
shards_time=$(MELTREDOX_BATCH=$binary median "$script" split -n 8 "$table" "$work/shards")
memory=$(/usr/bin/time -f %M "$binary" --split-points 8 "$table" 2>&1 > /dev/null)
echo "cat (reading the file): $cat_time s"
echo "--split-points 8: $split_time s, peak memory $((memory / 1024)) MiB"
echo "$(basename "$script") split -n 8: $shards_time s"
