#!/usr/bin/env bash
# Times meltredox-batch --draws on generated melt inclusions with microprobe errors
# (inclusion_errors_table.awk): 10,000 analyses x 1,000 draws (ten million evaluations) on every
# core, and 1,000 analyses x 1,000 draws on one core for the cost of a draw. With the uncertainty
# layer's benchmark program it also times, in the same runs, one plain evaluation of the draws'
# inputs (what a draw is compared with), a draw of the layer alone, and the layer's own
# 10,000 x 1,000 on every core. Prints every run and the medians; output goes to /dev/null.
#
# Usage: bench/monte_carlo_throughput.sh [BINARY] [RUNS] [UNCERTAINTY_BENCHMARK] [ROWS]
#   BINARY                 the meltredox-batch to time (default: build/batch/meltredox-batch)
#   RUNS                   timed runs of each measurement, interleaved (default: 5)
#   UNCERTAINTY_BENCHMARK  build/bench/meltredox_uncertainty_benchmark, built with
#                          -DMELTREDOX_BUILD_BENCHMARKS=ON (default: none, no plain figure)
#   ROWS                   analyses of the all-core table (default: 10000)
set -euo pipefail

binary=${1:-build/batch/meltredox-batch}
runs=${2:-5}
plain_benchmark=${3:-}
rows=${4:-10000}
draws=1000
single_rows=1000
[ -x "$binary" ] || { echo "no executable $binary: build the project first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v rows="$rows" -f "$(dirname "$0")/inclusion_errors_table.awk" > "$work/all.csv"
head -n $((single_rows + 1)) "$work/all.csv" > "$work/one_core.csv"
cores=$(nproc)
echo "table: $rows analyses, $draws draws each, $cores cores; one core: $single_rows analyses"

# The run must be what is timed: every row computed (a draw now and then may fail to converge).
"$binary" --draws "$draws" "$work/one_core.csv" -j 1 > "$work/check.csv" 2> "$work/err" ||
  { cat "$work/err" >&2; exit 1; }
awk -F, 'NR == 1 { for (c = 1; c <= NF; c++) if ($c == "mc_failed") at = c; next }
         { failed += $at } END { printf "failed draws: %d of %d\n", failed, (NR - 1) * '"$draws"' }' \
  "$work/check.csv"

microseconds() {  # microseconds() COMMAND...: runs it, prints its wall time
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

all=() one=() plain_ns=() layer_ns=() layer_table=()
for ((run = 1; run <= runs; run++)); do
  all+=("$(microseconds "$binary" --draws "$draws" "$work/all.csv" -o /dev/null)")
  one+=("$(microseconds "$binary" --draws "$draws" -j 1 "$work/one_core.csv" -o /dev/null)")
  if [ -n "$plain_benchmark" ]; then
    # ns per item, medians of 5 repetitions: the column call on 1,000 draws' inputs of the
    # inclusion, and one draw of the layer's analyse_row (1,000 per row), in the same minute.
    # And the layer's own 10,000 x 1,000 on every core, without the table around it.
    "$plain_benchmark" --benchmark_filter='plain_evaluation_of_the_draws/fraction|monte_carlo_row/fraction/1000$|monte_carlo_table' \
      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
      --benchmark_format=csv 2> /dev/null > "$work/benchmark.csv"
    plain_ns+=("$(awk -F, '$1 ~ /plain.*_median/ { printf "%.1f", 1e9 / $7 }' "$work/benchmark.csv")")
    layer_ns+=("$(awk -F, '$1 ~ /monte_carlo_row.*_median/ { printf "%.1f", 1e9 / $7 }' "$work/benchmark.csv")")
    layer_table+=("$(awk -F, '$1 ~ /monte_carlo_table.*_median/ { printf "%.3f", 1e7 / $7 }' "$work/benchmark.csv")")
  fi
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
m_all=$(median "${all[@]}")
m_one=$(median "${one[@]}")
awk -v rows="$rows" -v single="$single_rows" -v draws="$draws" -v cores="$cores" \
  -v all="${all[*]}" -v one="${one[*]}" -v m_all="$m_all" -v m_one="$m_one" 'BEGIN {
  n = split(all, a, " "); split(one, o, " ");
  for (i = 1; i <= n; i++)
    printf "run %d: %d x %d draws on %d cores %.3f s; %d x %d draws on one core %.3f s\n",
      i, rows, draws, cores, a[i] / 1e6, single, draws, o[i] / 1e6;
  total = rows * draws;
  printf "median, every core: %.3f s for %d draws, %.1f million draws per second\n",
    m_all / 1e6, total, total / m_all;
  printf "median, one core: %.1f ns per draw, everything included\n", m_one * 1000 / (single * draws);
}'
if [ -n "$plain_benchmark" ]; then
  ratios=()
  for ((i = 0; i < runs; i++)); do
    ratios+=("$(awk -v p="${plain_ns[i]}" -v l="${layer_ns[i]}" 'BEGIN { printf "%.3f", l / p }')")
    echo "run $((i + 1)): plain evaluation ${plain_ns[i]} ns, a draw of the uncertainty layer" \
      "${layer_ns[i]} ns (${ratios[i]}x); the layer's 10,000 x 1,000 on every core ${layer_table[i]} s"
  done
  awk -v m_one="$m_one" -v single="$single_rows" -v draws="$draws" \
    -v plain="$(median "${plain_ns[@]}")" -v layer="$(median "${layer_ns[@]}")" \
    -v ratio="$(median "${ratios[@]}")" -v table="$(median "${layer_table[@]}")" 'BEGIN {
    per_draw = m_one * 1000 / (single * draws);
    printf "median plain evaluation %.1f ns, a draw of the layer %.1f ns (%.2fx, median of the runs'"'"' ratios)\n",
      plain, layer, ratio;
    printf "a draw through the batch program on one core: %.2fx the median plain evaluation\n",
      per_draw / plain;
    printf "median of the layer'"'"'s own 10,000 x 1,000 on every core: %.3f s\n", table;
  }'
fi
