#!/usr/bin/env bash
# Two builds of meltredox-batch give the same bytes: the example tables with every kind of
# option (the published models, digits, draws, a separator) and a generated table of numbers
# typed in every form, with many digits, underflowing and overflowing, so that every number is
# read and written by both. Used to hold a build with the optional libraries hidden
# (-DCMAKE_DISABLE_FIND_PACKAGE_dragonbox=ON, ..._FastFloat=ON) to the full build.
# Usage: same_outputs.sh BATCH_A BATCH_B EXAMPLES_DIR
set -uo pipefail
a=$1 b=$2 examples=$3
source "$(dirname "$0")/../batch/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 3000 melts: contents with 17 digits, in exponent form, with decimal points alone, zeros; a
# cell far below a double's range (read as 0) and one above it (a refused row).
awk 'BEGIN {
  srand(20270103);
  print "sample,SiO2,TiO2,Al2O3,FeOT,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,T_K,P_kbar,SiO2_sd,T_K_sd,DFMQ,Fe3_FeT";
  for (i = 0; i < 3000; ++i) {
    si = 45 + 30 * rand(); fe = 1 + 12 * rand();
    form = i % 4;
    if (form == 0) f = "%.17g"; else if (form == 1) f = "%.6e"; else if (form == 2) f = "%.3f"; else f = "%.15g";
    line = sprintf("m%d," f "," f "," f "," f ",0.2," f "," f "," f "," f ",%s," f ",%.10g,%.9g,%.3g,%.4g,", i,
      si, 2 * rand(), 12 + 6 * rand(), fe, 10 * rand(), 12 * rand(), 4 * rand(), 3 * rand(),
      (i % 97 == 0 ? "1e-400" : ".2"), 6 * rand(), 1273.15 + 500 * rand(), 20 * rand(),
      0.5 * rand(), 30 * rand());
    if (i % 2 == 0) line = line sprintf("%.12g,", 6 * rand() - 3); else line = line sprintf(",%.16g", 0.05 + 0.5 * rand());
    if (i % 501 == 0) line = line "1e400";
    print line;
  }
}' > "$work/generated.csv"

compare() {  # compare NAME ARGUMENTS...
  local name=$1
  shift
  "$a" "$@" > "$work/a.out" 2> "$work/a.err"
  local status_a=$?
  "$b" "$@" > "$work/b.out" 2> "$work/b.err"
  local status_b=$?
  check "$name: the same exit status ($status_a, $status_b)" test "$status_a" -eq "$status_b"
  check "$name: the same output" cmp -s "$work/a.out" "$work/b.out"
  check "$name: the same messages" cmp -s "$work/a.err" "$work/b.err"
  check "$name: some output" test -s "$work/a.out"
}

for table in "$examples"/*.csv "$work/generated.csv"; do
  case "$table" in *_results.csv) continue ;; esac
  name=$(basename "$table")
  compare "$name" "$table"
  compare "$name --models all" "$table" --models all
  compare "$name --digits 6" "$table" --digits 6 --output-delimiter semicolon
  compare "$name --draws 100" "$table" --draws 100 --seed 7 -j 3
done
report
