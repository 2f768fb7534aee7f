#!/usr/bin/env bash
# Times what each model's own error and the published models cost in meltredox-batch's draws, on
# generated melt inclusions with microprobe errors (inclusion_errors_table.awk), one thread, in
# interleaved runs: the analytical draws alone (--model-error off), with this model's own error
# (the default), and with every published model beside it (--models all, each with its own
# error). Prints every run, the medians and the two ratios the targets are about: model error
# on / off (at most 1.25), --models all / this model alone, both with the error (at most 2).
#
# Usage: bench/model_error_throughput.sh [BINARY] [RUNS] [ROWS] [DRAWS]
set -euo pipefail

binary=${1:-build/batch/meltredox-batch}
runs=${2:-7}
rows=${3:-2000}
draws=${4:-1000}
[ -x "$binary" ] || { echo "no executable $binary: build the project first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v rows="$rows" -f "$(dirname "$0")/inclusion_errors_table.awk" > "$work/table.csv"
echo "table: $rows analyses, $draws draws each, one thread"

milliseconds() {  # milliseconds COMMAND...: runs it, prints its wall time
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

off=() on=() all=()
for ((run = 1; run <= runs; run++)); do
  off+=("$(milliseconds "$binary" --draws "$draws" -j 1 --model-error off "$work/table.csv" -o /dev/null)")
  on+=("$(milliseconds "$binary" --draws "$draws" -j 1 "$work/table.csv" -o /dev/null)")
  all+=("$(milliseconds "$binary" --draws "$draws" -j 1 --models all "$work/table.csv" -o /dev/null)")
  echo "run $run: off ${off[-1]} ms, on ${on[-1]} ms, --models all ${all[-1]} ms"
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
m_off=$(median "${off[@]}")
m_on=$(median "${on[@]}")
m_all=$(median "${all[@]}")
echo "medians: off $m_off ms, on $m_on ms, --models all $m_all ms"
awk -v off="$m_off" -v on="$m_on" -v all="$m_all" 'BEGIN {
  printf "model error on / off: %.3f (target at most 1.25)\n", on / off
  printf "--models all / this model alone, with the error: %.3f (target at most 2)\n", all / on
}'
