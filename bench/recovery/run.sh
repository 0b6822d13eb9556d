#!/usr/bin/env bash
# Prints the recovery section of BENCHMARKS.md. Usage: run.sh BUILD_DIR
#
# BENCH_RECOVERY_ROUNDS (10) and BENCH_RECOVERY_WAIT_SECONDS (10) set the
# number of returns and the length of the CPU stretches.
set -euo pipefail
build=${1:?build dir}
bin=$build/bench/bin/bench_recovery
program=$build/penrelay
rounds=${BENCH_RECOVERY_ROUNDS:-10}
wait_s=${BENCH_RECOVERY_WAIT_SECONDS:-10}

echo "## A device that goes away and comes back"
echo
if [ ! -x "$bin" ] || [ ! -x "$program" ]; then
  echo "Not measured: $bin or $program is missing (configure with -DPENRELAY_BENCH=ON, with Qt)."
  exit 0
fi
status=0
out=$("$bin" "$program" "$rounds" "$wait_s") || status=$?
if [ "$status" -eq 77 ]; then
  echo "Not measured: Xvfb is not installed."
  exit 0
fi
if [ "$status" -ne 0 ]; then
  echo "**Not measured**: bench_recovery failed (status $status)."
  exit 0
fi
while IFS='=' read -r key value; do
  [ -n "$key" ] && printf -v "r_${key}" '%s' "$value"
done <<< "$out"

echo "\`bench_recovery\`: the built \`penrelay\` on Xvfb, pointer through XTest, its port a symbolic link"
echo "to a pty. The device goes away (the pty's master closed) and comes back at the same path (the link"
echo "pointed at a new pty) 300 ms later; the program tries the port once a second from the loss on,"
echo "so most of the time is the rest of that second. The time runs from the link's change until a packet"
echo "from the new device has moved the pointer, over $r_rounds returns. CPU time is user + system of the"
echo "whole process from /proc (in the kernel's 10 ms ticks), over ${r_wait_seconds} s each."
echo
echo "| Measure | Value |"
echo "|---|---:|"
echo "| Device back -> first pointer move, median | $r_return_median_ms ms |"
echo "| Device back -> first pointer move, fastest / slowest | $r_return_min_ms / $r_return_max_ms ms |"
echo "| CPU time, reading a quiet device | $r_idle_cpu_ms_per_s ms per s |"
echo "| CPU time, waiting for a device that has gone | $r_waiting_cpu_ms_per_s ms per s |"
