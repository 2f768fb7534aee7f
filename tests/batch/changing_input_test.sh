#!/usr/bin/env bash
# meltredox-batch reading a file that another program writes to during the run: truncated,
# appended to, or rewritten in place, it is an error by name (status 2, no output file), never a
# table made of two versions; a file left alone, or read from a point on standard input, is not.
# Usage: changing_input_test.sh BINARY EXAMPLES_DIR
set -uo pipefail

binary=$1
examples=$2
work=$(mktemp -d)
trap 'exec 3<&- 2> /dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

awk -v rows=200000 -f "$examples/../bench/melt_table.awk" > "$work/original.csv"
size=$(stat -c %s "$work/original.csv")

# change_during_run NAME CHANGE...: the program reads table.csv and writes its table into a FIFO
# that this script reads only after CHANGE, so that the run waits, with most of its input unread,
# while the file changes; sets status.
change_during_run() {
  cp "$work/original.csv" "$work/table.csv"
  rm -f "$work/fifo" "$work/out.csv"
  mkfifo "$work/fifo"
  "$binary" -j 1 "$work/table.csv" > "$work/fifo" 2> "$work/err" &
  local pid=$!
  exec 3< "$work/fifo"
  head -c 1000 <&3 > /dev/null  # the run has started
  sleep 0.2
  "$@"
  cat <&3 > /dev/null
  exec 3<&-
  wait "$pid"
  status=$?
}

truncate_half() { truncate -s $((size / 2)) "$work/table.csv"; }
append_rows() { tail -n 1000 "$work/original.csv" >> "$work/table.csv"; }
rewrite_a_digit() {  # the same size, one number changed far ahead of the reader
  local at=$((size - 5000))
  local byte
  byte=$(dd if="$work/table.csv" bs=1 skip="$at" count=1 2> /dev/null)
  while ! [[ $byte =~ [0-8] ]]; do
    at=$((at + 1))
    byte=$(dd if="$work/table.csv" bs=1 skip="$at" count=1 2> /dev/null)
  done
  printf '%s' $((byte + 1)) | dd of="$work/table.csv" bs=1 seek="$at" conv=notrunc 2> /dev/null
}
leave_alone() { :; }

for change in truncate_half append_rows rewrite_a_digit; do
  change_during_run "$change"
  check "$change: status 2, not $status" test "$status" -eq 2
  check "$change: said by name" \
    grep -q "^meltredox-batch: $work/table.csv changed while it was read" "$work/err"
  if [ "$change" = truncate_half ]; then
    check "a truncated file says its sizes" \
      grep -q "its size went from $size to $((size / 2)) bytes" "$work/err"
  fi
done
change_during_run leave_alone
check "a file left alone is computed whole: status $status" test "$status" -eq 0

# Standard input from a file already read in part, as a shell loop leaves it: not a change.
{ echo "# exported by a logger"; head -n 5000 "$work/original.csv"; } > "$work/small.csv"
(read -r _; "$binary" -j 1 > "$work/part.csv" 2> "$work/err") < "$work/small.csv"
status=$?
check "a file read in part before the program: status $status" test "$status" -eq 0
check "... and its rows all computed" test "$(wc -l < "$work/part.csv")" -eq 5000

report
