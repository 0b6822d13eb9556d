#!/usr/bin/env bash
# Runs benchmark groups against a Release build tree and writes BENCHMARKS.md
# from what they measured.
#
#   bench/run.sh BUILD_DIR [GROUP...]
#
# Without GROUP every group runs. With them (app, reader, ...) only those
# run, and BENCHMARKS.md keeps the sections of the others from its last run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build dir}" && pwd)
shift
out=${BENCHMARKS_OUT:-$here/../BENCHMARKS.md}

groups=()
for group in "$here"/*/; do
  [ -x "$group/run.sh" ] && groups+=("$(basename "$group")")
done
chosen=("$@")
[ ${#chosen[@]} -eq 0 ] && chosen=("${groups[@]}")
for name in "${chosen[@]}"; do
  [ -x "$here/$name/run.sh" ] || { echo "bench/run.sh: no benchmark group $name (groups: ${groups[*]})" >&2; exit 2; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The sections of the last run, one file per group, from the markers around them.
if [ -e "$out" ]; then
  awk -v dir="$tmp" '
    /^<!-- group [a-z0-9_-]+ -->$/ { file = dir "/old-" $3; next }
    /^<!-- end [a-z0-9_-]+ -->$/ { file = ""; next }
    file != "" { print > file }' "$out"
fi

for name in "${chosen[@]}"; do
  {
    echo "Measured on $(date -u '+%Y-%m-%d %H:%M UTC')."
    echo
    "$here/$name/run.sh" "$build"
  } > "$tmp/new-$name"
done

{
  echo "# Benchmarks"
  echo
  echo "Written by \`make bench\` (\`make bench BENCH=GROUP\` reruns one group); do not edit by hand."
  echo
  echo "- Machine: $(uname -srm); $(nproc) cores; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
  echo "- Compiler: $(c++ --version | head -n1)"
  echo
  for name in "${groups[@]}"; do
    section=$tmp/new-$name
    [ -e "$section" ] || section=$tmp/old-$name
    [ -e "$section" ] || continue
    echo "<!-- group $name -->"
    cat "$section"
    echo "<!-- end $name -->"
    echo
  done
} > "$tmp/all"
mv "$tmp/all" "$out"
echo "wrote $out"
