#!/usr/bin/env bash
# Prints the "Pointer injection through XTest" section of BENCHMARKS.md.
# Usage: run.sh BUILD_DIR
set -euo pipefail
build=${1:?build dir}
bin=$build/bench/bin/bench_xtest
reps=${BENCH_REPETITIONS:-5}

echo "## Pointer injection through XTest"
echo
if [ ! -x "$bin" ]; then
  echo "Not measured: $bin is missing (configure with -DPENRELAY_BENCH=ON)."
  exit 0
fi
status=0
out=$("$bin" --benchmark_format=csv --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true 2>/dev/null) || status=$?
if [ "$status" -eq 77 ]; then
  echo "Not measured: Xvfb is not installed."
  exit 0
elif [ "$status" -ne 0 ]; then
  echo "Not measured: bench_xtest failed (status $status)."
  exit 0
fi
echo "\`bench_xtest\`: \`mouse_event\` through the XTest backend into a private Xvfb server (1280x1024x24)."
echo "\"Call\" is the time the calling thread spends per event over a long run, so it includes waiting"
echo "for the server when it falls behind; \"until seen\" is from the call until another client's"
echo "XQueryPointer shows the pointer moved. Median of $reps runs, wall-clock time."
echo
echo "| Event | Time per event | Events/s |"
echo "|---|---:|---:|"
echo "$out" | awk -F, '
  $1 ~ /_median"$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    if (name == "BM_InjectMove") printf "| call: relative motion | %.1f µs | %.0f |\n", $3 / 1000, $7
    if (name == "BM_InjectPressAndRelease") printf "| call: press or release | %.1f µs | %.0f |\n", $3 / 2000, $7
    if (name == "BM_InjectUntilSeen") printf "| until seen: relative motion | %.1f µs | %.0f |\n", $3 / 1000, 1e9 / $3
  }'
