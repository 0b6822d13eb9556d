#!/usr/bin/env bash
# Prints the flood's section of BENCHMARKS.md. Usage: run.sh BUILD_DIR
#
# bench_app's flood measure (bench/app/flood_measure.cpp) on the built
# program: random bytes from the device for BENCH_FLOOD_SECONDS (60) as fast
# as the pty takes them. BENCH_FLOOD_COMPARE names another build of the
# program (an earlier one) to measure beside it, BENCH_FLOOD_COMPARE_NAME what
# to call it.
set -euo pipefail
. "$(dirname "$0")/../support/results.sh"
build=${1:?build dir}
bin=$build/bench/bin/bench_app
program=$build/penrelay
seconds=${BENCH_FLOOD_SECONDS:-60}
other=${BENCH_FLOOD_COMPARE:-}
other_name=${BENCH_FLOOD_COMPARE_NAME:-the other build}

echo "## A flood of random bytes"
echo
if [ ! -x "$bin" ] || [ ! -x "$program" ]; then
  echo "Not measured: $bin or $program is missing (configure with -DPENRELAY_BENCH=ON, with Qt)."
  exit 0
fi

# One flood run of PROGRAM as variables PREFIX_KEY (bench_measure).
measure() { bench_measure "$1" "$bin" "$2" flood "$seconds"; }

measure this "$program"
if [ "$this_status" -eq 77 ]; then
  echo "Not measured: Xvfb is not installed."
  exit 0
fi
[ -n "$other" ] && measure other "$other"

echo "\`bench_app flood\`: the built \`penrelay\` on Xvfb, pointer through XTest, its port a pty whose"
echo "master sends random bytes (the same on every run) for $seconds s as fast as the program takes them"
echo "(a pty does not pace them by the line's rate), the pointer starting over the program's scroll bar:"
echo "random presses land on the program's own windows, and what it injects there comes back to its"
echo "window's thread. SIGTERM once the flood is over, and, in a second run, while it goes on; a program"
echo "that has not ended 120 s after it is killed."
echo
row() {
  local title=$1 key=$2 fmt=${3:-}
  local line="| $title"
  for p in this ${other:+other}; do
    for when in after during; do
      local name="${p}_${when}_${key}" value
      value=$(v "$name")
      [ "$fmt" = mib ] && [ "$value" != - ] && value=$(mib "$value")
      line="$line | $value"
    done
  done
  echo "$line |"
}
if [ -n "$other" ]; then
  echo "| Measure | This build, after | This build, during | $other_name, after | $other_name, during |"
  echo "|---|---:|---:|---:|---:|"
else
  echo "| Measure | SIGTERM after the flood | SIGTERM during the flood |"
  echo "|---|---:|---:|"
fi
row "Random bytes taken, MiB" flood_mib
row "Resident memory before the flood" idle_rss_kib mib
row "Resident memory, peak (VmHWM)" peak_rss_kib mib
row "SIGTERM to the end of the process" sigterm_to_exit
row "How it ended" exit
