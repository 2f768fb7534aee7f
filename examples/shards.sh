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
#       write DIR/shard-00000.csv ... of ROWS data rows each (the last may have fewer) and
#       DIR/shards.txt, one line per shard: its file, its --first-row, its rows. Prints the
#       number of shards and ROWS.
#   shards.sh join DIR OUTPUT
#       join DIR/result-00000.csv ... (the outputs of the shards of DIR/shards.txt): the first
#       one whole, the header of the others dropped.
#
# Each shard holds what comes before the first data row (the header, and any comment or blank
# line above it), then the next lines of the table as they are, up to where meltredox-batch's
# reader ends the shard's last row: a quoted cell may run over lines, a row with a stray quote
# ends where the program says it does. Comment and blank lines among the rows stay where they
# are (they are not rows: --first-row counts data rows only, and the program writes nothing for
# them), so the shards are slices of the table. A shard is made longer than asked only where a
# row with a stray quote was read up to lines of the next shard: those lines must stay with it
# for the program to say the same of it. A table whose line ends are lone carriage returns (old
# Mac files) is refused; `tr '\r' '\n'` mends it.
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

# The table's records as meltredox-batch's reader takes them (see the reader's rules in
# tables/csv_reader.cpp), in one of three modes: "count" prints the number of data rows, "split"
# writes the shards of `per` rows into `dir`, "header" prints the number of lines from the start
# through the header row (for a program's output). `sep` is the separator, or empty to find it
# as the program does.
read -r -d '' records_awk <<'AWK' || true
BEGIN {
  max_lines = 100; max_bytes = 1048576
  first = 1; last = 0
  found = sep != ""; set_blank()
  header_done = 0; rows = 0; shards = 0; preamble = ""
}

function set_blank() { blank_re = "^[ \t" sep "]*$" }

# The separator from the first line that is not a comment: the most frequent of comma,
# semicolon and tab outside quotes (comma on a tie), or comma for a line of one column.
function find_separator(text,    i, c, quoted, commas, semicolons, tabs) {
  if (substr(text, 1, 1) == "#") return
  quoted = 0; commas = 0; semicolons = 0; tabs = 0
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "\"") quoted = !quoted
    else if (!quoted) {
      if (c == ",") commas++
      else if (c == ";") semicolons++
      else if (c == "\t") tabs++
    }
  }
  if (commas + semicolons + tabs > 0) {
    sep = (semicolons > commas && semicolons >= tabs) ? ";" \
        : (tabs > commas && tabs > semicolons) ? "\t" : ","
  } else if (text ~ /[^ \t]/) {
    sep = ","
  } else {
    return
  }
  found = 1; set_blank()
}

# The lines of the record that starts at line i0: their number, 0 while the record needs lines
# not read yet, -1 for a faulty record (a quote left open at the end of the input or over 100
# lines, text after a closing quote, too long), which the reader takes as its first line alone.
# Sets `is_blank` for a record whose cells hold only blanks and separators, and `reach` to the
# last line the reader looked at.
function scan(i0, at_end,    i, t, n, p, j, rest, cell, ends, total, blank) {
  i = i0; t = txt[i]; n = length(t); p = 1; ends = 0; total = n; blank = 1
  for (;;) {
    if (substr(t, p, 1) == "\"") {
      p++; cell = ""
      for (;;) {
        rest = substr(t, p); j = index(rest, "\"")
        if (j > 0) {
          cell = cell substr(rest, 1, j - 1); p += j
          if (substr(t, p, 1) != "\"") break
          cell = cell "\""; p++
          continue
        }
        cell = cell rest "\n"
        reach = i
        if (++ends >= max_lines) return -1
        if (++i > last) return at_end ? -1 : 0
        t = txt[i]; n = length(t); p = 1; total += n + 1
        reach = i
        if (total > max_bytes) return -1
      }
      if (blank && cell !~ blank_re) blank = 0
      if (p > n) break
      if (substr(t, p, 1) != sep) { reach = i; return -1 }
      p++
      continue
    }
    rest = substr(t, p); j = index(rest, sep)
    if (j == 0) {
      if (blank && rest !~ blank_re) blank = 0
      break
    }
    if (blank && substr(rest, 1, j - 1) !~ blank_re) blank = 0
    p += j
  }
  reach = i
  if (total > max_bytes) return -1
  is_blank = blank
  return i - i0 + 1
}

function lines_of(i0, k,    i, text) {
  text = raw[i0]
  for (i = i0 + 1; i < i0 + k; i++) text = text "\n" raw[i]
  return text
}

# A record of k lines from line i0: "comment", "blank" or "row".
function record(i0, k, kind) {
  if (!header_done || (mode == "split" && shards == 0 && kind != "row")) {
    preamble = preamble (preamble == "" ? "" : "\n") lines_of(i0, k)
    preamble_lines += k
    if (header_done || kind != "row") return
    header_done = 1
    if (mode == "header") { print preamble_lines; done = 1; exit }
    return
  }
  if (mode == "split") {
    # A new shard every `per` rows, once no faulty row before reads into its lines.
    if (kind == "row" && rows >= shards * per && i0 > held) {
      if (shards > 0) close(file_name)
      file_name = sprintf("%s/shard-%05d.csv", dir, shards)
      shard_first[shards] = rows; shards++
      print preamble > file_name
    }
    print lines_of(i0, k) > file_name
  }
  if (kind == "row") rows++
}

# Takes every whole record waiting, the last ones too at the end of the input.
function take(at_end,    t, k, far) {
  while (first <= last) {
    t = txt[first]
    far = 0
    if (substr(t, 1, 1) == "#") {
      k = 1; kind = "comment"
    } else {
      if (index(t, "\"") == 0 && length(t) <= max_bytes) {
        k = 1; is_blank = t ~ blank_re
      } else if ((k = scan(first, at_end)) == 0) {
        return
      } else if (k < 0) {
        # The reader's verdict on this row depends on the lines it read: they stay in its shard.
        k = 1; is_blank = 0; far = reach
      }
      kind = is_blank ? "blank" : "row"
    }
    record(first, k, kind)
    if (far > held) held = far
    for (; k > 0; k--) { delete raw[first]; delete txt[first]; first++ }
  }
}

{
  text = $0
  if (NR == 1 && substr(text, 1, 3) == "\357\273\277") text = substr(text, 4)
  if (substr(text, length(text), 1) == "\r") text = substr(text, 1, length(text) - 1)
  if (index(text, "\r") > 0) {
    printf "line %d: a carriage return inside the line: lone CRs end lines in this table; " \
      "write its line ends as LF or CR LF first (tr '\\r' '\\n')\n", NR > "/dev/stderr"
    failed = 1; exit 2
  }
  last++; raw[last] = $0; txt[last] = text
  if (!found) find_separator(text)
  take(0)
}

END {
  if (failed || done) exit failed ? 2 : 0
  take(1)
  if (mode == "count") { print rows; exit }
  if (mode == "header") { print preamble_lines; exit }
  if (shards == 0) {
    # A table without rows: one shard, which gives the program's header (or its complaint).
    file_name = sprintf("%s/shard-%05d.csv", dir, 0)
    printf "%s", preamble (preamble == "" ? "" : "\n") > file_name
    shard_first[0] = 0; shards = 1
  }
  close(file_name)
  for (s = 0; s < shards; s++) {
    printf "shard-%05d.csv %d %d\n", s, shard_first[s],
      (s + 1 < shards ? shard_first[s + 1] : rows) - shard_first[s] > (dir "/shards.txt")
  }
  print shards, per
}
AWK

records() {  # records MODE SEPARATOR FILE [awk -v assignments...]
  local mode=$1 separator=$2 file=$3
  shift 3
  LC_ALL=C awk -v mode="$mode" -v sep="$separator" "$@" "$records_awk" "$file"
}

separator_named() {
  case $1 in
    comma | ,) printf ',' ;;
    semicolon | ';') printf ';' ;;
    tab | '\t' | $'\t') printf '\t' ;;
    *) die "unknown separator '$1' (accepted: comma, semicolon, tab)" ;;
  esac
}

whole_number() {  # whole_number OPTION VALUE: a whole number of at least 1
  if ! [[ $2 =~ ^[0-9]+$ ]] || ((10#$2 < 1)); then
    die "$1: '$2' is not a whole number of at least 1"
  fi
}

split_table() {
  local shards="" rows="" separator="" table dir
  while [ $# -gt 0 ]; do
    case $1 in
      -n) whole_number -n "${2:-}"; shards=$((10#$2)); shift 2 ;;
      -r) whole_number -r "${2:-}"; rows=$((10#$2)); shift 2 ;;
      --delimiter) separator=$(separator_named "${2:-}"); shift 2 ;;
      --delimiter=*) separator=$(separator_named "${1#*=}"); shift ;;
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
  mkdir -p "$dir"
  if [ -z "$rows" ]; then
    local total
    total=$(records count "$separator" "$table") || exit 2
    rows=$(((total + ${shards:-4} - 1) / ${shards:-4}))
    ((rows > 0)) || rows=1
  fi
  rm -f "$dir"/shard-*.csv "$dir/shards.txt"
  records split "$separator" "$table" -v per="$rows" -v dir="$dir" > /dev/null || exit 2
  echo "$(wc -l < "$dir/shards.txt") shards of $rows rows in $dir"
}

join_results() {
  [ $# -eq 2 ] || usage
  local dir=$1 output=$2 first="" header_lines=0 file target
  [ -f "$dir/shards.txt" ] || die "$dir/shards.txt: not found (made by '$name split')"
  local results=()
  while read -r shard _ _; do
    file="$dir/result-${shard#shard-}"
    [ -f "$file" ] || die "$file: not found: shard $dir/$shard has not been computed"
    results+=("$file")
  done < "$dir/shards.txt"
  first=${results[0]}
  header_lines=$(records header "" "$first") || exit 2
  for file in "${results[@]:1}"; do
    cmp -s <(head -n "$header_lines" "$first") <(head -n "$header_lines" "$file") ||
      die "$file: its header is not that of $first: the shards were run with other options"
  done
  if [ "$output" = - ]; then
    target=/dev/stdout
  else
    target=$(mktemp "$(dirname "$output")/.$(basename "$output").XXXXXX")
    cleanup+=("$target")
  fi
  {
    cat "$first"
    for file in "${results[@]:1}"; do
      tail -n +"$((header_lines + 1))" "$file"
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
  local options=("$@") separator="" jobs_given="" option
  for ((i = 0; i < ${#options[@]}; i++)); do
    option=${options[i]}
    case $option in
      --first-row | --first-row=* | -o | --output | --output=* | -o?*)
        die "$option: the shards' first rows and outputs are set by $name" ;;
      --delimiter) separator=$(separator_named "${options[i + 1]:-}") ;;
      --delimiter=*) separator=$(separator_named "${option#*=}") ;;
      -j | --jobs | --jobs=* | -j?*) jobs_given=1 ;;
    esac
  done
  command -v "$program" > /dev/null || die "$program: not found (set MELTREDOX_BATCH)"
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
  if [ -n "$separator" ]; then
    split_table -n "$shards" --delimiter "$separator" "$table" "$dir" > /dev/null
  else
    split_table -n "$shards" "$table" "$dir" > /dev/null
  fi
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
