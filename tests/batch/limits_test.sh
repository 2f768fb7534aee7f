#!/usr/bin/env bash
# meltredox-batch at the machine's limits: threads that cannot be started (a process limit) are
# an error by name that leaves no file behind; the memory of a chunk is bounded by what its rows
# cost, cells and their places included; the Monte Carlo draws' memory is bounded for any -j and
# --draws.
# Usage: limits_test.sh BINARY EXAMPLES_DIR
set -uo pipefail

binary=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
. "$(dirname "$0")/checks.sh"

peak_kb() {  # peak_kb COMMAND... < input: the peak resident memory of the command, in KiB
  /usr/bin/time -f '%M' -o "$work/peak" "$@" > /dev/null 2> /dev/null
  tail -n 1 "$work/peak" | tee -a "$work/peaks"  # after "Command exited with ... status N"
}

# 1. A process limit that lets only a few threads start. Root is not held to RLIMIT_NPROC, so
# the run is made as nobody there.
awk -v rows=20000 -f "$examples/../bench/melt_table.awk" > "$work/table.csv"
chmod 644 "$work/table.csv"
mkdir "$work/out" && chmod 777 "$work/out"
printf 'earlier\n' > "$work/out/results.csv" && chmod 666 "$work/out/results.csv"
limited=(bash -c 'ulimit -u 3 && exec "$0" "$@"')
if [ "$(id -u)" -eq 0 ]; then
  limited=(setpriv --reuid=65534 --regid=65534 --clear-groups "${limited[@]}")
fi
"${limited[@]}" "$binary" -j 64 "$work/table.csv" -o "$work/out/results.csv" \
  > /dev/null 2> "$work/err"
status=$?
check "a thread that cannot start is exit status 2 (was $status)" test "$status" -eq 2
check "and says why" grep -q "cannot start a thread" "$work/err"
check "the earlier output file is untouched" test "$(cat "$work/out/results.csv")" = earlier
check "no temporary file is left" test "$(ls -A "$work/out")" = results.csv

if [ ! -x /usr/bin/time ]; then
  echo "memory checks skipped: they need GNU time (apt-get install time)"
else
  # 2. Rows of a number and 300,000 quoted empty cells: few bytes, but a place each in the index.
  # Before the index was counted, 200 of them made one chunk of 480 MB.
  peak=$(awk 'BEGIN { print "SiO2,Al2O3,FeOT,MgO,CaO,Na2O,T_K,P_kbar,DFMQ";
                      cells = ",\"\""; while (length(cells) < 900000) cells = cells cells;
                      row = "1" substr(cells, 1, 899997);
                      for (r = 0; r < 200; r++) print row }' | peak_kb "$binary" -j 1 -)
  check "200 rows of 300,000 empty quoted cells peak below 96 MB (was $((peak / 1024)) MB)" \
    test "$peak" -lt $((96 * 1024))

  # 3. The most draws on more threads than cores: the draws' memory stays within its budget.
  {
    echo "SiO2,SiO2_sd,Al2O3,FeOT,MgO,CaO,Na2O,K2O,H2O,T_C,T_C_sd,P_kbar,DFMQ"
    for ((i = 0; i < 32; i++)); do echo "50,0.5,15,10,8,11,2.5,0.5,1,1200,20,1,0"; done
  } > "$work/drawn.csv"
  peak=$(peak_kb "$binary" -j 64 --draws 1048576 "$work/drawn.csv")
  check "-j 64 --draws 1048576 peaks below 1.3 GB (was $((peak / 1024)) MB)" \
    test "$peak" -lt $((1300 * 1024))
fi

# 4. Under a memory limit the draws that cannot fit are refused by name before the run starts.
bash -c 'ulimit -v 400000 && exec "$0" "$@"' "$binary" -j 8 --draws 1048576 \
  "$examples/melt_inclusions_with_errors.csv" -o "$work/out/drawn.csv" > /dev/null 2> "$work/err"
status=$?
check "draws that cannot fit are exit status 2 (was $status)" test "$status" -eq 2
check "and say how much they need" grep -q "the Monte Carlo draws need about" "$work/err"
check "and leave no file" test ! -e "$work/out/drawn.csv"

# 5. The default threads are the CPUs this process may run on, not the machine's cores: under
#    taskset the draws' memory is counted for those, and a small limit is enough to show it.
if command -v taskset > /dev/null; then
  taskset -c 0 bash -c 'ulimit -v 60000 && exec "$0" "$@"' "$binary" --draws 1048576 \
    "$examples/melt_inclusions_with_errors.csv" -o "$work/out/drawn.csv" > /dev/null 2> "$work/err"
  check "under taskset -c 0 the draws are counted for one thread" \
    grep -qE "need about 64 MB \(1048576 draws a row on 1 threads?\)" "$work/err"
fi

echo "peaks: $(cat "$work/peaks" 2>/dev/null)"
report
