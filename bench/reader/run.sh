#!/usr/bin/env bash
# Prints the "Reader on a serial line" section of BENCHMARKS.md. Usage: run.sh BUILD_DIR
set -euo pipefail
build=${1:?build dir}
bin=$build/bench/bin/bench_reader
pointer_bin=$build/bench/bin/bench_reader_pointer
packets=${BENCH_READER_PACKETS:-5000}
stream_s=${BENCH_READER_STREAM_SECONDS:-60}
idle_s=${BENCH_READER_IDLE_SECONDS:-10}

echo "## Reader on a serial line"
echo
if [ ! -x "$bin" ]; then
  echo "Not measured: $bin is missing (configure with -DPENRELAY_BENCH=ON)."
  exit 0
fi

# key=value lines of one run, as shell variables with a prefix
measure() {
  local prefix=$1; shift
  local out status=0
  out=$("$bin" "$@") || status=$?
  while IFS='=' read -r key value; do
    printf -v "${prefix}_${key}" '%s' "$value"
  done <<< "$out"
  return $status
}

echo "\`bench_reader\`: the program's reader (TBackgroundCommThread over TCommPort, 5 ms polls) on a pty,"
echo "the device played on the master with packets paced as a 115200 baud 8N1 line carries them"
echo "(3840 packets a second; a pty itself does not pace). Events go to a recording injector; for the"
echo "latency to the pointer (\`bench_reader_pointer\`) they go through the real \`mouse_event\` and XTest"
echo "into a private Xvfb server, where another client watches the pointer move one step per packet."
echo
latency_ok=yes; measure lat latency "$packets" || latency_ok=no
stream_ok=yes; measure str stream "$stream_s" || stream_ok=no
measure idle idle "$idle_s"
pointer_ok=yes
if [ -x "$pointer_bin" ]; then
  out=$("$pointer_bin" "$packets") || pointer_ok=no
  while IFS='=' read -r key value; do
    [ -n "$key" ] && printf -v "ptr_${key}" '%s' "$value"
  done <<< "$out"
fi

echo "| Measure | Value |"
echo "|---|---:|"
echo "| Latency, last byte written -> mouse_event, p50 ($lat_packets packets) | $(awk "BEGIN{printf \"%.2f ms\", $lat_p50_us/1000}") |"
echo "| Latency p99 | $(awk "BEGIN{printf \"%.2f ms\", $lat_p99_us/1000}") |"
echo "| Latency max | $(awk "BEGIN{printf \"%.2f ms\", $lat_max_us/1000}") |"
echo "| Sustained stream: packets sent in ${str_seconds} s (${str_rate_per_s}/s) | $str_packets |"
echo "| Sustained stream: packets lost | $str_lost |"
echo "| Sustained stream: packets out of order | $str_out_of_order |"
echo "| CPU time, port open and idle | $idle_cpu_ms_per_s ms per s |"
if [ -n "${ptr_p50_us:-}" ]; then
  echo "| Latency, last byte written -> pointer moved at the X server, p50 ($ptr_packets packets) | $(awk "BEGIN{printf \"%.2f ms\", $ptr_p50_us/1000}") |"
  echo "| Latency to the pointer, p99 | $(awk "BEGIN{printf \"%.2f ms\", $ptr_p99_us/1000}") |"
  echo "| Latency to the pointer, max | $(awk "BEGIN{printf \"%.2f ms\", $ptr_max_us/1000}") |"
fi
echo
if [ "$pointer_ok" != yes ]; then
  echo "**The latency run to the pointer failed** (${ptr_arrived:-no} of $packets packets seen)."
fi
if [ "$latency_ok" != yes ] || [ "$stream_ok" != yes ]; then
  echo "**Packets were lost** (latency run: $lat_events of $lat_packets events; stream: $str_lost lost)."
fi
