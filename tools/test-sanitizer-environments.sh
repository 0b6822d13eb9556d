#!/usr/bin/env bash
# Runs the tests of a sanitizer build tree (those with labels matching
# LABELS, a ctest -L expression; empty for all) under environments a
# developer or CI may have, with Mesa's GL drivers installed
# (tools/install-deps.sh installs them, as every desktop has them): what the
# tests find must not depend on the caller's environment.
#
#   minimal   env -i with PATH only
#   root      a root shell's: HOME=/root, LANG=C.UTF-8
#   desktop   a desktop session's: LANG, HOME, XDG_RUNTIME_DIR, TERM, SHELL
#
#   tools/test-sanitizer-environments.sh BUILD_DIR JOBS LABELS ENVIRONMENT...
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD_DIR JOBS LABELS ENVIRONMENT...}
jobs=${2:?usage: $0 BUILD_DIR JOBS LABELS ENVIRONMENT...}
labels=${3-}
shift 3
[ $# -gt 0 ] || { echo "usage: $0 BUILD_DIR JOBS LABELS ENVIRONMENT..." >&2; exit 2; }

if ! dpkg-query -W -f='${Status}' libgl1-mesa-dri 2>/dev/null | grep -q 'install ok installed'; then
  echo "test-sanitizer-environments: note: Mesa's GL drivers (libgl1-mesa-dri) are not installed"
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/penrelay-environments.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"

path=/usr/local/bin:/usr/bin:/bin
declare -A environments=(
  [minimal]="PATH=$path"
  [root]="PATH=$path HOME=/root LANG=C.UTF-8"
  [desktop]="PATH=$path LANG=en_US.UTF-8 HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime TERM=xterm-256color SHELL=/bin/bash"
)
selection=()
[ -n "$labels" ] && selection=(-L "$labels")
status=0
for name in "$@"; do
  [ -n "${environments[$name]:-}" ] || { echo "test-sanitizer-environments: no environment $name" >&2; exit 2; }
  read -r -a variables <<<"${environments[$name]}"
  echo "test-sanitizer-environments: $name: ${variables[*]}"
  if ! env -i "${variables[@]}" ctest --test-dir "$build" "${selection[@]}" -j "$jobs" --output-on-failure \
    >"$scratch/$name.log" 2>&1; then
    cat "$scratch/$name.log"
    echo "test-sanitizer-environments: $name: FAILED"
    status=1
  else
    grep -E 'tests passed' "$scratch/$name.log" | sed "s/^/test-sanitizer-environments: $name: /"
  fi
done
exit $status
