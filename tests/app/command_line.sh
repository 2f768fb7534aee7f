#!/usr/bin/env bash
# The program's two options and its refusal of any other argument.
# Usage: command_line.sh MELTREDOX VERSION
set -uo pipefail
bin=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

usage='usage: meltredox [--help | --version]'

"$bin" --version </dev/null >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "--version: status not 0"
[ "$(cat "$work/out")" = "meltredox $version" ] || fail "--version: $(cat "$work/out")"
[ -s "$work/err" ] && fail "--version wrote to stderr: $(cat "$work/err")"

"$bin" --help </dev/null >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "--help: status not 0"
[ "$(head -n 1 "$work/out")" = "$usage" ] || fail "--help does not open with the usage line"
for word in --version Ctrl-D 'Exit status' 'meltredox < session.txt'; do
  grep -qF -- "$word" "$work/out" || fail "--help does not mention $word"
done
[ -s "$work/err" ] && fail "--help wrote to stderr: $(cat "$work/err")"

# An option whose text cannot go out fails like the calculator's own output.
for option in --help --version; do
  "$bin" "$option" >/dev/full 2>"$work/err"
  status=$?
  [ $status -eq 3 ] || fail "$option > /dev/full: status $status, expected 3"
  grep -qx 'meltredox: cannot write to standard output: No space left on device' "$work/err" ||
    fail "$option > /dev/full: stderr $(cat "$work/err")"
done

# Anything else: one line on stderr naming the argument, status 2, and no calculator.
check_refused() {  # expected-quote arguments...
  local quoted=$1
  shift
  "$bin" "$@" </dev/null >"$work/out" 2>"$work/err"
  local status=$?
  [ $status -eq 2 ] || fail "meltredox $*: status $status, expected 2"
  [ -s "$work/out" ] && fail "meltredox $*: wrote to stdout"
  [ "$(cat "$work/err")" = "meltredox: unexpected argument $quoted; $usage" ] ||
    fail "meltredox $*: stderr $(cat "$work/err")"
}
check_refused '"-x"' -x
check_refused '"-h"' -h
check_refused '"--helpx"' --helpx
check_refused '""' ''
check_refused '"session.txt"' session.txt
check_refused '"--version"' --help --version
check_refused '"2"' --version 2
check_refused '"\x1B[2J"' $'\e[2J'

[ "$failures" -eq 0 ] && echo "all command-line checks passed"
exit $((failures > 0))
