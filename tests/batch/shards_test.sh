#!/usr/bin/env bash
# A table computed in shards by examples/shards.sh, each with its --first-row, and joined, is the
# whole run's output byte for byte, Monte Carlo draws included, wherever the shards are cut: the
# cut follows the reader through quoted cells over lines, comments, blank lines and rows with
# stray quotes.
# Usage: shards_test.sh BINARY EXAMPLES_DIR
set -uo pipefail

binary=$1
examples=$2
shards="$examples/shards.sh"
export MELTREDOX_BATCH=$binary
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

differ() { ! cmp -s "$1" "$2"; }

# Melt inclusions with uncertainties, for the draws; `rows` of them from the number `from`.
inclusions() {  # inclusions FROM ROWS
  awk -v from="$1" -v rows="$2" 'BEGIN {
    for (i = from; i < from + rows; i++) {
      f = (i * 37 % 101) / 100
      printf "MI-%d,%.2f,0.4,1.2,16.0,2,%.2f,0.2,7.5,3,11.5,2.8,0.1,0.6,2.5,10,%.3f,0.02,%.1f,20,2,0.5\n",
        i, 48 + 3 * f, 8 + 2 * f, 0.15 + 0.1 * f, 1400 + 60 * f
    }
  }'
}

# The reader's hard cases, each where a cut may fall beside it: a byte order mark, a comment
# above the header and CR LF line ends; a name quoted over three lines with doubled quotes;
# comment, blank and separator-only lines among the rows; a quoted blank record and a quoted
# quote (a row); rows with text after a closing quote, one of them read over the next rows
# first; a row of too few cells; a quote that is never closed within 100 lines, and one open at
# the end of an input without a final line end.
{
  printf '\357\273\277# survey of olivine-hosted inclusions\r\n'
  printf 'sample,SiO2,SiO2_sd,TiO2,Al2O3,Al2O3_sd_pct,FeOT,FeOT_sd,MgO,MgO_sd_pct,CaO,Na2O,Na2O_sd,K2O,H2O,H2O_sd_pct,Fe3_FeT,Fe3_FeT_sd,T_K,T_K_sd,P_kbar,P_kbar_sd\r\n'
  inclusions 0 3 | sed 's/$/\r/'
  printf '"MI-3\n""rim""\nglass",'
  inclusions 3 1 | cut -d, -f2-
  inclusions 4 2
  printf '# second session\n\n ,, ,\n""," "\n""""\n'
  printf '"MI-6"b,'
  inclusions 6 1 | cut -d, -f2-
  printf '"MI-7 (reads on),'
  inclusions 7 1 | cut -d, -f2-
  inclusions 8 3
  printf 'MI-11" end,'
  inclusions 11 1 | cut -d, -f2-
  inclusions 12 2
  printf 'MI-14,49.0,0.4\n'
  printf '"MI-15 (never closed),'
  inclusions 15 1 | cut -d, -f2-
  inclusions 16 110
  printf '"MI-126 (open at the end),'
  inclusions 126 1 | cut -d, -f2-
  inclusions 127 20 | head -c -1
} > "$work/table.csv"
options=(--draws 20 --seed 7 --models all)
"$binary" "${options[@]}" "$work/table.csv" > "$work/whole.csv" 2> "$work/err"
whole_status=$?
check "the whole table computes, some rows refused (status 1, not $whole_status)" \
  test "$whole_status" -eq 1
for reason in "text follows the closing quote" "more than 100 lines" "not closed before the end" \
  "the row has 3 cells"; do
  check "the table has a row refused for '$reason'" grep -q "$reason" "$work/err"
done
rows=$(($(grep -c . "$work/whole.csv") - 3))  # less the header and the quoted name's lines

# Cut after every row (-r 1), and into a few shards of every length.
for cut in "-r 1" "-r 2" "-r 3" "-r 7" "-n 2" "-n 5"; do
  dir="$work/split${cut// /}"
  # shellcheck disable=SC2086  # the cut is an option and its value
  "$shards" split $cut "$work/table.csv" "$dir" > /dev/null
  check "split $cut exits 0" test $? -eq 0
  # As a job array runs them: each task its shard and its first row, from shards.txt.
  status=0
  while read -r shard first_row _; do
    "$binary" "${options[@]}" -j 1 --first-row "$first_row" "$dir/$shard" \
      -o "$dir/result-${shard#shard-}" 2> /dev/null
    code=$?
    ((code <= status)) || status=$code
  done < "$dir/shards.txt"
  check "split $cut: the shards' worst status is the whole run's" test "$status" -eq 1
  "$shards" join "$dir" "$work/joined.csv"
  check "split $cut: joined, the whole run's bytes" cmp -s "$work/joined.csv" "$work/whole.csv"
  check "split $cut: the shards hold every row once" test \
    "$(awk '{ n += $3 } END { print n }' "$dir/shards.txt")" -eq "$rows"
done
# Cut after every row, the shards are one row long but for those of the rows whose quote was
# read on: to the closing quote (MI-7), over 100 lines (MI-15). A quote open at the end (MI-126)
# is read the same in a shard that ends after its line: the shard's input ends inside it too.
check "-r 1 lengthens only the shards of rows read far" test \
  "$(awk '$3 > 1 { printf "%d:%d ", $2, $3 }' "$work/split-r1/shards.txt")" = "8:5 16:100 "

# Without its first row a shard's draws are those of other rows: the offset is what matters.
dir="$work/split-n2"
read -r shard first_row _ < <(sed -n 2p "$dir/shards.txt")
"$binary" "${options[@]}" "$dir/$shard" -o "$work/unshifted.csv" 2> /dev/null
check "the second shard has a first row" test "$first_row" -gt 0
check "without --first-row the second shard differs" \
  differ "$work/unshifted.csv" "$dir/result-${shard#shard-}"

# run: split, compute in parallel, join; into a file and to standard output.
"$shards" run -n 4 -P 3 "$work/table.csv" "$work/run.csv" "${options[@]}" 2> /dev/null
check "run exits with the whole run's status" test $? -eq 1
check "run gives the whole run's bytes" cmp -s "$work/run.csv" "$work/whole.csv"
"$shards" run -n 3 "$work/table.csv" - "${options[@]}" -j 2 2> /dev/null > "$work/run_out.csv"
check "run to standard output" cmp -s "$work/run_out.csv" "$work/whole.csv"
hidden=("$work"/.[!.]*)
check "run leaves nothing beside its output" test ! -e "${hidden[0]}"

# Old Mac line ends (lone carriage returns), cut after every row.
tr '\n' '\r' < "$examples/melts.csv" > "$work/mac.csv"
"$binary" "$work/mac.csv" > "$work/whole_mac.csv" 2> /dev/null
"$shards" run -n 8 "$work/mac.csv" "$work/run_mac.csv" 2> /dev/null
check "lone carriage returns end lines in shards too" cmp -s "$work/run_mac.csv" "$work/whole_mac.csv"
check "... of several shards" test "$("$binary" --split-points 8 "$work/mac.csv" | grep -c ^part)" -gt 2

# Another separator, decimal commas and an output separator of its own.
"$binary" --output-delimiter tab "$examples/melts_semicolon.csv" > "$work/whole_tab.csv" 2> /dev/null
"$shards" run -n 2 "$examples/melts_semicolon.csv" "$work/run_tab.csv" --output-delimiter tab \
  2> /dev/null
check "semicolons in, tabs out" cmp -s "$work/run_tab.csv" "$work/whole_tab.csv"

# Failures: exit 2 with nothing written, by name.
printf 'sample,SiO2,FeOT\nA,50,10\nB,51,9\n' > "$work/no_oxides.csv"
"$shards" run -n 2 "$work/no_oxides.csv" "$work/never.csv" 2> "$work/err"
check "a table that cannot be computed exits 2" test $? -eq 2
check "... and writes no output" test ! -e "$work/never.csv"
check "... saying why" grep -q "no Al2O3 column" "$work/err"
"$shards" split -n 2 --delimiter colon "$work/table.csv" "$work/never" 2> "$work/err"
check "an unknown separator exits 2" test $? -eq 2
check "... saying which" grep -q "unknown separator 'colon'" "$work/err"
"$shards" run -n 2 "$work/table.csv" "$work/never.csv" --first-row 5 2> "$work/err"
check "--first-row is the script's to set" test $? -eq 2
rm "$work/split-n2/result-00001.csv"
"$shards" join "$work/split-n2" "$work/never.csv" 2> "$work/err"
check "a join with a shard not computed exits 2" test $? -eq 2
check "... naming the shard" grep -q "shard-00001.csv has not been computed" "$work/err"
check "... and writes no output" test ! -e "$work/never.csv"

report
