#!/usr/bin/env bash
# The whole-number options of meltredox-batch are read in decimal only, with their ranges:
# 010 is ten (not octal eight), 0x10 and 1e3 are refused by name, and a refused option stops
# the run before any output.
# Usage: options_test.sh BINARY EXAMPLES_DIR
set -uo pipefail

binary=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Refused: option, value, the words of the message.
while IFS='|' read -r option value words; do
  "$binary" "$option" "$value" "$examples/melts.csv" -o "$work/out.csv" > /dev/null 2> "$work/err"
  status=$?
  if [ "$status" -ne 2 ]; then
    fail "$option '$value' exits $status, not 2"
  elif ! grep -qF -- "$words" "$work/err"; then
    fail "$option '$value' says: $(cat "$work/err")"
  elif [ -e "$work/out.csv" ]; then
    fail "$option '$value' wrote an output"
  else
    passes=$((passes + 1))
  fi
done << 'EOF'
--digits|0x10|meltredox-batch: --digits: '0x10' is not a whole number in decimal
--digits|1e1|--digits: '1e1' is not a whole number in decimal
--digits|+5|--digits: '+5' is not a whole number in decimal
--digits| 5|--digits: ' 5' is not a whole number in decimal
--digits||--digits: '' is not a whole number in decimal
--digits|0|--digits: 0 is not in range 1 to 17
--digits|018|--digits: 018 is not in range 1 to 17
--draws|0x10|--draws: '0x10' is not a whole number in decimal
--draws|1e3|--draws: '1e3' is not a whole number in decimal
--draws|10.0|--draws: '10.0' is not a whole number in decimal
--draws|1048577|--draws: 1048577 is not in range 0 to 1048576
--draws|-1|--draws: -1 is not in range 0 to 1048576
--seed|0x10|--seed: '0x10' is not a whole number in decimal
--seed|-1|--seed: -1 is not in range 0 to 18446744073709551615
--seed|18446744073709551616|--seed: 18446744073709551616 is not in range 0 to 18446744073709551615
-j|0x10|-j/--jobs: '0x10' is not a whole number in decimal
-j|0|-j/--jobs: 0 is not in range 1 to 1024
-j|1025|-j/--jobs: 1025 is not in range 1 to 1024
--first-row|8589934592|--first-row: 8589934592 is not in range 0 to 8589934591
--first-row|1e3|--first-row: '1e3' is not a whole number in decimal
--jobs|4k|-j/--jobs: '4k' is not a whole number in decimal
EOF

# Leading zeros are decimal: each pair gives the same bytes.
same_output() {  # same_output TABLE ARGS-A -- ARGS-B
  local table=$1
  shift
  local a=()
  while [ "$1" != -- ]; do
    a+=("$1")
    shift
  done
  shift
  "$binary" "${a[@]}" "$table" > "$work/a.csv" 2> /dev/null
  local status_a=$?
  "$binary" "$@" "$table" > "$work/b.csv" 2> /dev/null
  if [ "$status_a" -eq 0 ] && cmp -s "$work/a.csv" "$work/b.csv"; then
    passes=$((passes + 1))
  else
    fail "${a[*]} and $* differ (status $status_a)"
  fi
}
errors=$examples/melt_inclusions_with_errors.csv
same_output "$examples/melts.csv" --digits 010 -- --digits 10
same_output "$examples/melts.csv" --digits 08 -- --digits 8
same_output "$errors" --draws 010 -- --draws 10
same_output "$errors" --draws 010 --seed 0017 -- --draws 10 --seed 17
same_output "$errors" --draws 20 --seed 18446744073709551615 -j 02 -- \
  --draws 20 --seed 18446744073709551615 -j 2
if cmp -s <("$binary" --digits 10 "$examples/melts.csv" 2> /dev/null) \
  <("$binary" --digits 8 "$examples/melts.csv" 2> /dev/null); then
  fail "--digits 10 and --digits 8 give the same bytes: the pairs above prove nothing"
fi

# The options every front end reads alike (tests/conformance/options.tsv): the same value is
# taken or refused with the same words, here after the option's name.
flag_of() {
  case "$1" in
    draws) echo --draws ;; seed) echo --seed ;; first_row) echo --first-row ;;
    models) echo --models ;; digits) echo --digits ;; output_separator) echo --output-delimiter ;;
    model_error) echo --model-error ;; decimal_mark) echo --decimal-mark ;;
  esac
}
while IFS=$'\t' read -r option value words; do
  case "$option" in '#'*|'') continue ;; esac
  flag=$(flag_of "$option")
  "$binary" "$flag" "$value" "$examples/melts.csv" > /dev/null 2> "$work/err"
  status=$?
  if [ -z "$words" ]; then
    [ "$status" -eq 0 ] && passes=$((passes + 1)) || fail "$flag '$value' is refused: $(cat "$work/err")"
  elif [ "$status" -eq 2 ] && grep -qxF -- "meltredox-batch: $flag: $words" "$work/err"; then
    passes=$((passes + 1))
  else
    fail "$flag '$value' (status $status) says: $(cat "$work/err"), not: $words"
  fi
done < "$examples/../tests/conformance/options.tsv"

# A part numbered up to the last rows whose draws are kept apart: every row is written, and a row
# beyond them is refused by name (it would repeat another row's draws) while the others are
# computed; without draws the rows' numbers do not matter.
limit=8589934592
{ head -1 "$examples/melts.csv"; sed -n 2,4p "$examples/melts.csv"; } > "$work/three.csv"
"$binary" "$work/three.csv" --draws 5 --first-row $((limit - 2)) > "$work/near.csv" 2> "$work/err"
status=$?
if [ "$status" -ne 1 ] || [ "$(wc -l < "$work/near.csv")" -ne 4 ] ||
  ! grep -q "line 4: the row's number in the table, $limit, is beyond" "$work/err"; then
  fail "--first-row $((limit - 2)) with draws: status $status, $(wc -l < "$work/near.csv") lines: $(cat "$work/err")"
else
  passes=$((passes + 1))
fi
if ! "$binary" "$work/three.csv" --first-row $((limit - 1)) > "$work/near.csv" 2> /dev/null ||
  [ "$(wc -l < "$work/near.csv")" -ne 4 ]; then
  fail "--first-row $((limit - 1)) without draws is refused"
else
  passes=$((passes + 1))
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
