#!/usr/bin/env bash
# The -o paths meltredox-batch must not silently replace: a symbolic link that leads nowhere (never
# replaced, never followed to create a file elsewhere, even with --force) and a read-only file
# (replaced with --force only); and a link to a file, whose target is replaced in place.
# Usage: output_paths_test.sh BINARY EXAMPLES_DIR
set -uo pipefail

binary=$(realpath "$1")
examples=$(realpath "$2")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

run() {  # run ARGS...: sets status, and leaves err in a file
  "$binary" "$examples/melts.csv" "$@" > /dev/null 2> "$work/err"
  status=$?
}
contains() { grep -qF -- "$2" "$1"; }
results() { cmp -s "$1" "$examples/melts_results.csv"; }
cd "$work" || exit 1

# A link that leads nowhere, relative or absolute, or round in a loop.
mkdir links
ln -s missing/out.csv links/dangling.csv
ln -s "$work/links/absent.csv" links/absolute.csv
ln -s loop.csv links/loop.csv
for force in "" --force; do
  for link in dangling absolute loop; do
    run -o "links/$link.csv" $force
    check "a $link link ${force:-without --force} exits 2" test "$status" -eq 2
    check "a $link link is named" contains "$work/err" "will not write links/$link.csv: it is a symbolic link to"
    check "a $link link stays a link" test -L "links/$link.csv"
  done
  check "no file is created where the links lead or beside them" \
    test "$(ls -A links | tr '\n' ' ')" = "absolute.csv dangling.csv loop.csv "
  check "and no directory" test ! -e links/missing
done
check "a link that leads nowhere says why" contains "$work/err" "(Too many levels of symbolic links)"

# A read-only file: refused, then replaced with --force, keeping its permissions.
echo "earlier results" > readonly.csv
chmod 0444 readonly.csv
run -o readonly.csv
check "a read-only output exits 2" test "$status" -eq 2
check "a read-only output is named" contains "$work/err" "will not replace readonly.csv: it is read-only (--force replaces it)"
check "a read-only output is left alone" grep -qx "earlier results" readonly.csv
run -o readonly.csv --force
check "--force replaces a read-only output" test "$status" -eq 0
check "with the table" results readonly.csv
check "and keeps it read-only" test "$(stat -c %a readonly.csv)" = 444
check "and leaves no temporary file" test -z "$(compgen -G '.readonly.csv.*')"

# A link to a file: the file it names is replaced in place (its permissions kept), the link
# stays, and the temporary file is made beside the target, not beside the link.
mkdir elsewhere
echo "earlier results" > elsewhere/target.csv
chmod 0640 elsewhere/target.csv
ln -s ../elsewhere/target.csv links/to_target.csv
run -o links/to_target.csv
check "a link to a file is written through" test "$status" -eq 0
check "the link stays a link" test -L links/to_target.csv
check "its target gets the table" results elsewhere/target.csv
check "with its permissions" test "$(stat -c %a elsewhere/target.csv)" = 640
check "and nothing else is left" test "$(ls -A elsewhere | tr '\n' ' ')" = "target.csv "
# ... unless the target is read-only.
echo "earlier results" > elsewhere/target.csv
chmod 0444 elsewhere/target.csv
run -o links/to_target.csv
check "a link to a read-only file exits 2" test "$status" -eq 2
check "and its target is left alone" grep -qx "earlier results" elsewhere/target.csv

report
