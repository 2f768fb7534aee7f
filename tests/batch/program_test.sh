#!/usr/bin/env bash
# The real meltredox-batch: arguments, files and pipes, exit statuses, the examples of the
# documentation, the robustness faults of real use, the progress line, and a long table
# streamed in bounded memory.
# Usage: program_test.sh BINARY EXAMPLES_DIR MEMORY_LIMIT_KB|unlimited (resident size)
set -uo pipefail

binary=$1
examples=$2
memory_limit=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

run() {  # run ARGS... < stdin: sets status, and leaves out and err in files
  "$binary" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

contains() { grep -q -- "$2" "$1"; }

# Help and version, and (fault 6) a failure to write them.
run --help
check "--help exits 0" test "$status" -eq 0
check "--help names the columns" contains "$work/out" "DFMQ, DQFM, delta_FMQ"
run --version
check "--version" grep -qE '^meltredox-batch [0-9]+\.[0-9]+\.[0-9]+$' "$work/out"
if [ -w /dev/full ]; then
  "$binary" --help > /dev/full 2> "$work/err"
  check "--help to a full disk exits 2" test $? -eq 2
fi
"$binary" --version >&- 2> "$work/err"
check "--version to a closed standard output exits 2" test $? -eq 2
run --no-such-option
check "an unknown option exits 2" test "$status" -eq 2
check "an unknown option is named" contains "$work/err" "no-such-option"
run --models KC93 "$examples/melts.csv"
check "an unknown model exits 2" test "$status" -eq 2
check "the accepted models are named" contains "$work/err" "accepted: KC91"

# The documented examples, from a file to a file and from a pipe to a pipe: the same bytes.
for example in melts melts_liq melts_semicolon; do
  run "$examples/$example.csv" -o "$work/results.csv"
  check "$example exits 0" test "$status" -eq 0
  check "$example gives the documented results" cmp -s "$work/results.csv" \
    "$examples/${example}_results.csv"
done
run "$examples/melts.csv" -o "$work/results.csv"
check "a good table names only its unread columns and counts its warned rows" \
  test "$(cat "$work/err")" = "meltredox-batch: not read, passed through: column 1 (sample)
meltredox-batch: 4 of 8 rows were computed with a warning; the reasons are in the warning column"
run "$examples/melts_liq.csv" -o "$work/results.csv"
check "one warned row is counted as one of the rows" \
  contains "$work/err" "1 of 4 rows was computed with a warning"
run < "$examples/melts.csv"
check "standard input to standard output" cmp -s "$work/out" "$examples/melts_results.csv"
run - -o - < "$examples/melts.csv"
check "- for both streams" cmp -s "$work/out" "$examples/melts_results.csv"
run --digits 6 "$examples/melts.csv"
check "--digits" contains "$work/out" "MORB basalt,.*,1.61916,8.38084,0.148123,"

# Rows that fail: reported with their line, kept in the output, exit 1.
head='sample,SiO2,Al2O3,FeOT,MgO,CaO,Na2O,T_K,P_kbar,DNNO'
printf '%s\na,50,15,10,8,11,2.5,1473.15,1,0\nb,fifty,15,10,8,11,2.5,1473.15,1,0\nc,50,15,10,8,11,2.5,1473.15,1,0\n' \
  "$head" > "$work/some_bad.csv"
run "$work/some_bad.csv"
check "failed rows exit 1" test "$status" -eq 1
check "a failed row is reported with its line and column" contains "$work/err" \
  'some_bad.csv, line 3: column 2 (SiO2): "fifty" is not a number'
check "the failures are counted" contains "$work/err" "1 of 3 rows could not be computed"
check "absent oxides are named once" test "$(grep -c 'taken as 0 wt%' "$work/err")" -eq 1
check "every row is written, in order" test "$(cut -d, -f1 "$work/out" | tr '\n' ' ')" = \
  "sample a b c "

# Fault 10: past 100 row messages, how many more there were, once.
{ echo "$head"; for i in $(seq 150); do echo "r$i,x,15,10,8,11,2.5,1473.15,1,0"; done; } \
  > "$work/many_bad.csv"
run "$work/many_bad.csv"
check "at most 100 row messages" test "$(grep -c ', line [0-9]*: ' "$work/err")" -eq 100
check "the rest are counted once" contains "$work/err" "and 50 more rows"

# Fault 9: a row of exactly 1048576 bytes is read; one byte more is a row error.
padding=$((1048576 - 30))  # the cells after the sample take 30 bytes
python3 -c "import sys; sys.stdout.write('$head\n' + 'x' * $padding + ',50,15,10,8,11,2.5,1473.15,1,0\n')" \
  > "$work/mib.csv"
check "the fixture row is 1 MiB" test "$(sed -n 2p "$work/mib.csv" | tr -d '\n' | wc -c)" -eq 1048576
run "$work/mib.csv" -o "$work/mib_out.csv"
check "a row of 1 MiB is computed" test "$status" -eq 0
python3 -c "import sys; sys.stdout.write('$head\n' + 'x' * ($padding + 1) + ',50,15,10,8,11,2.5,1473.15,1,0\nc,50,15,10,8,11,2.5,1473.15,1,0\n')" \
  > "$work/mib1.csv"
run "$work/mib1.csv" -o "$work/mib_out.csv"
check "a line over 1 MiB stops the run" test "$status" -eq 2
check "a line over 1 MiB is named" contains "$work/err" \
  "mib1.csv: line 2 is longer than the 1048576 bytes a line may have: the input is not read further"
check "the earlier output stays" test "$(wc -l < "$work/mib_out.csv")" -eq 2

# A line that never ends is refused as soon as it passes the limit, not read for ever: a
# device, standard input, and a good header followed by an endless line.
timeout 60 "$binary" /dev/zero > "$work/out" 2> "$work/err"
check "/dev/zero exits 2" test $? -eq 2
check "/dev/zero is named" contains "$work/err" "^meltredox-batch: /dev/zero: line 1 is longer than"
timeout 60 "$binary" < /dev/zero > "$work/out" 2> "$work/err"
check "endless standard input exits 2" test $? -eq 2
{ echo "$head"; echo "a,50,15,10,8,11,2.5,1473.15,1,0"; exec cat /dev/zero; } 2> /dev/null |
  timeout 60 "$binary" -o "$work/endless.csv" > "$work/out" 2> "$work/err"
check "an endless second row exits 2" test "${PIPESTATUS[1]}" -eq 2
check "the endless row is named" contains "$work/err" "standard input: line 3 is longer than"
check "an endless row leaves no output" test ! -e "$work/endless.csv"

# A table that cannot be computed stops before it writes, and leaves the output file alone.
printf 'SiO2,Al2O3,MgO,CaO,Na2O,FeOT,P_kbar,DNNO\n50,15,8,11,2.5,10,1,0\n' > "$work/no_temperature.csv"
echo "precious" > "$work/kept.csv"
run "$work/no_temperature.csv" -o "$work/kept.csv"
check "a header error exits 2" test "$status" -eq 2
check "a header error is explained" contains "$work/err" "no temperature column (accepted: T_K"
check "a header error leaves the output file alone" grep -qx precious "$work/kept.csv"

# Files that cannot be used.
run "$work/does_not_exist.csv"
check "a missing input exits 2" test "$status" -eq 2
check "a missing input is named" contains "$work/err" "cannot open $work/does_not_exist.csv"
cp "$examples/melts.csv" "$work/same.csv"
run "$work/same.csv" -o "$work/same.csv"
check "writing over the input is refused" test "$status" -eq 2
check "the input survives" cmp -s "$work/same.csv" "$examples/melts.csv"
# Fault 2: standard output that is the input, in any open mode.
timeout 20 "$binary" "$work/same.csv" >> "$work/same.csv" 2> "$work/err"
check "appending to the input is refused" test $? -eq 2
timeout 20 "$binary" "$work/same.csv" 1<> "$work/same.csv" 2> "$work/err"
check "opening the input read-write as the output is refused" test $? -eq 2
timeout 20 "$binary" < "$work/same.csv" >> "$work/same.csv" 2> "$work/err"
check "standard input appended to itself is refused" test $? -eq 2
check "the input survives every attempt" cmp -s "$work/same.csv" "$examples/melts.csv"
run "$examples/melts.csv" -o "$work/no/such/dir/out.csv"
check "an output that cannot be created exits 2" test "$status" -eq 2
if [ -w /dev/full ]; then
  run "$examples/melts.csv" -o /dev/full
  check "a full disk exits 2" test "$status" -eq 2
  check "a full disk is reported" contains "$work/err" "cannot write /dev/full"
fi

# Fault 3: with standard error closed, no message lands in the output file.
printf '%s\nb,fifty,15,10,8,11,2.5,1473.15,1,0\n' "$head" > "$work/one_bad.csv"
"$binary" "$work/one_bad.csv" -o "$work/closed_err.csv" 2>&-
check "a closed standard error still gives exit 1" test $? -eq 1
check "no message in the output file" test "$(grep -c 'meltredox-batch' "$work/closed_err.csv")" -eq 0

# Fault 5: an interrupted run leaves the earlier results and no partial file.
awk -v rows=200000 -f "$examples/../bench/melt_table.awk" > "$work/long.csv"
mkdir "$work/interrupt"
echo "earlier results" > "$work/interrupt/out.csv"
{ cat "$work/long.csv"; sleep 30; } | "$binary" -o "$work/interrupt/out.csv" 2> /dev/null &
pid=$!
sleep 2
kill -TERM "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
check "an interrupted run leaves the earlier file" grep -qx "earlier results" "$work/interrupt/out.csv"
check "and no temporary file" test "$(ls -A "$work/interrupt" | wc -l)" -eq 1
run "$work/long.csv" -o "$work/interrupt/out.csv"
check "a finished run replaces it" test "$(wc -l < "$work/interrupt/out.csv")" -eq 200001
check "and leaves no temporary file" test "$(ls -A "$work/interrupt" | wc -l)" -eq 1

# Any number of threads, the same bytes.
"$binary" -j 1 "$work/long.csv" > "$work/j1.csv" 2> /dev/null
"$binary" -j 3 "$work/long.csv" > "$work/j3.csv" 2> /dev/null
check "-j 1 and -j 3 give the same bytes" cmp -s "$work/j1.csv" "$work/j3.csv"

# Monte Carlo error bars: the documented example, the same bytes for any -j and seed, and a row
# without uncertainty whose statistics are its values.
run --help
check "--help names --draws and --seed" contains "$work/out" "--seed S"
run "$examples/melt_inclusions_with_errors.csv" --draws 10000 -o "$work/mc.csv"
check "the melt-inclusion example exits 0" test "$status" -eq 0
check "the melt-inclusion example gives the documented results" cmp -s "$work/mc.csv" \
  "$examples/melt_inclusions_with_errors_results.csv"
run "$examples/melt_inclusions_with_errors.csv" -o "$work/no_draws.csv"
check "without --draws the uncertainty columns are said to be left" contains "$work/err" \
  "--draws N propagates them"
check "without --draws no statistics" test "$(head -1 "$work/no_draws.csv" | grep -c _mean)" -eq 0
awk -F, 'NR == 1 { print $0 ",SiO2_sd,T_K_sd,P_kbar_sd_pct,DNNO_sd"; next }
         { print $0 "," (NR % 5) * 0.1 ",15,10," (NR % 2 ? 0.2 : "") }' "$work/long.csv" |
  head -1201 > "$work/errors.csv"
"$binary" --draws 300 -j 1 "$work/errors.csv" > "$work/mc_j1.csv" 2> /dev/null
"$binary" --draws 300 -j 15 "$work/errors.csv" > "$work/mc_j15.csv" 2> /dev/null
"$binary" --draws 300 --seed 2 -j 15 "$work/errors.csv" > "$work/mc_seed2.csv" 2> /dev/null
check "--draws: -j 1 and -j 15 give the same bytes" cmp -s "$work/mc_j1.csv" "$work/mc_j15.csv"
check "--draws: 1200 rows and their statistics" test "$(wc -l < "$work/mc_j1.csv")" -eq 1201
check "--seed 1 is the default" cmp -s "$work/mc_j1.csv" \
  <("$binary" --draws 300 --seed 1 "$work/errors.csv" 2> /dev/null)
check "another seed, other draws" test "$(cmp -s "$work/mc_j1.csv" "$work/mc_seed2.csv"; echo $?)" -eq 1
# Every uncertainty 0 or empty: each _mean and _p50 is the value's text, each _sd 0.
awk -F, 'NR == 1 { print $0 ",SiO2_sd,T_K_sd,P_kbar_sd_pct,DNNO_sd"; next }
         { print $0 (NR % 2 ? ",0,,0,0" : ",,0,0,") }' "$work/long.csv" | head -1201 > "$work/zero.csv"
"$binary" --draws 100 --model-error off "$work/zero.csv" > "$work/zero_out.csv" 2> /dev/null
check "zero uncertainties: the statistics are the values" awk -F, '
  NR == 1 { for (c = 1; c <= NF; c++) at[$c] = c; next }
  { for (b in base) if ($(at[b "_mean"]) != $(at[b]) || $(at[b "_p50"]) != $(at[b]) ||
                        $(at[b "_p2.5"]) != $(at[b]) || $(at[b "_sd"]) != "0") bad++; rows++ }
  BEGIN { split("Fe3_FeT_calc Fe2O3_calc FeO_calc DNNO_calc DFMQ_calc logfO2", names, " ");
          for (k in names) base[names[k]] = 1 }
  END { exit !(rows == 1200 && bad == 0) }' "$work/zero_out.csv"
run --draws 1048577 "$examples/melts.csv"
check "too many draws exit 2" test "$status" -eq 2
run --draws 10 --seed -1 "$examples/melts.csv"
check "a negative seed exits 2" test "$status" -eq 2
check "and is explained" contains "$work/err" "--seed: -1 is not in range 0 to 18446744073709551615"
printf 'SiO2,Al2O3,MgO,CaO,Na2O,FeOT,MnO_sd,T_K,P_kbar,DNNO\n50,15,8,11,2.5,10,0.1,1473.15,1,0\n' \
  > "$work/orphan.csv"
run --draws 10 "$work/orphan.csv"
check "an uncertainty without its column exits 2 with draws" test "$status" -eq 2
check "and is named" contains "$work/err" "column 7 (MnO_sd): an uncertainty of MnO, but the table has no MnO column"
run "$work/orphan.csv"
check "and passes through without" test "$status" -eq 0

# The progress line: only on a terminal, and wiped at the end.
run "$work/long.csv" -o "$work/long_out.csv"
check "no progress line when standard error is not a terminal" test "$(grep -c '%' "$work/err")" -eq 0
if command -v script > /dev/null; then
  script -qec "'$binary' '$work/long.csv' -o '$work/long_out.csv'" "$work/typescript" \
    > /dev/null 2>&1 < /dev/null
  check "a progress line on a terminal" contains "$work/typescript" "% of $work/long.csv"
  # On a narrow terminal every draw stays one character short of its width, so that it never
  # wraps onto a new line.
  script -qec "stty cols 30; '$binary' '$work/long.csv' -o '$work/long_out.csv'" \
    "$work/narrow" > /dev/null 2>&1 < /dev/null
  tr '\r' '\n' < "$work/narrow" | grep -a '% ' | sed 's/…/./g' > "$work/draws"
  check "a progress line on a narrow terminal" test -s "$work/draws"
  check "each of its draws fits in 29 columns" awk 'length($0) > 29 { bad = 1 } END { exit bad }' \
    "$work/draws"
fi

# Memory does not grow with the table: a million rows through a pipe on four threads, in a
# resident size far below what the table or its results would take (MEMORY_LIMIT_KB).
if [ "$memory_limit" != unlimited ] && [ -x /usr/bin/time ]; then
  rows=1000000
  lines=$(awk -v rows=$rows -f "$examples/../bench/melt_table.awk" |
    /usr/bin/time -f '%M' -o "$work/rss" "$binary" -j 4 2> /dev/null | wc -l)
  check "a long table streams whole" test "$lines" -eq $((rows + 1))
  check "in bounded memory ($(cat "$work/rss") KB)" test "$(cat "$work/rss")" -lt "$memory_limit"
fi

report
