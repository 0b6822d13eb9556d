#!/usr/bin/env bash
# After make test: the home and runtime folders it gave the run are still
# empty. Every test that starts Qt, Wine or the program gives it folders of
# its own; a file here is one that a test wrote outside them.
#
#   tools/check-empty-home.sh FOLDER...
set -uo pipefail
status=0
for folder in "$@"; do
  found=$(find "$folder" -mindepth 1 2>/dev/null | head -n 50)
  if [ -n "$found" ]; then
    echo "check-empty-home: tests wrote into $folder, which they must leave alone:"
    echo "$found"
    status=1
  fi
done
[ $status -eq 0 ] && echo "check-empty-home: $* still empty"
exit $status
