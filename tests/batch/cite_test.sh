#!/usr/bin/env bash
# meltredox-batch --cite names the software and exactly the papers of the models that a run with
# the same --models computes, reads no table, and fails by name where a run would.
# Usage: cite_test.sh BINARY EXAMPLES_DIR
set -uo pipefail
binary=$1
examples=$2
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
papers=(KressCarmichael1991 Borisov2018 ONeill2018 Putirka2016)

# cites MODELS KEYS...: the BibTeX keys of the published models' papers, in order.
cites() {
  local models=$1
  shift
  local arguments=(--cite)
  [ -n "$models" ] && arguments+=(--models "$models")
  "$binary" "${arguments[@]}" > "$work/cite" 2> "$work/err"
  check "--cite --models '$models' exits 0" test $? -eq 0
  check "--cite --models '$models' says nothing on standard error" test ! -s "$work/err"
  for key in meltredox Moretti2005 Frost1991 Liu2005; do
    check "--cite --models '$models' names $key" grep -q "^@[a-z]*{$key,$" "$work/cite"
  done
  local named
  named=$(grep -oE "^@[a-z]+\{($(IFS='|'; echo "${papers[*]}")),$" "$work/cite" |
    sed -E 's/^@[a-z]+\{(.*),$/\1/' | tr '\n' ' ')
  check "--cite --models '$models' names '$*', not '$named'" test "$named" = "${*:+$* }"
  check "--cite --models '$models': a plain reference for each entry" \
    test "$(grep -c '^  (' "$work/cite")" -eq "$(grep -c '^@' "$work/cite")"
}
cites ""
cites "KC91" KressCarmichael1991
cites "putirka16,KC91" Putirka2016 KressCarmichael1991
cites "all" "${papers[@]}"

version=$("$binary" --version | sed 's/^meltredox-batch //')
check "the software's reference has the version" grep -q "version $version" "$work/cite"

# The table is not read, and no output is written.
"$binary" "$examples/melts.csv" -o "$work/out.csv" --cite > /dev/null
check "--cite with a table exits 0" test $? -eq 0
check "--cite with a table writes no output" test ! -e "$work/out.csv"
"$binary" --cite --models KC92 > "$work/cite" 2> "$work/err"
check "--cite with an unknown model exits 2" test $? -eq 2
check "--cite with an unknown model names it" grep -q "unknown redox model 'KC92'" "$work/err"
check "--cite with an unknown model prints nothing" test ! -s "$work/cite"
"$binary" --cite > /dev/full 2> "$work/err"
check "--cite to a full disk exits 2" test $? -eq 2
check "--cite to a full disk says so" grep -q "cannot write standard output" "$work/err"
report
