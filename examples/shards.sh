#!/usr/bin/env bash
# Splits a table of melts into shards that meltredox-batch computes apart, on one machine with
# xargs -P or as the tasks of a cluster's job array, and joins their outputs into the bytes of
# the single run. Each shard is run with --first-row set to its first row's number in the whole
# table, so every row gets the Monte Carlo draws it has in the single run.
#
#   shards.sh run [-n SHARDS] [-P PARALLEL] TABLE OUTPUT [BATCH OPTIONS...]
#       split, compute the shards PARALLEL at a time (default: all of them; SHARDS defaults to
#       4), join; OUTPUT '-' is standard output. The batch options (--draws 1000 --seed 7
#       --models all ...) are given to every shard; without -j each shard gets its share of the
#       cores. The exit status is meltredox-batch's: 0, 1 when some rows could not be computed,
#       2 when the table could not be.
#   shards.sh split [-n SHARDS | -r ROWS] [--delimiter SEP] TABLE DIR
#       write DIR/shard-00000.csv ... (SHARDS of about equal size, default 4, or of ROWS data
#       rows each, the last may have fewer) and DIR/shards.txt, one line per shard: its file, its
#       --first-row, its rows. Prints the number of shards.
#   shards.sh join DIR OUTPUT
#       join DIR/result-00000.csv ... (the outputs of the shards of DIR/shards.txt): the first
#       one whole, the header of the others dropped.
#
# meltredox-batch --split-points says where the table may be cut: where its own reader, given the
# header and then the shard, takes the records it takes in the whole table (a quoted cell may run
# over lines; a row with a stray quote keeps the lines the reader read for it). Each shard after
# the first is the table's header, then the next bytes of the table as they are: comment and
# blank lines among the rows stay where they are (they are not rows: --first-row counts data rows
# only, and the program writes nothing for them).
#
# The program is $MELTREDOX_BATCH, or meltredox-batch on the PATH.
set -euo pipefail

program=${MELTREDOX_BATCH:-meltredox-batch}
name=$(basename "$0")

usage() {
  sed -n '/^#   shards.sh run/,/^#$/s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

# What a stop leaves behind is removed: the shards' folder of a run, a joined output not yet
# complete.
cleanup=()
trap 'rm -rf -- "${cleanup[@]}"' EXIT

die() {
  echo "$name: $*" >&2
  exit 2
}

need_program() {
  command -v "$program" > /dev/null || die "$program: not found (set MELTREDOX_BATCH)"
}

bytes() {  # bytes FILE BEGIN END: the file's bytes from BEGIN up to END
  dd if="$1" iflag=skip_bytes,count_bytes skip="$2" count="$(($3 - $2))" bs=1M status=none
}

whole_number() {  # whole_number OPTION VALUE: a whole number of at least 1
  if ! [[ $2 =~ ^[0-9]+$ ]] || ((10#$2 < 1)); then
    die "$1: '$2' is not a whole number of at least 1"
  fi
}

split_table() {
  local shards="" rows="" delimiter=() table dir
  while [ $# -gt 0 ]; do
    case $1 in
      -n) whole_number -n "${2:-}"; shards=$((10#$2)); shift 2 ;;
      -r) whole_number -r "${2:-}"; rows=$((10#$2)); shift 2 ;;
      --delimiter) delimiter=(--delimiter "${2:-}"); shift 2 ;;
      --delimiter=*) delimiter=("$1"); shift ;;
      -*) usage ;;
      *) break ;;
    esac
  done
  [ $# -eq 2 ] || usage
  table=$1 dir=$2
  if ! [ -f "$table" ] || ! [ -r "$table" ]; then
    die "$table: not a readable file"
  fi
  [ -n "$shards" ] && [ -n "$rows" ] && die "give -n or -r, not both"
  need_program
  local how="parts=${shards:-4}" points
  [ -z "$rows" ] || how="rows=$rows"
  points=$("$program" --split-points "$how" "${delimiter[@]}" -- "$table") || exit 2
  mkdir -p "$dir"
  rm -f "$dir"/shard-*.csv "$dir/shards.txt"
  # header LINES [BEGIN END]..., then part BEGIN END FIRST_ROW ROWS FIRST_LINE for each shard.
  local header count=0 kind begin end first_row part_rows file i
  read -r -a header <<< "${points%%$'\n'*}"
  while read -r kind begin end first_row part_rows _; do
    [ "$kind" = part ] || continue
    file=$(printf 'shard-%05d.csv' "$count")
    {
      for ((i = 2; count > 0 && i < ${#header[@]}; i += 2)); do
        bytes "$table" "${header[i]}" "${header[i + 1]}"
      done
      bytes "$table" "$begin" "$end"
    } > "$dir/$file"
    echo "$file $first_row $part_rows" >> "$dir/shards.txt"
    count=$((count + 1))
  done <<< "$points"
  echo "$count shards${rows:+ of $rows rows} in $dir"
}

join_results() {
  [ $# -eq 2 ] || usage
  local dir=$1 output=$2 first file target
  [ -f "$dir/shards.txt" ] || die "$dir/shards.txt: not found (made by '$name split')"
  local results=()
  while read -r shard _ _; do
    file="$dir/result-${shard#shard-}"
    [ -f "$file" ] || die "$file: not found: shard $dir/$shard has not been computed"
    results+=("$file")
  done < "$dir/shards.txt"
  first=${results[0]}
  need_program
  # The bytes of the output's header: its only range's end.
  local header header_end
  read -r -a header < <("$program" --split-points 1 -- "$first") || exit 2
  [ ${#header[@]} -eq 4 ] || die "$first: its header cannot be read"
  header_end=${header[3]}
  for file in "${results[@]:1}"; do
    cmp -s -n "$header_end" -- "$first" "$file" ||
      die "$file: its header is not that of $first: the shards were run with other options"
  done
  if [ "$output" = - ]; then
    target=/dev/stdout
  else
    target=$(mktemp "$(dirname "$output")/.$(basename "$output").XXXXXX")
    cleanup+=("$target")
  fi
  {
    cat -- "$first"
    for file in "${results[@]:1}"; do
      tail -c +"$((header_end + 1))" -- "$file"
    done
  } > "$target"
  if [ "$output" != - ]; then
    mv -f "$target" "$output"
  fi
}

# One shard of a run, as xargs starts it: run_one DIR OPTIONS... SHARD FIRST_ROW ROWS. Its exit
# status is written beside its result; a table that cannot be computed stops xargs (255).
run_one() {
  local dir=$1
  shift
  local arguments=("$@")
  local count=${#arguments[@]}
  local shard=${arguments[count - 3]} first_row=${arguments[count - 2]}
  local options=("${arguments[@]:0:count-3}") status=0
  "$program" "${options[@]}" --first-row "$first_row" "$dir/$shard" \
    -o "$dir/result-${shard#shard-}" || status=$?
  echo "$status" > "$dir/status-${shard#shard-}"
  [ "$status" -lt 2 ] || exit 255
}

run_table() {
  local shards=4 parallel="" table output
  while [ $# -gt 0 ]; do
    case $1 in
      -n) whole_number -n "${2:-}"; shards=$((10#$2)); shift 2 ;;
      -P) whole_number -P "${2:-}"; parallel=$((10#$2)); shift 2 ;;
      *) break ;;
    esac
  done
  [ $# -ge 2 ] || usage
  table=$1 output=$2
  shift 2
  local options=("$@") delimiter=() jobs_given="" option
  for ((i = 0; i < ${#options[@]}; i++)); do
    option=${options[i]}
    case $option in
      --first-row | --first-row=* | -o | --output | --output=* | -o?* | --split-points*)
        die "$option: the shards' first rows and outputs are set by $name" ;;
      --delimiter) delimiter=(--delimiter "${options[i + 1]:-}") ;;
      --delimiter=*) delimiter=("$option") ;;
      -j | --jobs | --jobs=* | -j?*) jobs_given=1 ;;
    esac
  done
  need_program
  parallel=${parallel:-$shards}
  if [ -z "$jobs_given" ]; then
    local cores
    cores=$(nproc)
    options+=(-j "$(((cores / parallel) > 0 ? cores / parallel : 1))")
  fi

  local dir
  if [ "$output" = - ]; then
    dir=$(mktemp -d)
  else
    dir=$(mktemp -d "$(dirname "$output")/.$(basename "$output").shards.XXXXXX")
  fi
  cleanup+=("$dir")
  split_table -n "$shards" "${delimiter[@]}" "$table" "$dir" > /dev/null
  # xargs splits its input at blanks: the manifest's names are ours and hold none. It runs in
  # a process group of its own, so that a stop of this script stops every shard too (each
  # meltredox-batch removes the output it had begun).
  local runner
  set -m
  xargs -P "$parallel" -L 1 "$BASH" "$0" _one "$dir" "${options[@]}" < "$dir/shards.txt" &
  runner=$!
  set +m
  trap 'kill -TERM -- -"$runner" 2> /dev/null; wait "$runner"; exit 130' INT
  trap 'kill -TERM -- -"$runner" 2> /dev/null; wait "$runner"; exit 143' TERM
  wait "$runner" || true
  trap - INT TERM

  local status=0 shard code
  while read -r shard _ _; do
    code=$(cat "$dir/status-${shard#shard-}" 2> /dev/null || echo 2)
    ((code <= status)) || status=$code
  done < "$dir/shards.txt"
  ((status < 2)) || exit 2
  join_results "$dir" "$output"
  exit "$status"
}

case ${1:-} in
  run) shift; run_table "$@" ;;
  split) shift; split_table "$@" ;;
  join) shift; join_results "$@" ;;
  _one) shift; run_one "$@" ;;
  *) usage ;;
esac
