#!/usr/bin/env bash
# The layers' arrows point one way: a door (app, batch, python, web) never includes another
# door, and nothing below the doors includes one; the model layers include no table, random or
# front-end code.
# Usage: layers_test.sh SOURCE_DIR
set -uo pipefail
cd "$1"
failures=0

forbid() {  # forbid FOLDERS... -- INCLUDED_FOLDERS...
  local folders=() included=()
  while [ "$1" != "--" ]; do folders+=("$1"); shift; done
  shift
  included=("$@")
  local pattern
  pattern="#include \"($(IFS='|'; echo "${included[*]}"))/"
  local hits
  hits=$(grep -rnE "$pattern" "${folders[@]}" --include='*.cpp' --include='*.hpp' --include='*.h' 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "FAILED: ${folders[*]} include ${included[*]}:" >&2
    echo "$hits" >&2
    failures=$((failures + 1))
  fi
}

forbid tables uncertainty redox include model models composition solvers -- app batch python web
# The doors reach the engine through tables/ and the public API alone; the public headers include
# nothing of the layers behind them.
forbid app batch python web -- uncertainty redox model models composition solvers
forbid include -- tables uncertainty redox model models composition solvers
forbid app -- batch python web
forbid batch -- app python web
forbid python -- app batch web
forbid web -- app batch python
forbid uncertainty redox include model models composition solvers -- tables
forbid redox include model models composition solvers -- uncertainty
forbid model models composition solvers -- redox
forbid composition solvers -- model models

[ "$failures" -eq 0 ] && echo "layers: every include points down"
[ "$failures" -eq 0 ]
