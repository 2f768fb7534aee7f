#!/usr/bin/env bash
# Runs the calculator as a user would, from files and through pipes.
# Usage: binary_sessions.sh MELTREDOX GOLDEN_DIR MEMORY_LIMIT_KIB|unlimited
set -uo pipefail
bin=$1
golden=$2
memory_limit=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expect_status() {  # expected actual what
  [ "$1" -eq "$2" ] || fail "$3: exit status $2, expected $1"
}

eof_message='meltredox: end of file during a read: the input ended before the reply that was asked for'

# Sessions from a file and from a pipe give the golden transcripts, then stop at the end of input.
for mode in mode1 mode2 mode3; do
  "$bin" <"$golden/$mode.in" >"$work/out" 2>"$work/err"
  expect_status 1 $? "$mode from a file"
  cmp -s "$work/out" "$golden/$mode.out" || fail "$mode from a file differs from $mode.out"
  [ "$(cat "$work/err")" = "$eof_message" ] || fail "$mode from a file: stderr $(cat "$work/err")"

  cat "$golden/$mode.in" | "$bin" 2>"$work/err" | cat >"$work/out"
  expect_status 1 "${PIPESTATUS[1]}" "$mode through pipes"
  cmp -s "$work/out" "$golden/$mode.out" || fail "$mode through pipes differs from $mode.out"
done

# A long session into `head -n 5`: the calculator ends at once, without a word.
{
  printf '1\n'
  for _ in $(seq 20000); do
    printf '0\n1\n1473.15\n1\n50\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n'
  done
} >"$work/long.in"
timeout 20 bash -c '"$1" <"$2" 2>"$3" | head -n 5 >"$4"; echo "${PIPESTATUS[0]}" >"$5"' _ \
  "$bin" "$work/long.in" "$work/err" "$work/head" "$work/status"
[ $? -eq 124 ] && fail "| head -n 5 did not end the program"
expect_status $((128 + 13)) "$(cat "$work/status")" "| head -n 5 (killed by SIGPIPE)"
[ -s "$work/err" ] && fail "| head -n 5 wrote to stderr: $(cat "$work/err")"
head -n 5 "$golden/mode1.out" | cmp -s - "$work/head" || fail "| head -n 5 shows other lines"

# With SIGPIPE ignored the write fails with EPIPE: status 3, still quietly.
timeout 20 bash -c 'trap "" PIPE; "$1" <"$2" 2>"$3" | head -n 5 >/dev/null; echo "${PIPESTATUS[0]}" >"$4"' _ \
  "$bin" "$work/long.in" "$work/err" "$work/status"
expect_status 3 "$(cat "$work/status")" "| head -n 5 with SIGPIPE ignored"
[ -s "$work/err" ] && fail "EPIPE wrote to stderr: $(cat "$work/err")"

# A full disk stops the program with a message instead of running on.
timeout 20 "$bin" <"$work/long.in" >/dev/full 2>"$work/err"
expect_status 3 $? "> /dev/full"
grep -q '^meltredox: cannot write to standard output: No space left on device$' "$work/err" ||
  fail "> /dev/full: stderr $(cat "$work/err")"

# A reply line of 1 GiB of blanks before its value, read within a fixed address space.
(
  ulimit -v "$memory_limit"
  { head -c 1073741824 /dev/zero | tr '\0' ' '; printf '1\n'; } | "$bin" >"$work/out" 2>/dev/null
  echo "${PIPESTATUS[1]}" >"$work/status"
)
expect_status 1 "$(cat "$work/status")" "1 GiB of blanks"
[ "$(tail -n 1 "$work/out")" = " Oxygen fugacity relative to NNO buffer" ] ||
  fail "1 GiB of blanks: mode 1 was not chosen"

# A reply token of 1 GiB is refused after 4096 characters, not gathered.
(
  ulimit -v "$memory_limit"
  { head -c 1073741824 /dev/zero | tr '\0' '7'; printf '\n'; } 2>/dev/null |
    "$bin" >/dev/null 2>"$work/err"
  echo "${PIPESTATUS[1]}" >"$work/status"
)
expect_status 2 "$(cat "$work/status")" "a 1 GiB token"
grep -q '^meltredox: input syntax error on line 1: a reply longer than 4096 characters, "7777' \
  "$work/err" || fail "a 1 GiB token: stderr $(head -c 200 "$work/err")"

# Standard input that cannot be read (a directory) stops with status 4 and the reason.
"$bin" </ >/dev/null 2>"$work/err"
expect_status 4 $? "stdin a directory"
grep -q '^meltredox: cannot read standard input: Is a directory$' "$work/err" ||
  fail "stdin a directory: stderr $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "all binary sessions passed"
exit $((failures > 0))
