#!/usr/bin/env bash
# Peak resident memory of the console calculator on inputs that grow without bound: a long
# session, a reply line of 1 GiB of blanks before its value, a reply token of 1 GiB and 1 GiB
# of text after a value. The 1 GiB inputs are made on the fly in a pipe, never on disk. Each
# must stay within LIMIT_KB (8 MB by default); the script fails if one does not.
#
# Usage: bench/console_memory.sh [BINARY] [LIMIT_KB]
#   BINARY    the meltredox to measure (default: build/app/meltredox)
#   LIMIT_KB  the allowed peak resident set in kB (default: 8000)
set -uo pipefail

binary=${1:-build/app/meltredox}
limit_kb=${2:-8000}
[ -x "$binary" ] || { echo "no executable $binary: build the project first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time is needed (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gib=1073741824
failures=0

# Runs the calculator on the standard input it is given and checks its peak, its exit status
# and the start of its message.
measure() {  # name, expected status, expected start of the message
  /usr/bin/time -f '%M' -o "$work/peak" "$binary" >/dev/null 2>"$work/err"
  local status=$? peak
  peak=$(tail -n 1 "$work/peak")
  local verdict=ok
  if [ "$peak" -gt "$limit_kb" ]; then
    verdict="OVER $limit_kb kB"
    failures=$((failures + 1))
  fi
  if [ "$status" -ne "$2" ] || ! grep -q "^meltredox: $3" "$work/err"; then
    verdict="$verdict; status $status, $(head -c 120 "$work/err")"
    failures=$((failures + 1))
  fi
  printf '%-34s peak %6d kB  %s\n' "$1" "$peak" "$verdict"
}

awk 'BEGIN {
  print 1
  for (i = 0; i < 100000; i++)
    printf "%.2f\n1\n%.2f\n1\n%.2f\n1.5\n15\n10\n0.2\n8\n11\n2.5\n0.5\n0.2\n",
      (i % 41) / 10 - 2, 1373.15 + (i % 200), 45 + (i % 150) / 10
}' >"$work/session.in"
measure "100,000-cycle session" 1 "end of file" <"$work/session.in"

{ head -c "$gib" /dev/zero | tr '\0' ' '; printf '1\n'; } |
  measure "1 GiB of blanks, then a value" 1 "end of file"

{ head -c "$gib" /dev/zero | tr '\0' '7'; printf '\n'; } 2>/dev/null |
  measure "a reply token of 1 GiB" 2 "input syntax error on line 1: a reply longer than 4096"

{ printf '1 '; head -c "$gib" /dev/zero | tr '\0' 'x'; printf '\n'; } |
  measure "a value, then 1 GiB of text" 1 "end of file"

{ head -c "$gib" /dev/zero | tr '\0' '\n'; printf '2\n'; } |
  measure "1 GiB of empty lines, then a value" 1 "end of file"

exit $((failures > 0))
