#!/usr/bin/env bash
# The real meltredox-batch on the tables new users bring: draws without uncertainties, a
# pressure in the wrong unit, two iron analyses, look-alike headers, the Python tools' zeros and
# percentages, water that cannot dissolve, Windows exports and workbooks, Frost offsets and
# absolute fugacities, values for the whole table.
# Usage: plausibility_test.sh BINARY EXAMPLES_DIR
set -uo pipefail

binary=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

run() {  # run ARGS...: sets status, and leaves out and err in files
  "$binary" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

contains() { grep -qF -- "$2" "$1"; }
# The cell of a column (by header) in data row ROW (from 1) of a CSV without quoted commas.
cell() {  # cell FILE COLUMN ROW
  awk -F, -v name="$2" -v row="$3" 'NR == 1 { for (c = 1; c <= NF; c++) if ($c == name) at = c }
    NR == row + 1 { print $at }' "$1"
}

oxides='SiO2,TiO2,Al2O3,MnO,MgO,CaO,Na2O,K2O,P2O5'
basalt='50,1.5,15,0.2,8,11,2.5,0.5,0.2'

# 1. Draws with nothing to draw, and the spellings of the Python tools' uncertainties.
run "$examples/melts.csv" --draws 100
check "draws without uncertainties still compute" test "$status" -eq 0
check "draws without uncertainties are named" contains "$work/err" \
  "draws are asked for, but the table gives no uncertainty"
printf '%s,FeOT,H2O,T_C,P_kbar,DNNO,SiO2_1sd,T_C_1sd,Al2O3_std,MgO_sigma\n%s,10,1,1200,1,0,0.4,20,0.3,0.1\n' \
  "$oxides" "$basalt" > "$work/spreads.csv"
run "$work/spreads.csv" --draws 200
check "_1sd and _std are drawn" test "$(cell "$work/out" Fe3_FeT_calc_sd 1)" != 0
check "_sigma gets a did you mean" contains "$work/err" "did you mean MgO_sd"

# 2. A pressure in bar in a kbar column.
printf '%s,FeOT,H2O,T_C,P_kbar,DNNO\n%s,10,1,1200,2000,0\n' "$oxides" "$basalt" > "$work/bar.csv"
run "$work/bar.csv"
check "a pressure above the range is warned" contains "$work/out" \
  "P = 2000 kbar is above the model's range (up to 30 kbar): typed in MPa or bar?"

# 3. FeOT beside Fe2O3 and FeO.
printf '%s,H2O,FeOT,Fe2O3,FeO,T_C,P_kbar\n%s,1,10.2,1.6,8.4,1200,1\n' "$oxides" "$basalt" \
  > "$work/iron.csv"
run "$work/iron.csv"
check "disagreeing iron is warned, saying what is used" contains "$work/out" \
  "FeOT = 10.2 wt% and Fe2O3 + FeO = 9.84 wt% as FeO differ by 3.5 %: the calculation uses Fe2O3 and FeO"

# 4. K20 and Ti02.
printf 'SiO2,Ti02,Al2O3,FeOT,MgO,CaO,Na2O,K20,T_C,P_kbar,DNNO\n50,1.5,15,10,8,11,2.5,0.5,1200,1,0\n' \
  > "$work/typos.csv"
run "$work/typos.csv" -o "$work/typos_out.csv"
check "look-alike headers refuse the table" test "$status" -eq 2
check "K20 is named as an output and a slip" contains "$work/err" \
  "column 8 (K20) has the name of an output column (an equilibrium constant of the model): did you mean K2O, with the letter O, not the digit 0?"
check "Ti02 is named" contains "$work/err" "column 2 (Ti02) is not read: did you mean TiO2"
check "nothing is written" test ! -e "$work/typos_out.csv"
run "$examples/melts_results.csv"
check "a results file read again is refused" test "$status" -eq 2
check "with a hint" contains "$work/err" "a results file read again? drop its result columns"

# 5. The Python tools' Fe3Fet_Liq of 0 and percentages.
{
  echo "$oxides,H2O,FeOt_Liq,Fe3Fet_Liq,T_C,P_kbar,DFMQ"
  echo "$basalt,1,10,0,1200,1,0.5"
  echo "$basalt,1,10,0,1200,1,"
  echo "$basalt,1,10,22,1200,1,"
} > "$work/liq.csv"
run "$work/liq.csv"
check "zeros and percentages refuse only their rows" test "$status" -eq 1
check "a zero is not given" test "$(cell "$work/out" solver 1)" = converged
check "the zeros are counted once" contains "$work/err" "2 rows have a Fe3+/ΣFe of 0, read as not given"
check "a percentage is named" contains "$work/err" "Fe3+/ΣFe is 22: a percentage? Fe3+/ΣFe is a fraction"

# 6. Water above its solubility.
printf '%s,FeOT,H2O,T_C,P_bar,DFMQ\n%s,10,3,1100,1,0\n' "$oxides" "$basalt" > "$work/wet.csv"
run "$work/wet.csv"
check "water above its solubility is warned" contains "$work/out" \
  "H2O = 3 wt% is above its solubility at 1 bar and 1100 °C (0.082 wt% by Liu et al. 2005 for rhyolite under pure water, an approximate bound for subalkaline melts)"

# 7. A Windows export, UTF-16 and workbooks.
sed 's/T_C/T (°C)/' "$examples/melts.csv" > "$work/utf8.csv"
"$binary" "$work/utf8.csv" > "$work/utf8_out.csv" 2> /dev/null
if command -v iconv > /dev/null; then
  iconv -f UTF-8 -t CP1252 "$work/utf8.csv" > "$work/cp1252.csv"
  run "$work/cp1252.csv"
  check "a cp1252 table computes" test "$status" -eq 0
  check "as its UTF-8 twin" cmp -s "$work/out" "$work/utf8_out.csv"
  check "and says so" contains "$work/err" "read as Windows-1252"
  iconv -f UTF-8 -t UTF-16 "$work/utf8.csv" > "$work/utf16.csv"
  run "$work/utf16.csv"
  check "a UTF-16 table computes as its UTF-8 twin" cmp -s "$work/out" "$work/utf8_out.csv"
fi
printf 'PK\003\004\024\000\006\000' > "$work/melts.xlsx"
run "$work/melts.xlsx"
check "a workbook is refused" test "$status" -eq 2
check "as a spreadsheet" contains "$work/err" \
  "a spreadsheet, not CSV text (a ZIP archive, as an .xlsx or .ods workbook is): save it as CSV, or use meltredox.read_table or the web page"
printf '\320\317\021\340\241\261\032\341\000\000' > "$work/old.csv"
run "$work/old.csv"
check "an .xls is refused whatever its name" contains "$work/err" "an .xls workbook"

# 8. Offsets against Frost's buffers and an absolute fO2.
printf '%s,FeOT,H2O,T_C,P_kbar,DQFM_Frost91,logfO2_exp\n%s,10,1,1200,1,0.5,\n%s,10,1,1200,1,,-8.3\n' \
  "$oxides" "$basalt" "$basalt" > "$work/frost.csv"
run "$work/frost.csv"
check "Frost offsets compute" test "$status" -eq 0
check "and come back as given" awk -F, 'NR == 1 { for (c = 1; c <= NF; c++) at[$c] = c }
  NR == 2 { d = $(at["DQFM_Frost91_calc"]) - 0.5; exit !(d < 1e-12 && d > -1e-12) }' "$work/out"
check "an absolute fO2 comes back as given" awk -F, 'NR == 1 { for (c = 1; c <= NF; c++) at[$c] = c }
  NR == 3 { d = $(at["logfO2"]) + 8.3; exit !(d < 1e-12 && d > -1e-12) }' "$work/out"

# 9. One value for the whole table.
cut -d, -f1-14,17- "$examples/melts.csv" > "$work/no_t_p.csv"
run "$work/no_t_p.csv" --set T_C=1200 --set P_kbar=1.0
check "--set supplies a column" test "$status" -eq 0
check "--set gives the typed value's results" test "$(cell "$work/out" Fe2O3_calc 1)" = \
  "$(cell "$examples/melts_results.csv" Fe2O3_calc 1)"
check "--set is not written back" test "$(head -1 "$work/out" | grep -c T_C)" -eq 0
# One value per --set, the options anywhere: the file after them is the input.
cp "$work/out" "$work/set_after.csv"
run --set T_C=1200 --set P_kbar=1.0 "$work/no_t_p.csv"
check "--set before the file takes one value" cmp -s "$work/out" "$work/set_after.csv"
run --set=T_C=1200 --set=P_kbar=1.0 "$work/no_t_p.csv" -o "$work/set_equals.csv"
check "--set=NAME=VALUE before the file" cmp -s "$work/set_equals.csv" "$work/set_after.csv"
run --set T_C=1200 "$work/no_t_p.csv" --set P_kbar=1.0
check "--set on both sides of the file" cmp -s "$work/out" "$work/set_after.csv"
run "$examples/melts.csv" --set T_C=1200
check "--set of a column the table has is refused" test "$status" -eq 2
check "naming both" contains "$work/err" "column 15 (T_C) and T_C (for every row) both give T"
run "$examples/melts.csv" --set Tc=1200
check "--set of no column is refused" test "$status" -eq 2
run "$examples/melts.csv" --set T_C=hot
check "--set of no number is refused" contains "$work/err" "--set T_C=hot: 'hot' is not a number"

# Rows without any of these causes keep their bytes.
for example in melts melts_liq melts_semicolon; do
  run "$examples/$example.csv"
  check "$example is unchanged" cmp -s "$work/out" "$examples/${example}_results.csv"
done

report
