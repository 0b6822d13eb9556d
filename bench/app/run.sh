#!/usr/bin/env bash
# Prints the "The program under Xvfb" section of BENCHMARKS.md. Usage: run.sh BUILD_DIR
set -euo pipefail
build=${1:?build dir}
bin=$build/bench/bin/bench_app
program=$build/penrelay
runs=${BENCH_APP_STARTS:-20}
idle_s=${BENCH_APP_IDLE_SECONDS:-10}
stream_s=${BENCH_APP_STREAM_SECONDS:-10}

echo "## The program under Xvfb"
echo
if [ ! -x "$bin" ] || [ ! -x "$program" ]; then
  echo "Not measured: $bin or $program is missing (configure with -DPENRELAY_BENCH=ON, with Qt)."
  exit 0
fi

# key=value lines of one run, as shell variables with a prefix
measure() {
  local prefix=$1; shift
  local out status=0
  out=$("$bin" "$program" "$@") || status=$?
  while IFS='=' read -r key value; do
    [ -n "$key" ] && printf -v "${prefix}_${key}" '%s' "$value"
  done <<< "$out"
  return $status
}

status=0
measure start startup "$runs" || status=$?
if [ "$status" -eq 77 ]; then
  echo "Not measured: Xvfb is not installed."
  exit 0
elif [ "$status" -ne 0 ]; then
  echo "Not measured: bench_app startup failed (status $status)."
  exit 0
fi
load_ok=yes; measure load load "$idle_s" "$stream_s" || load_ok=no

echo "\`bench_app\`: the built \`penrelay\` on a private Xvfb server (1280x1024x24), pointer through XTest,"
echo "its port a pty whose master plays the device. Start-up is from starting the process until the server"
echo "reports its main window mapped (settings file present, port opened), over $start_runs starts after one"
echo "warm-up; each copy is ended with SIGTERM. The stream is packets paced as a 115200 baud 8N1 line"
echo "carries them, each a change of movement (one right, one left), so each is one injected motion."
echo "CPU time is user + system of all the program's threads, from /proc."
echo
echo "| Measure | Value |"
echo "|---|---:|"
echo "| Start-up to window mapped, median | $start_median_ms ms |"
echo "| Start-up to window mapped, p90 | $start_p90_ms ms |"
echo "| Start-up, fastest / slowest | $start_min_ms / $start_max_ms ms |"
if [ -n "${load_idle_rss_kib:-}" ]; then
  echo "| Resident memory, idle | $(awk "BEGIN{printf \"%.1f MiB\", $load_idle_rss_kib/1024}") |"
  echo "| CPU time, idle (${load_idle_seconds} s) | $load_idle_cpu_ms_per_s ms per s |"
  echo "| Resident memory, after ${load_stream_seconds} s of stream | $(awk "BEGIN{printf \"%.1f MiB\", $load_stream_rss_kib/1024}") |"
  echo "| Resident memory, peak | $(awk "BEGIN{printf \"%.1f MiB\", $load_peak_rss_kib/1024}") |"
  echo "| CPU time, stream of $load_stream_packets packets at $load_stream_rate_per_s/s | $load_stream_cpu_ms_per_s ms per s |"
  echo "| Last packet written -> pointer moved, after the stream | $load_last_packet_ms ms |"
  echo "| Threads | $load_threads |"
fi
echo
if [ "$load_ok" != yes ]; then
  echo "**The load run failed**: every packet arrived: ${load_all_arrived:-unknown}."
fi
