#!/usr/bin/env bash
# meltredox-batch stopped by signals while it writes a named file: every terminating signal
# removes the temporary file, leaves the earlier file whole and ends the program with that
# signal (128 + N here); a signal the caller ignores stays ignored and the run completes.
# Usage: signals_test.sh BINARY EXAMPLES_DIR
set -uo pipefail

binary=$1
examples=$2
work=$(mktemp -d)
trap 'exec 3>&- 2> /dev/null; rm -rf "$work"' EXIT
ulimit -c 0  # the default action of QUIT, ABRT, XCPU and XFSZ would write a core
. "$(dirname "$0")/checks.sh"

awk -v rows=20000 -f "$examples/../bench/melt_table.awk" > "$work/table.csv"
dir=$work/run

# Only the earlier file, unchanged: no temporary file beside it.
left_alone() { test "$(ls -A "$dir")" = out.csv && grep -qx "earlier results" "$dir/out.csv"; }

# start_run LAUNCHER...: the program, started through LAUNCHER, reads a FIFO that this script
# holds open on descriptor 3, gets the first thousand rows and waits for more; returns once its
# temporary file exists.
start_run() {
  rm -rf "$dir" "$work/fifo"
  mkdir "$dir"
  echo "earlier results" > "$dir/out.csv"
  mkfifo "$work/fifo"
  "$@" "$binary" -j 2 -o "$dir/out.csv" < "$work/fifo" 2> "$work/err" &
  pid=$!
  exec 3> "$work/fifo"
  head -1001 "$work/table.csv" >&3
  for _ in $(seq 400); do
    if compgen -G "$dir/.out.csv.*" > /dev/null; then
      return 0
    fi
    sleep 0.05
  done
  echo "the run never created its temporary file" >&2
  return 1
}

# Every catchable signal whose default action ends a program. A background job of a script
# starts with INT and QUIT ignored: env gives the program the default action, as a terminal's
# Ctrl-C would find it.
for name in HUP INT QUIT ABRT TERM USR1 USR2 ALRM PIPE XCPU XFSZ VTALRM PROF; do
  number=$(kill -l "$name")
  start_run env --default-signal="$name"
  kill -s "$name" "$pid"
  wait "$pid" 2> /dev/null  # without the shell's note of how its job ended
  status=$?
  exec 3>&-
  check "SIG$name ends the run with status $((128 + number)), not $status" \
    test "$status" -eq $((128 + number))
  check "SIG$name leaves the earlier file and no temporary file" left_alone
done

# Ignored by the caller, ignored by the program: the run goes on to the end of its table.
finish_run() {  # the rest of the table, then its end; sets status
  tail -n +1002 "$work/table.csv" >&3
  exec 3>&-
  wait "$pid" 2> /dev/null
  status=$?
}
for launcher in "env --ignore-signal=INT" "env --ignore-signal=HUP" nohup; do
  name=$([ "$launcher" = "env --ignore-signal=INT" ] && echo INT || echo HUP)
  # shellcheck disable=SC2086  # the launcher is words
  start_run $launcher
  kill -s "$name" "$pid"
  sleep 0.3
  finish_run
  check "SIG$name ignored through '$launcher': the run completes" test "$status" -eq 0
  check "SIG$name ignored through '$launcher': the whole table is written" \
    test "$(wc -l < "$dir/out.csv")" -eq 20001
  check "SIG$name ignored through '$launcher': no temporary file" test "$(ls -A "$dir")" = out.csv
done

# The limits of a shell: the signals the kernel sends itself.
quietly() {  # runs a command, its messages and the shell's note of a signal dropped; sets status
  "$@" 2> /dev/null &
  wait $! 2> /dev/null
  status=$?
}
fresh_dir() { rm -rf "$dir" && mkdir "$dir" && echo "earlier results" > "$dir/out.csv"; }
fresh_dir
quietly bash -c 'ulimit -f 16 && exec "$0" "$@"' "$binary" "$work/table.csv" -o "$dir/out.csv"
check "a file-size limit ends the run by SIGXFSZ ($status)" test "$status" -eq $((128 + $(kill -l XFSZ)))
check "and leaves the earlier file and no temporary file" left_alone
# With SIGXFSZ ignored the write fails instead: an error exit, which removes the file as well.
(ulimit -f 16 && exec env --ignore-signal=XFSZ "$binary" "$work/table.csv" -o "$dir/out.csv" \
  2> "$work/err")
status=$?
check "an ignored SIGXFSZ: the failed write exits 2" test "$status" -eq 2
check "and is reported" grep -q "cannot write $dir/out.csv: File too large" "$work/err"
check "and leaves the earlier file and no temporary file" left_alone
# A CPU-time limit, met by Monte Carlo draws.
fresh_dir
awk -F, 'NR == 1 { print $0 ",SiO2_sd"; next } NR <= 2001 { print $0 ",0.5" }' \
  "$work/table.csv" > "$work/errors.csv"
quietly bash -c 'ulimit -S -t 1 && exec "$0" "$@"' "$binary" --draws 200000 -j 2 \
  "$work/errors.csv" -o "$dir/out.csv"
check "a CPU-time limit ends the run by SIGXCPU ($status)" test "$status" -eq $((128 + $(kill -l XCPU)))
check "and leaves the earlier file and no temporary file" left_alone

# After the output is renamed into place the run has succeeded: a signal then is noted, not a
# stop, so that the status and the file agree. The program is held there by a full standard
# error (a pipe filled beforehand), where it writes its summary line after the rename.
cut -d, -f2- "$work/table.csv" > "$work/quiet.csv"  # no column passed through: no earlier notice
echo "# a comment, for a summary line" >> "$work/quiet.csv"
for name in TERM INT HUP; do
  fresh_dir
  /usr/bin/python3 - "$binary" "$work/quiet.csv" "$dir" "$name" > "$work/late" <<'PYTHON'
import fcntl, os, signal, subprocess, sys, time
binary, table, directory, name = sys.argv[1:]
read_end, write_end = os.pipe()
flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
try:
    while True:
        os.write(write_end, b"x" * 4096)
except BlockingIOError:
    pass
fcntl.fcntl(write_end, fcntl.F_SETFL, flags)
output = os.path.join(directory, "out.csv")
run = subprocess.Popen([binary, "-j", "2", table, "-o", output], stderr=write_end,
                       restore_signals=True)
os.close(write_end)
deadline = time.monotonic() + 60
while time.monotonic() < deadline:
    with open(output) as file:
        if file.readline() != "earlier results\n" and len(os.listdir(directory)) == 1:
            break
    time.sleep(0.02)
run.send_signal(getattr(signal, "SIG" + name))
messages = b""
while chunk := os.read(read_end, 65536):
    messages += chunk
status = run.wait()
with open(output) as file:
    lines = sum(1 for _ in file)
print(status, lines)
print(messages.replace(b"x", b"").decode())
PYTHON
  read -r status lines < "$work/late"
  check "SIG$name after the rename: the run's own status, not $status" test "$status" -eq 0
  check "SIG$name after the rename: the new file is whole ($lines lines)" test "$lines" -eq 20001
  check "SIG$name after the rename: said" grep -q "was written whole: the run is complete" "$work/late"
done

report
