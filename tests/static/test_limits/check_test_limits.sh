#!/usr/bin/env bash
# Fails when a test of a build tree lacks what every test carries: exactly
# one label of the list below and a time limit of its own of at most 180 s
# (cmake/TestGroups.cmake gives them). Run on a built tree: GoogleTest's
# cases are known once their programs are built.
#
#   check_test_limits.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
if ! command -v jq >/dev/null; then
  echo "check_test_limits: SKIPPED: jq is not installed (Debian package jq)"
  exit 77
fi
listing=$(ctest --test-dir "$build" --show-only=json-v1)
faults=$(jq -r --argjson most 180 '
  ["static", "unit", "gui", "e2e", "wine", "vm", "package"] as $labels
  | .tests[]
  | .name as $name
  | ([.properties[]? | {(.name): .value}] | add // {}) as $p
  | ($p.LABELS // []) as $l
  | if ($l | length) != 1 then "\($name): \($l | length) labels (\($l | join(" "))), not one of \($labels | join(" "))"
    elif ($labels | index($l[0])) == null then "\($name): label \($l[0]) is not one of \($labels | join(" "))"
    elif $p.TIMEOUT == null or $p.TIMEOUT <= 0 then "\($name): no TIMEOUT of its own"
    elif $p.TIMEOUT > $most then "\($name): TIMEOUT \($p.TIMEOUT) s, more than \($most) s"
    else empty end' <<<"$listing")
count=$(jq '.tests | length' <<<"$listing")
if [ -n "$faults" ]; then
  echo "check_test_limits: tests without their label and limit (cmake/TestGroups.cmake:" \
    "penrelay_discover_tests, penrelay_add_test):"
  echo "$faults"
  exit 1
fi
echo "check_test_limits: each of the $count tests in $build has one label and a limit"
