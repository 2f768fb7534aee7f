#!/usr/bin/env bash
# The real meltredox-batch: arguments, files and pipes, exit statuses, the example of the
# documentation, the progress line, and a long table streamed in bounded memory.
# Usage: program_test.sh BINARY EXAMPLES_DIR MEMORY_LIMIT_KB|unlimited
set -uo pipefail

binary=$1
examples=$2
memory_limit=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAILED: $name" >&2
    failures=$((failures + 1))
  fi
}

run() {  # run ARGS... < stdin: sets status, and leaves out and err in files
  "$binary" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

contains() { grep -q -- "$2" "$1"; }

# Help and version.
run --help
check "--help exits 0" test "$status" -eq 0
check "--help names the columns" contains "$work/out" "DNNO or DFMQ"
run --version
check "--version" grep -qE '^meltredox-batch [0-9]+\.[0-9]+\.[0-9]+$' "$work/out"
run --no-such-option
check "an unknown option exits 2" test "$status" -eq 2
check "an unknown option is named" contains "$work/err" "no-such-option"

# The documented example, from a file to a file and from a pipe to a pipe: the same bytes.
run "$examples/melts.csv" -o "$work/results.csv"
check "the example exits 0" test "$status" -eq 0
check "the example gives the documented results" cmp -s "$work/results.csv" \
  "$examples/melts_results.csv"
check "nothing on standard error for a good table" test ! -s "$work/err"
run < "$examples/melts.csv"
check "standard input to standard output" cmp -s "$work/out" "$examples/melts_results.csv"
run - -o - < "$examples/melts.csv"
check "- for both streams" cmp -s "$work/out" "$examples/melts_results.csv"

# Rows that fail: reported with their line, kept in the output, exit 1.
printf 'sample,SiO2,FeOT,T_K,P_kbar,DNNO\na,50,10,1473.15,1,0\nb,fifty,10,1473.15,1,0\nc,50,10,1473.15,1,0\n' \
  > "$work/some_bad.csv"
run "$work/some_bad.csv"
check "failed rows exit 1" test "$status" -eq 1
check "a failed row is reported with its line and column" contains "$work/err" \
  'some_bad.csv, line 3: column 2 (SiO2): "fifty" is not a number'
check "the failures are counted" contains "$work/err" "1 of 3 rows could not be computed"
check "missing oxides are named once" test "$(grep -c 'no column for' "$work/err")" -eq 1
check "every row is written, in order" test "$(cut -d, -f1 "$work/out" | tr '\n' ' ')" = \
  "sample a b c "

# A table that cannot be computed stops before it writes, and leaves the output file alone.
printf 'SiO2,FeOT,P_kbar,DNNO\n50,10,1,0\n' > "$work/no_temperature.csv"
echo "precious" > "$work/kept.csv"
run "$work/no_temperature.csv" -o "$work/kept.csv"
check "a header error exits 2" test "$status" -eq 2
check "a header error is explained" contains "$work/err" "no temperature column"
check "a header error leaves the output file alone" grep -qx precious "$work/kept.csv"

# Files that cannot be used.
run "$work/does_not_exist.csv"
check "a missing input exits 2" test "$status" -eq 2
check "a missing input is named" contains "$work/err" "cannot open $work/does_not_exist.csv"
cp "$examples/melts.csv" "$work/same.csv"
run "$work/same.csv" -o "$work/same.csv"
check "writing over the input is refused" test "$status" -eq 2
check "the input survives" cmp -s "$work/same.csv" "$examples/melts.csv"
run "$examples/melts.csv" -o "$work/no/such/dir/out.csv"
check "an output that cannot be created exits 2" test "$status" -eq 2
if [ -w /dev/full ]; then
  run "$examples/melts.csv" -o /dev/full
  check "a full disk exits 2" test "$status" -eq 2
  check "a full disk is reported" contains "$work/err" "cannot write /dev/full"
fi

# The progress line: only on a terminal, and wiped at the end.
awk -v rows=40000 -f "$examples/../bench/melt_table.awk" > "$work/long.csv"
run "$work/long.csv" -o "$work/long_out.csv"
check "no progress line when standard error is not a terminal" test ! -s "$work/err"
if command -v script > /dev/null; then
  script -qec "'$binary' '$work/long.csv' -o '$work/long_out.csv'" "$work/typescript" \
    > /dev/null 2>&1 < /dev/null
  check "a progress line on a terminal" contains "$work/typescript" "% of $work/long.csv"
fi

# Memory does not grow with the table: a million rows through a pipe, within a limit far
# below what the table or its results would take.
if [ "$memory_limit" != unlimited ]; then
  rows=1000000
  lines=$( (ulimit -v "$memory_limit"
    awk -v rows=$rows -f "$examples/../bench/melt_table.awk" | "$binary" | wc -l) 2> "$work/err")
  check "a long table streams in bounded memory" test "$lines" -eq $((rows + 1))
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
