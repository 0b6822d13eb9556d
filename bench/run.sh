#!/usr/bin/env bash
# Runs every benchmark group against a Release build tree and writes
# BENCHMARKS.md from what they measured. Usage: bench/run.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build dir}" && pwd)
out=${BENCHMARKS_OUT:-$here/../BENCHMARKS.md}
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  echo "# Benchmarks"
  echo
  echo "Written by \`make bench\` on $(date -u '+%Y-%m-%d %H:%M UTC'); do not edit by hand."
  echo
  echo "- Machine: $(uname -srm); $(nproc) cores; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
  echo "- Compiler: $(c++ --version | head -n1)"
  echo
  for group in "$here"/*/; do
    [ -x "$group/run.sh" ] || continue
    "$group/run.sh" "$build"
    echo
  done
} > "$tmp"
mv "$tmp" "$out"
echo "wrote $out"
