#!/usr/bin/env bash
# Times the console calculator on a generated mode-1 session (100,000 cycles by default: a table of
# analyses turned into replies) from a file to /dev/null and from a file into a pipe, pinned to
# one core, and prints the median cycles per second. First it checks that the transcript is the
# same, byte for byte, when the session arrives line by line through a slow pipe, as if typed.
#
# Usage: bench/console_throughput.sh [BINARY] [CYCLES] [RUNS] [CPU]
#   BINARY  the meltredox to time (default: build/app/meltredox)
#   CYCLES  mode-1 cycles of the session (default: 100000)
#   RUNS    timed runs of each kind; the median is reported (default: 7)
#   CPU     the core the calculator is pinned to (default: 2; the pipe's reader gets the next)
set -euo pipefail

binary=${1:-build/app/meltredox}
cycles=${2:-100000}
runs=${3:-7}
cpu=${4:-2}
reader_cpu=$(((cpu + 1) % $(nproc)))
[ -x "$binary" ] || { echo "no executable $binary: build the project first" >&2; exit 2; }
command -v taskset >/dev/null || { echo "taskset (util-linux) is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
session=$work/session.in

# Mode 1, then one melt per cycle: the offset, pressure, temperature and SiO2 vary from cycle to
# cycle, so that no two neighbouring cycles compute the same thing.
awk -v cycles="$cycles" 'BEGIN {
  print 1
  for (i = 0; i < cycles; i++)
    printf "%.2f\n%.1f\n%.2f\n%.2f\n%.2f\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
      (i % 41) / 10 - 2, 0.5 + (i % 20) / 2, 1373.15 + (i % 200), 1 + (i % 7) / 2, 45 + (i % 150) / 10
}' >"$session"
echo "session: $cycles mode-1 cycles, $(stat -c %s "$session") bytes"

status=0
taskset -c "$cpu" "$binary" <"$session" >"$work/file.out" 2>"$work/file.err" || status=$?
[ "$status" -eq 1 ] || { echo "the session did not end at the end of the input ($status)" >&2; exit 1; }
reports=$(grep -c 'Fe2O3 (wt%)' "$work/file.out")
[ "$reports" -eq "$cycles" ] || { echo "$reports reports for $cycles cycles" >&2; exit 1; }

# As typed: one write per line, the first thousand lines a tenth of a millisecond apart, so that
# the calculator really waits for each reply and shows its prompt first.
perl -e '$| = 1; while (<STDIN>) { print; select(undef, undef, undef, 0.0001) if $. <= 1000 }' \
  <"$session" | "$binary" >"$work/typed.out" 2>"$work/typed.err" || true
if cmp -s "$work/file.out" "$work/typed.out" && cmp -s "$work/file.err" "$work/typed.err"; then
  echo "typed line by line: the same $(stat -c %s "$work/file.out") bytes as from the file"
else
  echo "typed line by line: the transcript differs from the file run" >&2
  exit 1
fi

# Microseconds of one timed run of "$@".
time_us() {
  local start end
  start=$(date +%s%N)
  "$@" || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
to_null() { taskset -c "$cpu" "$binary" <"$session" >/dev/null 2>&1; }
to_pipe() { taskset -c "$cpu" "$binary" <"$session" 2>/dev/null | taskset -c "$reader_cpu" cat >/dev/null; }

report() {  # name, then the run times in microseconds
  local name=$1
  shift
  awk -v name="$name" -v cycles="$cycles" -v all="$*" 'BEGIN {
    n = split(all, t, " ");
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
    median = t[int((n + 1) / 2)]
    printf "%-13s median %.1f ms, %.0f cycles/s (best %.0f, worst %.0f; %d runs)\n", name,
      median / 1000, cycles / (median / 1e6), cycles / (t[1] / 1e6), cycles / (t[n] / 1e6), n
  }'
}

null_times=()
pipe_times=()
for ((run = 1; run <= runs; run++)); do
  null_times+=("$(time_us to_null)")
  pipe_times+=("$(time_us to_pipe)")
done
report "to /dev/null" "${null_times[@]}"
report "to a pipe" "${pipe_times[@]}"
