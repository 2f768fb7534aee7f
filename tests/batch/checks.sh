# Sourced by the program's test scripts: `check NAME CONDITION...` counts a condition that holds
# and names one that does not; `report` prints the counts and is the script's exit status.
failures=0
passes=0

check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAILED: $name" >&2
    failures=$((failures + 1))
  fi
}

report() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
